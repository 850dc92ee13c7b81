// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kba/compositing.h"
#include "kba/kim_drawing.h"
#include "kba/runtime/tests/alpha_compositing_test_support.h"
#include "platform/gdi/dc.h"

namespace {

using compositing_test::Pattern;
using compositing_test::TestImage;

// Which pixels of a 24-bit image changed, and into what.
bool Unchanged(const TestImage& image, const std::vector<BYTE>& before, int x, int y) {
  // KIMGetBits marks the start of the same bytes that Bytes() copied, so the distance from it to a
  // pixel is also that pixel's index in the snapshot. The snapshot must come from this same image.
  const size_t offset = image.At(x, y) - KIMGetBits(image.get());
  return std::equal(image.At(x, y), image.At(x, y) + image.BytesPerPixel(), before.begin() + offset);
}

// Gives the old bytes at the pixel's present offset. The pointer leads into the caller's vector,
// so it holds only while that vector lives and keeps its size.
const BYTE* BeforeAt(const TestImage& image, const std::vector<BYTE>& before, int x, int y) {
  return before.data() + (image.At(x, y) - KIMGetBits(image.get()));
}

// The expected value is worked out in float and truncated once, after adding a half. With opacity
// 0.5, red 200 over an old 209 gives 100 + 104.5 + 0.5 = 205.
TEST(CompositeColorTest, OpacityIsClampedAndRounded) {
  const COLORREF color = RGB(200, 101, 0);
  // RGB names red first, but the pixel bytes run blue, green, red, so the table is written in
  // reverse of the macro's arguments.
  const int channels[3] = {0, 101, 200};  // blue, green, red
  for (const float opacity : {1.5f, 1.0f, 0.5f, 0.3f, 0.0f, -1.0f}) {
    TestImage image(6, 5, 24);
    image.FillBytes(Pattern);
    const std::vector<BYTE> before = image.Bytes();
    EXPECT_EQ(Kba::InplaceAlphaCompositeColorC(image.get(), 0, 0, 6, 5, color, opacity), 1);
    // Opacities beyond the range must act as its ends: 1.5 like 1 and -1 like 0.
    const float a = std::clamp(opacity, 0.0f, 1.0f);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        for (int c = 0; c < 3; ++c) {
          const int old = BeforeAt(image, before, x, y)[c];
          ASSERT_EQ(image.At(x, y)[c], static_cast<int>(channels[c] * a + old * (1 - a) + 0.5f)) << opacity;
        }
      }
    }
  }
}

// The order matters because both calls work on the same image: the call that must change nothing
// runs first, while the snapshot still describes the image.
TEST(CompositeColorTest, FullOpacityGivesTheColourAndNoneKeepsThePixels) {
  TestImage image(4, 4, 24);
  image.FillBytes(Pattern);
  const std::vector<BYTE> before = image.Bytes();
  Kba::InplaceAlphaCompositeColorC(image.get(), 0, 0, 4, 4, RGB(1, 2, 3), -1.0f);
  EXPECT_EQ(image.Bytes(), before);
  Kba::InplaceAlphaCompositeColorC(image.get(), 0, 0, 4, 4, RGB(1, 2, 3), 1.5f);
  EXPECT_EQ(image.Bgr(3, 3), (std::vector<int>{3, 2, 1}));
}

TEST(CompositeColorTest, RectangleIsClippedToTheImage) {
  TestImage image(30, 30, 24);
  image.FillBytes(Pattern);
  const std::vector<BYTE> before = image.Bytes();
  // The last two numbers are a width and a height, not a far corner: starting at -10 with 20
  // pixels leaves columns and rows 0 to 9 visible.
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorC(image.get(), -10, -10, 20, 20, RGB(1, 2, 3), 1.0f), 1);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      if (x < 10 && y < 10) {
        ASSERT_EQ(image.Bgr(x, y), (std::vector<int>{3, 2, 1}));
      } else {
        ASSERT_TRUE(Unchanged(image, before, x, y)) << x << ", " << y;
      }
    }
  }
  // Rectangles wholly outside or empty change nothing and still answer 1.
  const std::vector<BYTE> after = image.Bytes();
  // Column 30 is the first one past a 30-pixel row, so this rectangle touches the image without
  // overlapping it.
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorC(image.get(), 30, 0, 5, 5, RGB(9, 9, 9), 1.0f), 1);
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorC(image.get(), 0, 0, 0, 5, RGB(9, 9, 9), 1.0f), 1);
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorC(image.get(), 28, 28, -5, 5, RGB(9, 9, 9), 1.0f), 1);
  // INT32_MIN + INT32_MAX is -1, so the far edge still lies before pixel 0.
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorC(image.get(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 1.0f), 1);
  EXPECT_EQ(image.Bytes(), after);
  // A rectangle from far before to far past the image covers all of it.
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorC(image.get(), -5, -5, INT32_MAX, INT32_MAX, RGB(1, 2, 3), 1.0f), 1);
  // The far edge of that rectangle is -5 + 2147483647, which still fits an int. The last pixel
  // being painted shows that clipping kept the whole image.
  EXPECT_EQ(image.Bgr(29, 29), (std::vector<int>{3, 2, 1}));
}

// Here a refusal is the answer 0, in contrast to a rectangle that is clipped away entirely, which
// answers 1.
TEST(CompositeColorTest, RefusesNullAndOtherDepths) {
  TestImage grey(4, 4, 8);
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorC(0, 0, 0, 4, 4, RGB(1, 2, 3), 1.0f), 0);
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorC(grey.get(), 0, 0, 4, 4, RGB(1, 2, 3), 1.0f), 0);
}

// The masked composite of one channel as written out in the rule.
int MaskedChannel(int pixel, int color, int mask, float scale) {
  // The scale divides the mask: with scale 2 a mask of 200 weighs 100, with scale 0.5 it would
  // weigh 400 and is capped at 255. The reciprocal is taken first and then multiplied, because a
  // direct division can round differently in float.
  const float value = (1.0f / scale) * static_cast<float>(mask);
  const int v = std::min(static_cast<int>(value + 0.5f), 255);
  // The weights add up to 255 but the divisor is 256, so the result falls slightly short. Full
  // white through a full mask gives 255 * 255 / 256 = 254, and a pixel of 200 under an empty mask
  // becomes 199.
  return ((255 - v) * pixel + color * v) / 256;
}

// The image is built anew for each scale, since compositing overwrites it and the expected values
// start from the untouched pattern.
TEST(MaskedCompositeTest, BlendsThroughTheScaledMaskWithClipping) {
  const int channels[3] = {30, 20, 250};  // blue, green, red
  for (const float scale : {1.0f, 2.0f, 0.5f, 0.3f}) {
    TestImage image(30, 30, 24);
    image.FillBytes(Pattern);
    TestImage mask(20, 20, 8);
    mask.FillBytes(Pattern);
    const std::vector<BYTE> before = image.Bytes();
    // The rectangle starts ten pixels outside the image while the mask starts at its own origin.
    // Clipping must therefore move the mask's start along with the rectangle's, or the colour
    // would be blended through the wrong mask pixels.
    EXPECT_EQ(Kba::InplaceAlphaCompositeColor(image.get(), -10, -10, 20, 20, RGB(250, 20, 30), mask.get(), 0, 0, scale), 1);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        if (x >= 10 || y >= 10) {
          // Pixels outside the rectangle must stay exactly as they were. They do not go through
          // the blend at all, which would lower even an unmasked non-zero value by one.
          ASSERT_TRUE(Unchanged(image, before, x, y));
          continue;
        }
        // The mask is read from (mask x + 10, mask y + 10).
        const int m = *mask.At(x + 10, y + 10);
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(image.At(x, y)[c], MaskedChannel(BeforeAt(image, before, x, y)[c], channels[c], m, scale))
              << "scale " << scale << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(MaskedCompositeTest, ReadsTheMaskOnlyInsideItsExtent) {
  TestImage image(20, 20, 24);
  image.Fill(0);
  TestImage mask(20, 20, 8);
  mask.Fill(255);
  // Starting five columns into the mask leaves fifteen columns of mask for the rectangle.
  EXPECT_EQ(Kba::InplaceAlphaCompositeColor(image.get(), 0, 0, 20, 20, RGB(255, 255, 255), mask.get(), 5, 0, 1.0f), 1);
  // Column 14 reads mask column 19, the last one there is. Its value is 254 and not 255 because
  // the blend divides by 256.
  EXPECT_EQ(image.Bgr(14, 0), (std::vector<int>{254, 254, 254}));
  EXPECT_EQ(image.Bgr(15, 0), (std::vector<int>{0, 0, 0}));
}

// The mask is measured against the rectangle, not the image: a 20 x 20 mask serves a 20 x 20
// rectangle on a 30 x 30 image, while one 9 wide is refused for a rectangle 10 wide.
TEST(MaskedCompositeTest, RefusesMasksOfAnotherSizeOrDepth) {
  TestImage image(10, 10, 24);
  TestImage small(9, 10, 8);
  TestImage deep(10, 10, 24);
  TestImage grey(10, 10, 8);
  EXPECT_EQ(Kba::InplaceAlphaCompositeColor(image.get(), 0, 0, 10, 10, 0, small.get(), 0, 0, 1.0f), 0);
  EXPECT_EQ(Kba::InplaceAlphaCompositeColor(image.get(), 0, 0, 10, 10, 0, deep.get(), 0, 0, 1.0f), 0);
  EXPECT_EQ(Kba::InplaceAlphaCompositeColor(image.get(), 0, 0, 10, 10, 0, 0, 0, 0, 1.0f), 0);
  // The mask is acceptable here; it is the 8-bit target that makes the call answer 0.
  EXPECT_EQ(Kba::InplaceAlphaCompositeColor(grey.get(), 0, 0, 10, 10, 0, grey.get(), 0, 0, 1.0f), 0);
}

// Both sample widths use the same 8-bit colour and 8-bit mask, so one formula covers 24 and 48
// bits; just the reading of a sample differs.
TEST(MultiplyCompositeTest, MultipliesByTheColourThroughTheMask) {
  const int color[3] = {40, 128, 255};  // blue, green, red
  for (const int bits : {24, 48}) {
    TestImage image(5, 4, bits);
    image.FillBytes(Pattern);
    TestImage mask(5, 4, 8);
    mask.FillBytes(Pattern);
    const std::vector<BYTE> before = image.Bytes();
    EXPECT_EQ(Kba::InplaceAlphaCompositeColorMultiply(image.get(), RGB(255, 128, 40), mask.get()), 1);
    // One byte per channel at 24 bits, two at 48.
    const int bytes = bits / 24;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        const int m = *mask.At(x, y);
        for (int c = 0; c < 3; ++c) {
          const BYTE* old = BeforeAt(image, before, x, y) + c * bytes;
          const BYTE* now = image.At(x, y) + c * bytes;
          // The shift binds tighter than the or, so this joins the low byte, stored first, with
          // the high byte.
          const int p = bytes == 1 ? old[0] : old[0] | old[1] << 8;
          const int result = bytes == 1 ? now[0] : now[0] | now[1] << 8;
          // The product with the colour is cut to an integer before the mask is applied, and the
          // order shows in the result. For a pixel of 200, a colour of 128 and a full mask, 128 *
          // 200 / 256 is 100, and 100 * 255 / 256 is 99.
          ASSERT_EQ(result, ((255 - m) * p + (color[c] * p / 256) * m) / 256) << bits << " bits at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(MultiplyCompositeTest, LeavesOtherDepthsAloneAndRefusesBadMasks) {
  TestImage grey(5, 4, 8);
  grey.FillBytes(Pattern);
  const std::vector<BYTE> before = grey.Bytes();
  TestImage mask(5, 4, 8);
  // An 8-bit image is passed over with the answer 1, unlike in InplaceAlphaCompositeColor, which
  // answers 0 for such a target.
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorMultiply(grey.get(), RGB(1, 2, 3), mask.get()), 1);
  EXPECT_EQ(grey.Bytes(), before);
  TestImage image(5, 4, 24);
  TestImage small(4, 4, 8);
  TestImage deep_mask(5, 4, 24);
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorMultiply(image.get(), 0, 0), 0);
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorMultiply(0, 0, mask.get()), 0);
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorMultiply(image.get(), 0, small.get()), 0);
  EXPECT_EQ(Kba::InplaceAlphaCompositeColorMultiply(image.get(), 0, deep_mask.get()), 0);
}

// Reads one sample with its low byte first; a width other than 1 is taken as two bytes.
uint32_t Sample(const BYTE* p, int bytes) { return bytes == 1 ? p[0] : static_cast<uint32_t>(p[0] | p[1] << 8); }

// Premultiplying and dividing share one loop so that each pair of depths is held to both rules.
// Alpha may be narrower or wider than the colour samples, so each side needs its own maximum.
TEST(PremultiplyTest, EverySupportedPairFollowsItsRule) {
  struct Pair {
    int color_bits, alpha_bits;
  } pairs[] = {{24, 8}, {24, 16}, {48, 8}, {48, 16}, {8, 8}, {16, 16}, {16, 8}};
  for (const Pair& pair : pairs) {
    for (const bool premultiply : {true, false}) {
      TestImage image(6, 3, pair.color_bits);
      image.FillBytes(Pattern);
      TestImage alpha(6, 3, pair.alpha_bits);
      alpha.FillBytes(Pattern);
      // The pattern gives neither a zero nor a full alpha in an image this small, so both are
      // planted by hand. Without the zero, the branch that avoids the division would go untested.
      std::fill(alpha.At(0, 0), alpha.At(0, 0) + alpha.BytesPerPixel(), 0);      // transparent
      std::fill(alpha.At(1, 0), alpha.At(1, 0) + alpha.BytesPerPixel(), 0xFF);   // opaque
      const std::vector<BYTE> before = image.Bytes();
      const int result = premultiply ? Kba::InplacePremultiplyAlpha(image.get(), alpha.get())
                                     : Kba::InplaceDemultiplyAlpha(image.get(), alpha.get());
      ASSERT_EQ(result, 1) << pair.color_bits << "/" << pair.alpha_bits;
      // 8 and 24 bits hold one-byte samples, 16 and 48 bits two-byte ones; the number of channels
      // plays no part.
      const int sample_bytes = pair.color_bits == 8 || pair.color_bits == 24 ? 1 : 2;
      const uint32_t color_max = sample_bytes == 1 ? 255 : 65535;
      const uint32_t alpha_max = pair.alpha_bits == 8 ? 255 : 65535;
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
          const uint32_t a = Sample(alpha.At(x, y), alpha.BytesPerPixel());
          // Three samples for 24 and 48 bits, one for 8 and 16.
          for (int s = 0; s < image.BytesPerPixel() / sample_bytes; ++s) {
            const uint32_t c = Sample(BeforeAt(image, before, x, y) + s * sample_bytes, sample_bytes);
            // With colour 100 and alpha 51, both 8-bit, premultiplying gives 100 * 51 / 255 = 20,
            // and dividing gives 500, capped at 255. Alpha 0 leaves the colour alone when
            // dividing. The largest product, 65535 * 65535, still fits an unsigned 32-bit value
            // but would overflow a signed one.
            const uint32_t expected = premultiply ? c * a / alpha_max : a == 0 ? c : std::min(c * alpha_max / a, color_max);
            ASSERT_EQ(Sample(image.At(x, y) + s * sample_bytes, sample_bytes), expected)
                << pair.color_bits << "/" << pair.alpha_bits << (premultiply ? " premultiplied" : " divided") << " at "
                << x << ", " << y;
          }
        }
      }
    }
  }
}

// Just these two alphas are exact. Anything between loses precision: at alpha 51 a colour of 103
// becomes 20 and comes back as 100.
TEST(PremultiplyTest, RoundTripKeepsOpaqueColoursAndTransparentBlack) {
  TestImage image(8, 2, 24);
  image.FillBytes(Pattern);
  TestImage alpha(8, 2, 8);
  alpha.Fill(255);
  *alpha.At(3, 1) = 0;
  const std::vector<BYTE> before = image.Bytes();
  ASSERT_EQ(Kba::InplacePremultiplyAlpha(image.get(), alpha.get()), 1);
  ASSERT_EQ(Kba::InplaceDemultiplyAlpha(image.get(), alpha.get()), 1);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (x == 3 && y == 1) {
        // Premultiplying by 0 wipes the colour, and dividing by 0 keeps what it finds, so the
        // pixel stays black.
        EXPECT_EQ(image.Bgr(x, y), (std::vector<int>{0, 0, 0}));
      } else {
        EXPECT_TRUE(Unchanged(image, before, x, y));
      }
    }
  }
}

TEST(PremultiplyTest, RefusesOtherPairsAndSizes) {
  TestImage wide(4, 4, 32);
  TestImage color(4, 4, 24);
  TestImage alpha(4, 4, 8);
  TestImage small_alpha(4, 3, 8);
  TestImage grey(4, 4, 8);
  TestImage deep_alpha(4, 4, 16);
  wide.FillBytes(Pattern);
  const std::vector<BYTE> before = wide.Bytes();
  // Both functions have the same signature, so one loop holds them to the same refusals.
  for (const auto run : {Kba::InplacePremultiplyAlpha, Kba::InplaceDemultiplyAlpha}) {
    EXPECT_EQ(run(wide.get(), alpha.get()), 0);
    EXPECT_EQ(run(color.get(), small_alpha.get()), 0);
    EXPECT_EQ(run(color.get(), color.get()), 0);
    // The pairing is one-sided: 16-bit colour accepts 8-bit alpha, but 8-bit colour does not
    // accept 16-bit alpha.
    EXPECT_EQ(run(grey.get(), deep_alpha.get()), 0);
    EXPECT_EQ(run(0, alpha.get()), 0);
    EXPECT_EQ(run(color.get(), 0), 0);
  }
  EXPECT_EQ(wide.Bytes(), before);
}

// The ends have to be put in order before interpolating, because truncation depends on the
// starting end. Blue at column 5 is 200 - 98 = 102 from the left, but would be 3 + 98 = 101 from
// the right.
TEST(GradientLineTest, ReversedEndsDrawTheSameLine) {
  TestImage forward(20, 3, 24);
  TestImage backward(20, 3, 24);
  forward.Fill(0x11);
  backward.Fill(0x11);
  EXPECT_EQ(Kba::DrawHorizontalInterpolatedLine(backward.get(), 10, 1, 0, RGB(250, 0, 3), RGB(0, 100, 200)), 1);
  EXPECT_EQ(Kba::DrawHorizontalInterpolatedLine(forward.get(), 0, 1, 10, RGB(0, 100, 200), RGB(250, 0, 3)), 1);
  EXPECT_EQ(forward.Bytes(), backward.Bytes());
  EXPECT_EQ(forward.Bgr(0, 1), (std::vector<int>{200, 100, 0}));
  // The end column belongs to the line: column 10 has the full end colour and column 11 keeps its
  // fill.
  EXPECT_EQ(forward.Bgr(10, 1), (std::vector<int>{3, 0, 250}));
  EXPECT_EQ(forward.Bgr(5, 1), (std::vector<int>{200 + 5 * (3 - 200) / 10, 50, 125}));
  EXPECT_EQ(forward.Bgr(11, 1), (std::vector<int>{0x11, 0x11, 0x11}));
}

TEST(GradientLineTest, ClippedEndsKeepTheirInterpolatedColours) {
  TestImage image(20, 3, 24);
  image.Fill(0x11);
  // From -10 to 10, black to white: column 0 is mid-grey.
  Kba::DrawHorizontalInterpolatedLine(image.get(), -10, 0, 10, RGB(0, 0, 0), RGB(255, 255, 255));
  // Column 0 is 10 of 20 steps along, and 255 * 10 / 20 truncates to 127. Clipping the start
  // without keeping the original distance would make this pixel black.
  EXPECT_EQ(image.Bgr(0, 0), (std::vector<int>{127, 127, 127}));
  EXPECT_EQ(image.Bgr(5, 0), (std::vector<int>{191, 191, 191}));
  EXPECT_EQ(image.Bgr(10, 0), (std::vector<int>{255, 255, 255}));
  // From 10 to 29 on a 20-pixel row: the end at column 19 is nine nineteenths of the way.
  Kba::DrawHorizontalInterpolatedLine(image.get(), 10, 2, 29, RGB(0, 0, 0), RGB(190, 190, 190));
  // 190 * 9 / 19 is exactly 90; restarting the ramp at the clipped end would give 190 here.
  EXPECT_EQ(image.Bgr(19, 2), (std::vector<int>{90, 90, 90}));
  EXPECT_EQ(image.Bgr(13, 2), (std::vector<int>{30, 30, 30}));
  EXPECT_EQ(image.Bgr(9, 2), (std::vector<int>{0x11, 0x11, 0x11}));
  // Ends at the limits of the int range: the visible part lies in the middle of the run.
  Kba::DrawHorizontalInterpolatedLine(image.get(), INT32_MIN, 1, INT32_MAX, RGB(0, 0, 0), RGB(255, 255, 255));
  // The run is 4294967295 steps long, more than an int can hold, so distances and products need a
  // wider type. Both visible ends lie about halfway, and 127.5 truncates to 127.
  EXPECT_EQ(image.Bgr(0, 1), (std::vector<int>{127, 127, 127}));
  EXPECT_EQ(image.Bgr(19, 1), (std::vector<int>{127, 127, 127}));
}

TEST(GradientLineTest, LinesOutsideTheImageDrawNothing) {
  TestImage image(20, 3, 24);
  image.Fill(0x11);
  const std::vector<BYTE> before = image.Bytes();
  // Rows -1 and 3 lie directly above and below the three rows; the other two lines stop one column
  // short of the image or start one column past it.
  const struct {
    int x1, y, x2;
  } outside[] = {{0, -1, 5}, {0, 3, 5}, {-8, 1, -1}, {20, 1, 30}};
  for (const auto& line : outside) {
    EXPECT_EQ(Kba::DrawHorizontalInterpolatedLine(image.get(), line.x1, line.y, line.x2, 0, 0xFFFFFF), 1);
  }
  EXPECT_EQ(image.Bytes(), before);
  // One pixel takes the first colour.
  Kba::DrawHorizontalInterpolatedLine(image.get(), 5, 1, 5, RGB(10, 20, 30), RGB(200, 200, 200));
  // With equal ends the distance is 0, so the colour cannot come from a division by it.
  EXPECT_EQ(image.Bgr(5, 1), (std::vector<int>{30, 20, 10}));
  TestImage grey(20, 3, 8);
  EXPECT_EQ(Kba::DrawHorizontalInterpolatedLine(grey.get(), 0, 1, 5, 0, 0), 0);
  EXPECT_EQ(Kba::DrawHorizontalInterpolatedLine(0, 0, 1, 5, 0, 0), 0);
}

// A memory DC drawing on an image's DIB section.
class ImageDC {
 public:
  // The image is borrowed, not owned. Declare the ImageDC after its TestImage, so that it is
  // destroyed first and lets go of the bitmap before the image is deleted.
  explicit ImageDC(const TestImage& image) : dc_(CreateCompatibleDC(nullptr)) {
    previous_ = SelectObject(dc_, KIMGetBitmap(image.get()));
  }
  // The earlier bitmap goes back in before the DC is deleted, so the image's own bitmap is no
  // longer selected when its owner deletes it.
  ~ImageDC() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  // A copy would restore and delete the same DC a second time.
  ImageDC(const ImageDC&) = delete;
  ImageDC& operator=(const ImageDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  // What the new DC held before the image's bitmap was selected; needed for the destructor.
  HGDIOBJ previous_;
};

TEST(AlphaBlendTileTest, CoversTheAreaWithUncutTilesAndCutPieces) {
  TestImage source(40, 30, 24);
  source.FillBytes(Pattern);
  TestImage target(120, 60, 24);
  target.Fill(0x55);
  const ImageDC source_dc(source);
  const ImageDC target_dc(target);
  // A constant alpha of 255 without per-pixel alpha turns the blend into a plain copy, so the
  // target can be compared with the source exactly.
  const BLENDFUNCTION copy{AC_SRC_OVER, 0, 255, 0};
  // 100 x 50 with 30 x 20 tiles: three whole tiles and a piece 10 wide per row, two whole
  // rows and a last row 10 high; tiles start at (4, 2) in the source.
  EXPECT_EQ(Kba::AlphaBlendTile(target_dc.get(), 5, 3, 100, 50, source_dc.get(), 4, 2, 30, 20, copy), 1);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 120; ++x) {
      const bool inside = x >= 5 && x < 105 && y >= 3 && y < 53;
      // The remainder restarts the tile: target (35, 23) is 30 columns and 20 rows into the area
      // and so shows source (4, 2) again.
      const std::vector<int> expected =
          inside ? source.Bgr(4 + (x - 5) % 30, 2 + (y - 3) % 20) : std::vector<int>{0x55, 0x55, 0x55};
      ASSERT_EQ(target.Bgr(x, y), expected) << x << ", " << y;
    }
  }
}

TEST(AlphaBlendTileTest, TilesWithoutAreaDrawNothing) {
  TestImage source(10, 10, 24);
  TestImage target(20, 20, 24);
  target.Fill(0x55);
  const std::vector<BYTE> before = target.Bytes();
  const ImageDC source_dc(source);
  const ImageDC target_dc(target);
  const BLENDFUNCTION copy{AC_SRC_OVER, 0, 255, 0};
  // A tile without width or height gives a tiling loop no step forward, so it has to be turned
  // away before any loop starts. The answer is still 1.
  EXPECT_EQ(Kba::AlphaBlendTile(target_dc.get(), 0, 0, 20, 20, source_dc.get(), 0, 0, 0, 10, copy), 1);
  EXPECT_EQ(Kba::AlphaBlendTile(target_dc.get(), 0, 0, 20, 20, source_dc.get(), 0, 0, 10, -1, copy), 1);
  EXPECT_EQ(target.Bytes(), before);
}

TEST(CombineAlphaTest, JoinsColourAndAlphaIntoA32BitSection) {
  TestImage color(5, 4, 24);
  color.FillBytes(Pattern);
  TestImage alpha(5, 4, 8);
  alpha.FillBytes(Pattern);
  // The member function and the exported function must give the same result, so both run through
  // the same checks.
  for (const auto combine : {Kba::Combine24With8Alpha, KbaCombine24With8AlphaToBitmap}) {
    const HBITMAP bitmap = combine(color.get(), alpha.get());
    ASSERT_NE(bitmap, nullptr);
    const HIMAGE combined = KIMCreateImageAttach(bitmap);
    ASSERT_NE(combined, 0u);
    ASSERT_EQ(KIMbpp(combined), 32);
    const int stride = KIMGetScanBytes(combined);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        // The section is stored bottom row first, so row y from the top is stored row 3 - y.
        const BYTE* pixel = KIMGetBits(combined) + (3 - y) * stride + 4 * x;
        ASSERT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), color.Bgr(x, y));
        // Alpha goes into the fourth byte while the colour bytes stay as they were: the colours
        // are joined, not premultiplied.
        ASSERT_EQ(pixel[3], *alpha.At(x, y));
      }
    }
    KIMDeleteImage(combined);
  }
}

// These functions return a bitmap handle, so a refusal shows as null and not as the 0 or 1 of the
// in-place functions.
TEST(CombineAlphaTest, RefusesOtherDepthsAndSizes) {
  TestImage color(5, 4, 24);
  TestImage alpha(5, 4, 8);
  TestImage small_alpha(5, 3, 8);
  EXPECT_EQ(Kba::Combine24With8Alpha(color.get(), small_alpha.get()), nullptr);
  EXPECT_EQ(Kba::Combine24With8Alpha(alpha.get(), alpha.get()), nullptr);
  EXPECT_EQ(Kba::Combine24With8Alpha(color.get(), color.get()), nullptr);
  EXPECT_EQ(Kba::Combine24With8Alpha(0, alpha.get()), nullptr);
  EXPECT_EQ(KbaCombine24With8AlphaToBitmap(color.get(), 0), nullptr);
}

}  // namespace
