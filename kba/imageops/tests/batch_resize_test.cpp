// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/batch_resize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"
#include "kba/runtime/last_error.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

// With 0 as the destination the call only works out a size: w and h go in as the rule's parameters
// and come back as the size to allocate.
TEST(KimConvertResize, RulesGiveTheirSizes) {
  // want_w and want_h count only where result is 1; the refused rows merely repeat a size there.
  struct Case { uint32_t mode, w, h; int source_w, source_h; uint32_t want_w, want_h; int result; };
  // Mode 1 fits the box: 1000 x 667 into 500 x 500 halves both sides, and 333.5 rounds up to 334.
  // Mode 7 reads w and h as per cent, and mode 6 reads w as a pixel count: 20000 at 2:1 is 200 x
  // 100. Mode 3 goes by the height alone, yet a width of 0 is refused where 1 passes. A side never
  // shrinks to 0: 1000 x 1 fitted into 10 x 10 keeps a height of 1.
  const Case cases[] = {
      {1, 500, 500, 1000, 667, 500, 334, 1},   {7, 50, 50, 1000, 667, 500, 334, 1},
      {3, 0, 300, 1000, 667, 0, 300, 0},       {11, 300, 300, 1000, 667, 300, 300, 1},
      {2, 400, 0, 1000, 500, 400, 200, 1},     {3, 1, 250, 1000, 500, 500, 250, 1},
      {4, 123, 45, 1000, 500, 123, 45, 1},     {5, 100, 100, 1000, 500, 100, 100, 0},
      {6, 20000, 0, 400, 200, 200, 100, 1},    {8, 300, 200, 1000, 500, 300, 200, 1},
      {9, 300, 100, 1000, 500, 300, 100, 1},   {10, 100, 200, 1000, 500, 100, 200, 1},
      {0, 9, 9, 1000, 500, 1000, 500, 1},      {12, 9, 9, 1000, 500, 1000, 500, 1},
      {1, 10, 10, 1000, 1, 10, 1, 1},          {4, 70000, 10, 10, 10, 70000, 10, 0},
  };
  for (const Case& c : cases) {
    const KimImageRef source(KIMCreateImage(c.source_w, c.source_h, 24));
    // Copies, because the call takes both by reference and overwrites them.
    uint32_t w = c.w, h = c.h;
    EXPECT_EQ(KimConvertResize(source.Get(), 0, w, h, c.mode, 1, 0, 0), c.result) << "mode " << c.mode;
    if (c.result) {
      EXPECT_EQ(w, c.want_w) << "mode " << c.mode;
      EXPECT_EQ(h, c.want_h) << "mode " << c.mode;
    }
  }
  uint32_t w = 10, h = 10;
  EXPECT_EQ(KimConvertResize(0, 0, w, h, 1, 1, 0, 0), 0);
}

// The fitting rule gives the sizes of vipsthumbnail's fit and forced sizes.
TEST(KimConvertResize, FitSizesAgreeWithVipsthumbnail) {
  const auto dir = kelvo::test::MakeTempDir("thumbnail");
  struct Case { int w, h; const char* size; uint32_t mode; };
  // 333 x 777 checks the rounding of the narrow side: 333 x 100 / 777 is 42.86, so 43. The "!"
  // makes vipsthumbnail ignore the proportions, which is what mode 4 does.
  for (const Case c : {Case{1000, 667, "500x500", 1}, Case{640, 480, "300x300", 1}, Case{333, 777, "100x100", 1},
                       Case{800, 600, "123x45!", 4}}) {
    const KimImageRef source(SmoothPicture(c.w, c.h));
    WritePicture(source.Get(), dir / "in.ppm");
    RunTool({"vipsthumbnail", (dir / "in.ppm").string(), "--size", c.size, "-o", (dir / "out.ppm").string()});
    const KimImageRef theirs(ReadPicture(dir / "out.ppm"));
    uint32_t w = 0, h = 0;
    // The scan stops at the "!", so one string serves both the tool and our call.
    std::sscanf(c.size, "%ux%u", &w, &h);
    const KimImageRef ours(KIMCreateImage(1, 1, 24));
    ASSERT_EQ(KimConvertResize(source.Get(), 0, w, h, c.mode, 1, 0, 0), 1);
    EXPECT_EQ(static_cast<int>(w), KIMWidth(theirs.Get())) << c.size;
    EXPECT_EQ(static_cast<int>(h), KIMHeight(theirs.Get())) << c.size;
  }
}

TEST(KimConvertResize, ResizesIntoTheDestinationAndCropsAligned) {
  if (!KbaSetLastError(0)) KbaErrorInit();  // the thread's error code needs the library's slot
  const KimImageRef source(SmoothPicture(400, 200));
  uint32_t w = 100, h = 100;
  // The first call gives the size to allocate, the second fills it. Passing w and h on unchanged
  // works because mode 11 returns the box it was given; a percentage would have been replaced by
  // pixels.
  ASSERT_EQ(KimConvertResize(source.Get(), 0, w, h, 11, 1, 0, 0), 1);
  const KimImageRef destination(KIMCreateImage(static_cast<int>(w), static_cast<int>(h), 24));
  // Cover 100 x 100: 200 x 100 cut to its left half (alignment 4: left).
  ASSERT_EQ(KimConvertResize(source.Get(), destination.Get(), w, h, 11, 1, 4, 0), 1);
  EXPECT_EQ(w, 100u);
  EXPECT_LT(Row(destination.Get(), 50)[0], 70);    // blue rises to the right: the left part
  // Column 99 of the 200 wide picture has blue near 126. A centred cut would show column 149 here,
  // about 189, so this check tells the two apart.
  EXPECT_NEAR(Row(destination.Get(), 50)[3 * 99], 99 * 255 / 200, 4);
  // Alpha pictures resize as one channel; a one-bit picture turns grey first.
  const KimImageRef mask(KIMCreateImage(40, 40, 1));
  std::memset(KIMGetBits(mask.Get()), 0xFF, KIMSizeImage(mask.Get()));
  const KimImageRef grey(KIMCreateImage(20, 20, 8));
  w = 20, h = 20;
  ASSERT_EQ(KimConvertResize(mask.Get(), grey.Get(), w, h, 4, 1, 0, 1), 1) << KbaGetLastError();
  EXPECT_EQ(Row(grey.Get(), 10)[10], 255);
  // A destination too small or of the wrong depth: refused.
  const KimImageRef small(KIMCreateImage(10, 10, 24)), wrong(KIMCreateImage(100, 100, 8));
  w = 50, h = 50;
  EXPECT_EQ(KimConvertResize(source.Get(), small.Get(), w, h, 4, 1, 0, 0), 0);
  EXPECT_EQ(KbaGetLastError(), -3);
  // This destination is large enough for 50 x 50, which leaves its 8-bit depth as the reason for
  // the refusal.
  w = 50, h = 50;
  EXPECT_EQ(KimConvertResize(source.Get(), wrong.Get(), w, h, 4, 1, 0, 0), 0);
}

TEST(KimConvertResizeTransparent, ResizesTheTransparencyAlongside) {
  const KimImageRef source(SmoothPicture(40, 20));
  // A bare handle, not a KimImageRef: once attached, the mask belongs to the source picture, and
  // the test must not release it as well.
  const HIMAGE mask = KIMCreateImage(40, 20, 1);
  for (int y = 0; y < 10; ++y) std::memset(Row(mask, y), 0xFF, 5);  // top half transparent
  ASSERT_EQ(KIMSetImageTransparentEx(source.Get(), mask), 1);
  uint32_t w = 20, h = 10;
  const KimImageRef destination(KIMCreateImage(20, 10, 24));
  ASSERT_EQ(KimConvertResizeTransparent(source.Get(), destination.Get(), w, h, 4, 0, 0, 0), 1);
  const HIMAGE alpha = KIMGetImageTransparentImageEx(destination.Get());
  ASSERT_TRUE(alpha);
  EXPECT_EQ(KIMbpp(alpha), 8);
  // The meaning turns over: a set bit in the mask is transparent, and so is 0 in the 8-bit alpha.
  // Rows 1 and 8 lie well away from the edge at row 5, where the filter may blend the two halves.
  EXPECT_EQ(Row(alpha, 1)[5], 0);
  EXPECT_EQ(Row(alpha, 8)[5], 255);
}

// Canvas changes place the picture as ImageMagick's gravity and extent do.
TEST(KimConvertResizeCanvas, AnchorsAgreeWithImageMagickExtent) {
  const auto dir = kelvo::test::MakeTempDir("extent");
  const KimImageRef source(SmoothPicture(100, 80));
  WritePicture(source.Get(), dir / "in.ppm");
  // The index is the anchor number passed to our call, so the order matters.
  const char* gravity[] = {"Center", "NorthWest", "North", "NorthEast", "SouthWest",
                           "South",  "SouthEast", "West",  "East"};
  struct Size { int w, h; };
  // One size crops the width and pads the height, one does the reverse, one pads both. The
  // differences are all even, so centring never has to split a pixel.
  for (const Size s : {Size{60, 120}, Size{140, 50}, Size{130, 100}}) {
    for (uint32_t anchor = 0; anchor < 9; ++anchor) {
      // The colour holds red in its low byte, so 0x3366CC is the tool's #CC6633.
      const KimImageRef ours(KimConvertResizeCanvas(source.Get(), s.w, s.h, 0x3366CC, anchor));
      ASSERT_TRUE(ours);
      RunTool({"convert", (dir / "in.ppm").string(), "-background", "#CC6633", "-gravity", gravity[anchor],
               "-extent", std::to_string(s.w) + "x" + std::to_string(s.h), (dir / "out.ppm").string()});
      const KimImageRef theirs(ReadPicture(dir / "out.ppm"));
      EXPECT_EQ(Compare(ours.Get(), theirs.Get(), 0).largest, 0) << gravity[anchor] << " " << s.w << "x" << s.h;
    }
  }
  EXPECT_EQ(KimConvertResizeCanvas(source.Get(), 0, 10, 0, 0), 0u);
}

TEST(KimFillRectMask, SetsTheRectangleAndClearsTheRowsTail) {
  const KimImageRef mask(KIMCreateImage(13, 4, 1));
  // Columns 0 and 7 are set to show that the fill keeps its neighbours, and the second byte is
  // full so that a cleared tail shows.
  for (int y = 0; y < 4; ++y) Row(mask.Get(), y)[0] = 0x81, Row(mask.Get(), y)[1] = 0xFF;
  // The right edge is inclusive: 3 to 5 adds 0x1C to 0x81, giving 0x9D.
  ASSERT_EQ(KimFillRectMask(mask.Get(), RECT{3, 1, 5, 2}, 1), 1);
  EXPECT_EQ(Row(mask.Get(), 0)[0], 0x81);
  // A row outside the rectangle keeps even its tail bits.
  EXPECT_EQ(Row(mask.Get(), 0)[1], 0xFF);
  EXPECT_EQ(Row(mask.Get(), 1)[0], 0x9D);  // 1001 1101: columns 3 to 5 set
  EXPECT_EQ(Row(mask.Get(), 1)[1], 0xF8);  // the three bits after the last pixel cleared
  // Column 13 is one past the last, 12, and is refused rather than clipped.
  EXPECT_EQ(KimFillRectMask(mask.Get(), RECT{3, 1, 13, 2}, 1), 0);
  EXPECT_EQ(KimFillRectMask(0, RECT{0, 0, 1, 1}, 1), 0);
}

}  // namespace
