// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_magic_wand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/kim_transparency.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::PixelAt;
using imageops_test::Row;

// Checks the magic wand's selections, the softened mask edge, the half-size reduction into a
// rectangle and the colour comparison. A wand test builds a picture and a cleared mask of the same
// size, runs KimMagicWand, and turns the mask into a flat 0/1 list with Selected, where pixel (x,
// y) sits at y * width + x. The expected list comes from ImageMagick, from a map written by hand,
// or from the same selection on a true-colour picture. Helpers that create pictures return bare
// handles, which the tests put into a KimImageRef. The constant is the colour written into 8-bit
// masks.
constexpr DWORD kWhiteMask = 0xFFFFFF;

// Cleared by hand because Selected counts every non-zero pixel as chosen, so the mask must hold
// nothing before the wand runs. One-bit masks are asked for through the second argument.
HIMAGE ZeroMask(HIMAGE image, int bits = 8) {
  const HIMAGE mask = KIMCreateImage(KIMWidth(image), KIMHeight(image), bits);
  std::memset(KIMGetBits(mask), 0, KIMSizeImage(mask));
  return mask;
}

void SetPixel(HIMAGE image, int x, int y, int red, int green, int blue) {
  // Channels lie in memory as blue, green, red, one byte each, so this fits 24-bit pictures only.
  BYTE* p = PixelAt(image, x, y);
  p[0] = static_cast<BYTE>(blue), p[1] = static_cast<BYTE>(green), p[2] = static_cast<BYTE>(red);
}

// A 24-bit picture of patches of three colours, none of them black.
HIMAGE Patches(int width, int height, unsigned seed) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  // The generator's sequence is fixed by the C++ standard, and the remainder is taken directly, so
  // a seed gives the same picture on every platform.
  std::mt19937 random(seed);
  // Exactly one channel is 200 in each colour, which AtDepth relies on to recognise it. No colour
  // is black, since BlackIn takes black for painted.
  constexpr int kColours[3][3] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int* c = kColours[random() % 3];
      SetPixel(image, x, y, c[0], c[1], c[2]);
    }
  }
  return image;
}

// The patches picture at another depth: 48 bits with each byte as its channel's high and low
// byte; 4 and 8 bits through a palette of the three colours; 16-bit grey of a level for each
// colour in the high byte, another low byte.
HIMAGE AtDepth(HIMAGE patches, int bits) {
  const int width = KIMWidth(patches), height = KIMHeight(patches);
  const HIMAGE image = KIMCreateImage(width, height, bits);
  // The 4-bit branch below ORs its nibbles into the row, so the bytes must start at 0.
  std::memset(KIMGetBits(image), 0, KIMSizeImage(image));
  constexpr COLORREF kPalette[3] = {RGB(200, 30, 30), RGB(30, 200, 30), RGB(30, 30, 200)};
  if (bits <= 8) {
    for (WORD i = 0; i < 3; ++i) KIMSetColorToPalette(image, i, kPalette[i]);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const BYTE* p = PixelAt(patches, x, y);
      // Tells the three patch colours apart by the channel that holds 200: red 0, green 1,
      // anything else 2. The 48-bit branch does not use the index, so pictures of other colours
      // can be converted to that depth.
      const BYTE index = p[2] == 200 ? 0 : p[1] == 200 ? 1 : 2;
      BYTE* row = Row(image, y);
      if (bits == 48) {
        // Each source byte is written twice in a row: 200, or 0xC8, becomes the word 0xC8C8.
        for (int c = 0; c < 6; ++c) row[6 * x + c] = p[c / 2];
      } else if (bits == 16) {
        // The low byte changes with the column while the high byte is 10, 110 or 210. A selection
        // with tolerance 0 therefore matches the true-colour one only if the low byte is ignored.
        row[2 * x] = static_cast<BYTE>(x), row[2 * x + 1] = static_cast<BYTE>(10 + 100 * index);
      } else if (bits == 8) {
        row[x] = index;
      } else {
        // Even columns take the high nibble of the shared byte, odd columns the low one.
        row[x / 2] |= x % 2 ? index : index << 4;
      }
    }
  }
  return image;
}

// The 8-bit mask as 0/1 per pixel, rows from the top.
std::vector<int> Selected(HIMAGE mask) {
  std::vector<int> map;
  for (int y = 0; y < KIMHeight(mask); ++y) {
    for (int x = 0; x < KIMWidth(mask); ++x) {
      // In a one-bit mask the leftmost pixel is the highest bit: column 9 is in byte 1, shifted
      // right by 6.
      map.push_back(KIMbpp(mask) == 8 ? Row(mask, y)[x] != 0 : (Row(mask, y)[x / 8] >> (7 - x % 8)) & 1);
    }
  }
  return map;
}

// Where ImageMagick's output (painted black) differs from the picture: 1, else 0.
std::vector<int> BlackIn(HIMAGE painted) {
  std::vector<int> map;
  for (int y = 0; y < KIMHeight(painted); ++y) {
    for (int x = 0; x < KIMWidth(painted); ++x) {
      const BYTE* p = PixelAt(painted, x, y);
      map.push_back(p[0] == 0 && p[1] == 0 && p[2] == 0);
    }
  }
  return map;
}

TEST(KimMagicWand, ToleranceZeroAgreesWithImageMagicksFloodfillAndOpaque) {
  const auto dir = kelvo::test::MakeTempDir("wand");
  const KimImageRef picture(Patches(23, 17, 7));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  // Points inside and on every border, the contiguous fill and the whole-image selection.
  struct Case {
    POINT point;
    int contiguous;
  };
  // The picture is 23 x 17, so (22, 16) is its last pixel. The four corners check that a fill
  // starting at an edge stays inside the picture.
  const Case cases[] = {{{11, 8}, 1}, {{0, 0}, 1}, {{22, 16}, 1}, {{22, 0}, 1}, {{0, 16}, 1}, {{5, 3}, 0}, {{22, 16}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y) + " contiguous " +
                 std::to_string(c.contiguous));
    const KimImageRef mask(ZeroMask(picture.Get()));
    ASSERT_EQ(KimMagicWand(picture.Get(), mask.Get(), kWhiteMask, c.point, 0, c.contiguous, 0, wandCompareRGB), 1);
    const BYTE* p = PixelAt(picture.Get(), c.point.x, c.point.y);
    const std::string at = std::to_string(c.point.x) + "," + std::to_string(c.point.y);
    // The bytes are read in reverse because memory holds blue first, while ImageMagick wants red
    // first.
    const std::string colour = "rgb(" + std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]) + ")";
    if (c.contiguous) {
      imageops_test::RunTool({"convert", (dir / "in.ppm").string(), "-fuzz", "0", "-fill", "black", "-draw",
                              "color " + at + " floodfill", (dir / "out.ppm").string()});
    } else {
      // The -opaque option repaints the colour wherever it occurs, which corresponds to a
      // selection that need not be contiguous.
      imageops_test::RunTool({"convert", (dir / "in.ppm").string(), "-fuzz", "0", "-fill", "black", "-opaque", colour,
                              (dir / "out.ppm").string()});
    }
    const KimImageRef painted(imageops_test::ReadPicture(dir / "out.ppm"));
    // Stops here if the tool's output could not be read, before BlackIn touches the picture.
    ASSERT_TRUE(painted.Get());
    EXPECT_EQ(Selected(mask.Get()), BlackIn(painted.Get()));
  }
}

TEST(KimMagicWand, RefusesPointsOutsideTheImageAndUnusableArguments) {
  const KimImageRef picture(Patches(8, 6, 1)), deep(KIMCreateImage(8, 6, 32)), small(KIMCreateImage(7, 6, 8));
  const KimImageRef mask(ZeroMask(picture.Get()));
  struct Case {
    HIMAGE image, mask;
    POINT point;
    int method;
  };
  // The first four points lie one pixel beyond each edge of the 8 x 6 picture. The rest are a mask
  // one column too narrow, a 32-bit picture, a method number outside the known ones, and a null
  // picture or mask.
  const Case cases[] = {
      {picture.Get(), mask.Get(), {-1, 0}, 0}, {picture.Get(), mask.Get(), {0, -1}, 0},
      {picture.Get(), mask.Get(), {8, 0}, 0},  {picture.Get(), mask.Get(), {0, 6}, 0},
      {picture.Get(), small.Get(), {0, 0}, 0}, {deep.Get(), mask.Get(), {0, 0}, 0},
      {picture.Get(), mask.Get(), {0, 0}, 3},  {0, mask.Get(), {0, 0}, 0},
      {picture.Get(), 0, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    for (int contiguous : {0, 1}) {
      // With tolerance 255 an accepted call would select widely, so a refusal that came too late
      // would leave traces in the shared mask checked at the end.
      EXPECT_EQ(KimMagicWand(c.image, c.mask, kWhiteMask, c.point, 255, contiguous, 1,
                             static_cast<wandCompareMethod>(c.method)),
                0);
    }
  }
  EXPECT_EQ(Selected(mask.Get()), std::vector<int>(48, 0));
}

TEST(KimMagicWand, TransparentPixelsMatchOnlyATransparentReference) {
  // Left half transparent in mixed colours, right half opaque; one opaque pixel on the left
  // has the colour of the transparent pixel under the first point.
  const KimImageRef picture(Patches(8, 4, 3));
  const HIMAGE alpha = KIMCreateImage(8, 4, 8);
  KimInitAlphaPalette(alpha);
  // Each alpha row is first made opaque over all 8 pixels, then its first 4 are made transparent.
  for (int y = 0; y < 4; ++y) std::memset(Row(alpha, y), 255, 8), std::memset(Row(alpha, y), 0, 4);
  Row(alpha, 3)[0] = 255;
  ASSERT_EQ(KIMSetImageTransparentEx(picture.Get(), alpha), 1);
  std::vector<int> transparent(32, 0);
  for (int y = 0; y < 4; ++y) {
    // Expects 15 pixels: the 4 x 4 left half without the opaque pixel (0, 3).
    for (int x = 0; x < 4; ++x) transparent[y * 8 + x] = !(x == 0 && y == 3);
  }
  for (int contiguous : {0, 1}) {
    const KimImageRef mask(ZeroMask(picture.Get()));
    // The reference is transparent, and the patches around it differ in colour. Even at tolerance
    // 0 they are all taken, so between transparent pixels the colour does not count.
    ASSERT_EQ(KimMagicWand(picture.Get(), mask.Get(), kWhiteMask, {1, 1}, 0, contiguous, 0, wandCompareRGB), 1);
    EXPECT_EQ(Selected(mask.Get()), transparent);
  }
  // An opaque reference of the colour of a transparent pixel leaves that pixel out.
  const KimImageRef opaque(ZeroMask(picture.Get()));
  const BYTE* p = PixelAt(picture.Get(), 0, 3);
  // Gives the transparent pixel (0, 0) the colour of the opaque pixel (0, 3), so that only their
  // transparency differs.
  SetPixel(picture.Get(), 0, 0, p[2], p[1], p[0]);
  ASSERT_EQ(KimMagicWand(picture.Get(), opaque.Get(), kWhiteMask, {0, 3}, 0, 0, 0, wandCompareRGB), 1);
  const std::vector<int> selected = Selected(opaque.Get());
  EXPECT_EQ(selected[0], 0);
  EXPECT_EQ(selected[3 * 8], 1);
}

TEST(KimMagicWand, OneBitImagesCompareBlackAndWhiteIntoOneBitMasks) {
  // Palette entries of the same colour: only the bits count.
  const KimImageRef picture(KIMCreateImage(10, 3, 1));
  KIMSetColorToPalette(picture.Get(), 0, RGB(9, 9, 9));
  KIMSetColorToPalette(picture.Get(), 1, RGB(9, 9, 9));
  std::memset(KIMGetBits(picture.Get()), 0, KIMSizeImage(picture.Get()));
  Row(picture.Get(), 1)[0] = 0xF0;  // (0..3, 1) set
  Row(picture.Get(), 1)[1] = 0x40;  // (9, 1) set, apart
  const KimImageRef mask(ZeroMask(picture.Get(), 1));
  // The fill starts at (2, 1) and takes columns 0 to 3. Column 9 is set too but stays out, as the
  // clear columns 4 to 8 separate it. The colour for a one-bit mask is 1.
  ASSERT_EQ(KimMagicWand(picture.Get(), mask.Get(), 1, {2, 1}, 0, 1, 0, wandCompareHSV), 1);
  std::vector<int> expected(30, 0);
  for (int x = 0; x < 4; ++x) expected[10 + x] = 1;
  EXPECT_EQ(Selected(mask.Get()), expected);
}

TEST(KimMagicWand, MethodsSelectByTheirDistances) {
  // HSV on 8 bits behaves as RGB.
  const KimImageRef grey(imageops_test::RandomPicture(16, 16, 8, 5));
  const KimImageRef rgb(ZeroMask(grey.Get())), hsv(ZeroMask(grey.Get()));
  ASSERT_EQ(KimMagicWand(grey.Get(), rgb.Get(), kWhiteMask, {4, 4}, 40, 0, 0, wandCompareRGB), 1);
  ASSERT_EQ(KimMagicWand(grey.Get(), hsv.Get(), kWhiteMask, {4, 4}, 40, 0, 0, wandCompareHSV), 1);
  EXPECT_EQ(Selected(rgb.Get()), Selected(hsv.Get()));

  // Reference grey 76 at (0, 0); red (Y 76.2) is near in luminance only; a darker red near in
  // hue and saturation, far in RGB.
  const KimImageRef picture(KIMCreateImage(4, 1, 24));
  SetPixel(picture.Get(), 0, 0, 76, 76, 76);
  SetPixel(picture.Get(), 1, 0, 255, 0, 0);
  SetPixel(picture.Get(), 2, 0, 250, 0, 0);
  SetPixel(picture.Get(), 3, 0, 80, 70, 76);
  struct Case {
    wandCompareMethod method;
    POINT point;
    int tolerance;
    std::vector<int> expected;
  };
  // For RGB at tolerance 6 the last pixel is off by 4, 6 and 0, which just fits. For luminance at
  // 1, full red gives 0.299 * 255 = 76.2 and passes, while red 250 gives 74.75 and fails. From
  // full red, HSV at 3 accepts red 250 for its equal hue and saturation, but RGB at 3 refuses the
  // difference of 5.
  const Case cases[] = {
      {wandCompareRGB, {0, 0}, 6, {1, 0, 0, 1}},       {wandCompareLuminance, {0, 0}, 1, {1, 1, 0, 0}},
      {wandCompareHSV, {1, 0}, 3, {0, 1, 1, 0}},       {wandCompareRGB, {1, 0}, 3, {0, 1, 0, 0}},
      {wandCompareHSV, {0, 0}, 255, {1, 1, 1, 1}},
  };
  // The same at 48 bits, each channel's high byte equal to its low byte.
  const KimImageRef deep(AtDepth(picture.Get(), 48));
  for (const HIMAGE image : {picture.Get(), deep.Get()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(KIMbpp(image)) + " bits, method " + std::to_string(c.method));
      const KimImageRef mask(ZeroMask(image));
      ASSERT_EQ(KimMagicWand(image, mask.Get(), kWhiteMask, c.point, c.tolerance, 0, 0, c.method), 1);
      EXPECT_EQ(Selected(mask.Get()), c.expected);
    }
  }
}

TEST(KimAntiAliasMagicWand, GivesNeighboursOfASelectedPixelUpTo64ByTheirColour) {
  // Reference (100, 100, 100), tolerance 5; each neighbour of the selected centre of a 5x5
  // picture is off by some amount in each channel.
  const KimImageRef picture(KIMCreateImage(5, 5, 24));
  // The outer ring keeps exactly the reference colour and is still expected to stay 0, since none
  // of it touches the selected centre.
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) SetPixel(picture.Get(), x, y, 100, 100, 100);
  }
  struct Case {
    int x, y, red, green, blue, value;
  };
  // The value is 64 less the amount by which each channel exceeds the tolerance, summed and not
  // below 0. For (100, 140, 120) the differences 40 and 20 exceed 5 by 35 and 15, leaving 14; for
  // (100, 100, 169) the excess is 64, leaving 0.
  const Case cases[] = {{1, 1, 105, 95, 100, 64}, {2, 1, 115, 100, 100, 54}, {3, 1, 110, 110, 110, 49},
                        {1, 2, 200, 100, 100, 0},  {3, 2, 100, 100, 169, 0},  {1, 3, 100, 140, 120, 14},
                        {2, 3, 100, 100, 100, 64}, {3, 3, 90, 100, 100, 59}};
  for (const Case& c : cases) SetPixel(picture.Get(), c.x, c.y, c.red, c.green, c.blue);
  const KimImageRef mask(ZeroMask(picture.Get()));
  Row(mask.Get(), 2)[2] = 255;
  KimAntiAliasMagicWand(picture.Get(), mask.Get(), RGB(100, 100, 100), 5);
  std::vector<int> expected(25, 0);
  // Entry 12 is the centre, 2 * 5 + 2; a pixel already selected keeps its 255.
  expected[12] = 255;
  for (const Case& c : cases) expected[c.y * 5 + c.x] = c.value;
  std::vector<int> values;
  // Takes 5 bytes of each row, leaving out the padding at its end.
  for (int y = 0; y < 5; ++y) values.insert(values.end(), Row(mask.Get(), y), Row(mask.Get(), y) + 5);
  EXPECT_EQ(values, expected);

  // A 1-bit mask is left alone.
  const KimImageRef bits(ZeroMask(picture.Get(), 1));
  // Sets column 2 of row 2, the centre again; row 1 would show any neighbour that had been added.
  Row(bits.Get(), 2)[0] = 0x20;
  KimAntiAliasMagicWand(picture.Get(), bits.Get(), RGB(100, 100, 100), 5);
  EXPECT_EQ(Row(bits.Get(), 1)[0], 0);
}

TEST(KimDownsizeToRect, WritesTwoByTwoMeansIntoTheClampedRectangle) {
  const KimImageRef source(imageops_test::RandomPicture(9, 6, 8, 2));
  const auto s = [&](int x, int y) { return static_cast<int>(Row(source.Get(), y)[x]); };
  struct Case {
    RECT rect;
    // Right and bottom are inclusive, so nothing written is marked by -1 there, which no pixel
    // satisfies.
    RECT written;  // empty when nothing is written
  };
  // The 9 x 6 source holds 4 x 3 blocks of 2 x 2, and its last column is unused. A rectangle of 4
  // x 3 is filled; one of 5 x 3 or 4 x 4 writes nothing. Clamping to the destination comes before
  // this test: (8, 7) to (20, 20) shrinks to 2 x 3 and is filled.
  const Case cases[] = {{{2, 3, 5, 5}, {2, 3, 5, 5}},    {{-2, -1, 1, 1}, {0, 0, 1, 1}}, {{8, 7, 20, 20}, {8, 7, 9, 9}},
                        {{0, 0, 3, 2}, {0, 0, 3, 2}},    {{0, 0, 4, 2}, {0, 0, -1, -1}}, {{0, 0, 3, 3}, {0, 0, -1, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rect.right) + "," + std::to_string(c.rect.bottom));
    const KimImageRef destination(KIMCreateImage(10, 10, 8));
    std::memset(KIMGetBits(destination.Get()), 0, KIMSizeImage(destination.Get()));
    KimDownsizeToRect(source.Get(), destination.Get(), c.rect);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= c.written.left && x <= c.written.right && y >= c.written.top && y <= c.written.bottom;
        // Blocks are counted from the clamped corner: a rectangle starting at (-2, -1) still
        // begins with source block (0, 0).
        const int i = x - c.written.left, k = y - c.written.top;
        // The mean is rounded down, so a sum of 7 gives 1. The source is read only for pixels
        // inside the rectangle, which keeps the lookups within its 9 x 6 pixels.
        const int expected =
            inside ? (s(2 * i, 2 * k) + s(2 * i + 1, 2 * k) + s(2 * i, 2 * k + 1) + s(2 * i + 1, 2 * k + 1)) / 4 : 0;
        ASSERT_EQ(Row(destination.Get(), y)[x], expected) << x << "," << y;
      }
    }
  }
}

TEST(KimTestColor, EachChannelWithinToleranceInclusive) {
  EXPECT_EQ(KimTestColor(RGB(10, 20, 30), RGB(10, 20, 30), 0), 1);
  // Every channel is off by exactly 5, in both directions, and still passes; the 6 in the next
  // line does not.
  EXPECT_EQ(KimTestColor(RGB(10, 20, 30), RGB(15, 15, 35), 5), 1);
  EXPECT_EQ(KimTestColor(RGB(10, 20, 30), RGB(10, 26, 30), 5), 0);
  // The highest byte of a colour value takes no part in the comparison.
  EXPECT_EQ(KimTestColor(RGB(10, 20, 30) | 0xFF000000, RGB(10, 20, 30), 0), 1);
}

TEST(KimMagicWand, EveryReadableDepthSelectsAsTheTrueColourPicture) {
  const KimImageRef patches(Patches(15, 9, 11));
  for (int contiguous : {0, 1}) {
    const KimImageRef expected(ZeroMask(patches.Get()));
    ASSERT_EQ(KimMagicWand(patches.Get(), expected.Get(), kWhiteMask, {7, 4}, 0, contiguous, 0, wandCompareRGB), 1);
    // The odd width of 15 leaves the last byte of a 4-bit row half used. 32 bits are not listed,
    // because the wand refuses them.
    for (int bits : {4, 8, 16, 48}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, contiguous " + std::to_string(contiguous));
      const KimImageRef image(AtDepth(patches.Get(), bits));
      const KimImageRef mask(ZeroMask(patches.Get()));
      ASSERT_EQ(KimMagicWand(image.Get(), mask.Get(), kWhiteMask, {7, 4}, 0, contiguous, 0, wandCompareRGB), 1);
      EXPECT_EQ(Selected(mask.Get()), Selected(expected.Get()));
    }
  }
}

}  // namespace
