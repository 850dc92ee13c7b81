// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/picture_overlays.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"
#include "kba/runtime/last_error.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

// Draws overlay pictures and text onto small bases filled with one byte value, then checks which
// pixels changed and what they hold. Place puts an overlay of 200s on a zeroed 100 x 80 base and
// passes it to Landed, which reads the landing box back for Same to compare. Turning, fitting,
// embossing, blending and alpha go through KimAddOverlayCore, which answers 0 for success and -3
// for a refusal, while the KimConvert calls answer 1 for success. Filled hands out raw handles
// that its callers put into a KimImageRef.
HIMAGE Filled(int width, int height, int bits, BYTE value) {
  const HIMAGE image = KimCreateImageEx(width, height, bits, 0, 1);
  std::memset(KIMGetBits(image), value, KIMSizeImage(image));
  return image;
}

// Where the overlay landed: the box of base pixels whose first byte changed from 0.
RECT Landed(HIMAGE base) {
  // The box starts inside out, so the first changed pixel sets all four sides. If nothing changed,
  // right stays -1, which the emboss check relies on. Both corners are inclusive: 30 columns from
  // 70 end at 99.
  RECT box{10000, 10000, -1, -1};
  for (int y = 0; y < KIMHeight(base); ++y) {
    for (int x = 0; x < KIMWidth(base); ++x) {
      if (Row(base, y)[3 * x] == 0) continue;
      box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
             std::max<LONG>(box.bottom, y)};
    }
  }
  return box;
}

// The overlay's value must not be 0, or Landed could not tell it from the base.
RECT Place(uint32_t anchor, int ow, int oh, int x = 0, int y = 0) {
  const KimImageRef base(Filled(100, 80, 24, 0)), overlay(Filled(ow, oh, 24, 200));
  EXPECT_EQ(KimConvertAddOverlayImage(base.Get(), 0, overlay.Get(), 0, 0, x, y, anchor, 0, 0, 0, 0, 0), 1);
  return Landed(base.Get());
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(KimAddOverlayCore, AnchorsPlaceTheOverlay) {
  // Anchor 6 is the bottom right corner: 100 - 30 = 70 and 80 - 20 = 60. Anchor 1 is the top left,
  // moved here by the offsets 5 and 7.
  EXPECT_TRUE(Same(Place(6, 30, 20), RECT{70, 60, 99, 79}));
  EXPECT_TRUE(Same(Place(1, 30, 20, 5, 7), RECT{5, 7, 34, 26}));
  // Anchor 0 centres: (100 - 30) / 2 = 35 and (80 - 20) / 2 = 30. The unknown anchor 77 gives the
  // same box.
  EXPECT_TRUE(Same(Place(0, 30, 20), RECT{35, 30, 64, 49}));
  EXPECT_TRUE(Same(Place(77, 30, 20), RECT{35, 30, 64, 49}));
  for (const auto& [alias, anchor] : {std::pair{9u, 2u}, {10u, 5u}, {11u, 7u}, {12u, 8u}}) {
    EXPECT_TRUE(Same(Place(alias, 30, 20), Place(anchor, 30, 20))) << alias;
  }
  // A larger overlay centred starts at a negative offset: half the difference, toward zero.
  const KimImageRef base(Filled(100, 80, 24, 0)), big(Filled(131, 91, 24, 0));
  // The offsets are (100 - 131) / 2 = -15 and (80 - 91) / 2 = -5, so overlay pixel (15, 5) meets
  // base pixel (0, 0). Rounding down would give -16 and -6 and bring a zero there instead.
  Row(big.Get(), 5)[3 * 15] = 99;  // lands on the base's top-left pixel
  ASSERT_EQ(KimConvertAddOverlayImage(base.Get(), 0, big.Get(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(Row(base.Get(), 0)[0], 99);
}

TEST(KimAddOverlayCore, TurnsFitsEmbossesAndBlends) {
  // A quarter turn: the overlay's top row becomes the right column.
  const KimImageRef base(Filled(100, 80, 24, 0)), overlay(Filled(30, 20, 24, 10));
  // 90 bytes are the 30 pixels of the top row. Turned, the 30 x 20 overlay is 20 wide, so that row
  // stands in column 19, column 18 holds the plain 10 and column 20 is still base.
  std::memset(Row(overlay.Get(), 0), 250, 90);
  ASSERT_EQ(KimAddOverlayCore(base.Get(), 0, overlay.Get(), 0, 0, 0, 0, 1, 1, 0, 0, 0, 0), 0);
  EXPECT_EQ(Row(base.Get(), 5)[3 * 19], 250);
  EXPECT_EQ(Row(base.Get(), 5)[3 * 18], 10);
  EXPECT_EQ(Row(base.Get(), 5)[3 * 20], 0);
  // Fitting: 200 x 100 into 100 x 80 becomes 100 x 50.
  const KimImageRef fit_base(Filled(100, 80, 24, 0)), wide(Filled(200, 100, 24, 120));
  // The width is the tighter limit: 100 / 200 halves both sides, giving rows 0 to 49.
  ASSERT_EQ(KimAddOverlayCore(fit_base.Get(), 0, wide.Get(), 0, 0, 0, 0, 1, 0, 1, 0, 0, 0), 0);
  EXPECT_TRUE(Same(Landed(fit_base.Get()), RECT{0, 0, 99, 49}));
  // Emboss of a flat overlay leaves the base unchanged in every direction.
  for (uint32_t direction = 0; direction <= 9; ++direction) {
    const KimImageRef flat_base(Filled(40, 40, 24, 0)), flat(Filled(20, 20, 24, 90));
    ASSERT_EQ(KimAddOverlayCore(flat_base.Get(), 0, flat.Get(), 0, 0, 0, 0, 0, 0, 0, 1, direction, 0), 0);
    EXPECT_EQ(Landed(flat_base.Get()).right, -1) << direction;
  }
  // Blend 22 is plain over; blend 1 is darken, which keeps the darker base.
  for (const auto& [blend, want] : {std::pair{22u, 200}, {0u, 200}, {1u, 60}}) {
    const KimImageRef grey_base(Filled(10, 10, 24, 60)), light(Filled(10, 10, 24, 200));
    ASSERT_EQ(KimAddOverlayCore(grey_base.Get(), 0, light.Get(), 0, 0, 0, 0, 1, 0, 0, 0, 0, blend), 0);
    EXPECT_EQ(Row(grey_base.Get(), 5)[15], want) << blend;
  }
}

TEST(KimAddOverlayCore, AlphaImagesAndRefusals) {
  // Without that slot the -3 read back below could not have been stored.
  if (!KbaSetLastError(0)) KbaErrorInit();  // the thread's error code needs the library's slot
  const KimImageRef base(Filled(20, 20, 24, 0)), overlay(Filled(20, 20, 24, 200));
  const KimImageRef alpha16(Filled(20, 20, 16, 255)), small_alpha(Filled(10, 20, 8, 255));
  EXPECT_EQ(KimAddOverlayCore(base.Get(), 0, overlay.Get(), 0, alpha16.Get(), 0, 0, 1, 0, 0, 0, 0, 0), -3);
  EXPECT_EQ(KbaGetLastError(), -3);
  // This alpha has an accepted depth but is 10 pixels wide against the overlay's 20, so the size
  // alone refuses it.
  EXPECT_EQ(KimAddOverlayCore(base.Get(), 0, overlay.Get(), 0, small_alpha.Get(), 0, 0, 1, 0, 0, 0, 0, 0), -3);
  const KimImageRef grey_base(Filled(20, 20, 8, 0));
  EXPECT_EQ(KimAddOverlayCore(grey_base.Get(), 0, overlay.Get(), 0, 0, 0, 0, 1, 0, 0, 0, 0, 0), -3);
  EXPECT_EQ(KimAddOverlayCore(0, 0, overlay.Get(), 0, 0, 0, 0, 1, 0, 0, 0, 0, 0), -3);
  // An 8-bit overlay alpha on a 48-bit picture is taken: half opacity blends.
  const KimImageRef wide_base(Filled(20, 20, 48, 0)), half(Filled(20, 20, 8, 128));
  ASSERT_EQ(KimAddOverlayCore(wide_base.Get(), 0, overlay.Get(), 0, half.Get(), 0, 0, 1, 0, 0, 0, 0, 0), 0);
  const auto* p = reinterpret_cast<const uint16_t*>(Row(wide_base.Get(), 3));
  // 200 widened to 16 bits is 200 * 257 = 51400. Opacity 128 of 255 gives about 25800, well within
  // the bounds 12850 and 38550.
  EXPECT_GT(p[0], 200 * 257 / 4);
  EXPECT_LT(p[0], 200 * 257 * 3 / 4);
  // The overlay's own transparency: transparent pixels leave the picture alone.
  const KimImageRef keyed(Filled(20, 20, 24, 200));
  const HIMAGE mask = KIMCreateImage(20, 20, 1);
  // Set bits mark transparent pixels; 20 pixels at one bit each take 3 bytes. Rows 0 to 9 are
  // masked, so row 2 keeps the base's 0 while row 15 receives 200.
  for (int y = 0; y < 10; ++y) std::memset(Row(mask, y), 0xFF, 3);
  ASSERT_EQ(KIMSetImageTransparentEx(keyed.Get(), mask), 1);
  const KimImageRef target(Filled(20, 20, 24, 0));
  // The 1 after the overlay makes its own transparency count; the other calls pass 0 there.
  ASSERT_EQ(KimAddOverlayCore(target.Get(), 0, keyed.Get(), 1, 0, 0, 0, 1, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(Row(target.Get(), 2)[3], 0);
  EXPECT_EQ(Row(target.Get(), 15)[3], 200);
}

TEST(KimConvertAddOverlayText, OpacityAndBox) {
  LOGFONTW font{};
  font.lfHeight = -30;
  std::wcscpy(font.lfFaceName, L"Arial");
  const auto drawn = [&](int opacity, int box) {
    const HIMAGE base = Filled(200, 60, 24, 0);
    EXPECT_EQ(KimConvertAddOverlayText(base, 0, L"IIII", &font, opacity, 0, 0, 1, 0, 0xFFFFFF, 0, 0, box, 0x0000FF, 0,
                                       1.0f, nullptr, nullptr),
              1);
    return base;
  };
  const KimImageRef full(drawn(100, 0)), half(drawn(50, 0)), boxed(drawn(100, 1));
  int brightest = 0, half_brightest = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      // White text on black has equal channels, so the first byte of a pixel is enough. The
      // maximum finds a fully covered pixel without depending on where the glyphs fall.
      brightest = std::max<int>(brightest, Row(full.Get(), y)[3 * x]);
      half_brightest = std::max<int>(half_brightest, Row(half.Get(), y)[3 * x]);
    }
  }
  EXPECT_EQ(brightest, 255);
  // Half of 255 is 127.5; the tolerance leaves room for rounding.
  EXPECT_NEAR(half_brightest, 127, 2);
  EXPECT_EQ(Row(boxed.Get(), 1)[2], 255);  // the red box behind the text
  // Empty text succeeds with nothing to draw, while a null text is refused with 0.
  EXPECT_EQ(KimConvertAddOverlayText(full.Get(), 0, L"", &font, 100, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1.0f, nullptr,
                                     nullptr),
            1);
  EXPECT_EQ(KimConvertAddOverlayText(full.Get(), 0, nullptr, &font, 100, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1.0f, nullptr,
                                     nullptr),
            0);
}

}  // namespace
