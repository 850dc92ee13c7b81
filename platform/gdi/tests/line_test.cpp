// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/draw.h"
#include "platform/gdi/tests/shape_test_canvas.h"

namespace {

using namespace kelvo::test;

// Checks which pixels the line functions paint, on small canvases whose mask shows painted pixels
// as '#'. Two tables drive the tests of solid and dashed one-pixel lines; the other tests cover
// joints, the current position, clipping, mix modes and wide pens. Several draw white on black
// with R2_XORPEN, so that a pixel painted twice turns black again and drops out of the mask.
struct LineCase {
  const char* name;
  POINT from;
  POINT to;
  Rows expected;
};

class CosmeticLines : public testing::TestWithParam<LineCase> {};

TEST_P(CosmeticLines, CoverTheNearestPixelsAndLeaveOutTheEndPoint) {
  const LineCase& c = GetParam();
  Canvas canvas(6, 5);
  MoveToEx(canvas.dc(), c.from.x, c.from.y, nullptr);
  ASSERT_TRUE(LineTo(canvas.dc(), c.to.x, c.to.y));
  EXPECT_EQ(canvas.Mask(), c.expected) << c.name;
  POINT position{};
  GetCurrentPositionEx(canvas.dc(), &position);
  // The end pixel is left out but becomes the current position, so a following LineTo starts on it
  // and paints it. This holds for the empty line too.
  EXPECT_EQ(position.x, c.to.x);
  EXPECT_EQ(position.y, c.to.y);
}

// Where a line passes half-way between two pixels, the upper (or left) one is taken in
// either direction.
INSTANTIATE_TEST_SUITE_P(
    Table, CosmeticLines,
    testing::Values(LineCase{"horizontal", {1, 1}, {5, 1}, {"......", ".####.", "......", "......", "......"}},
                    LineCase{"leftwards", {5, 1}, {1, 1}, {"......", "..####", "......", "......", "......"}},
                    LineCase{"vertical", {2, 0}, {2, 4}, {"..#...", "..#...", "..#...", "..#...", "......"}},
                    LineCase{"diagonal", {0, 0}, {4, 4}, {"#.....", ".#....", "..#...", "...#..", "......"}},
                    LineCase{"shallow tie", {0, 0}, {4, 2}, {"##....", "..##..", "......", "......", "......"}},
                    LineCase{"steep tie back", {2, 4}, {0, 0}, {"......", "#.....", ".#....", ".#....", "..#..."}},
                    LineCase{"steep tie", {0, 0}, {2, 4}, {"#.....", "#.....", ".#....", ".#....", "......"}},
                    LineCase{"shallow", {0, 4}, {5, 1}, {"......", "......", "...##.", ".##...", "#....."}},
                    LineCase{"one pixel", {3, 3}, {4, 3}, {"......", "......", "......", "...#..", "......"}},
                    LineCase{"empty", {3, 3}, {3, 3}, {"......", "......", "......", "......", "......"}}));

TEST(Lines, ShallowTieBackwardsCoversTheSameMiddlePixels) {
  // From (4,2) to (0,0): (4,2) and the middle pixels (3,1), (2,1), (1,0).
  Canvas canvas(6, 3);
  MoveToEx(canvas.dc(), 4, 2, nullptr);
  // At x = 3 the exact y is 1.5 and at x = 1 it is 0.5. Both take the upper row, 1 and 0, as they
  // do when drawn forwards.
  LineTo(canvas.dc(), 0, 0);
  EXPECT_EQ(canvas.Mask(), (Rows{".#....", "..##..", "....#."}));
}

TEST(Lines, PolylineDrawsEveryJointOnceUnderXor) {
  Canvas canvas(6, 5, kBlack);
  SetROP2(canvas.dc(), R2_XORPEN);
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, kWhite));
  // The path is closed. Its last segment stops short of (1,1), which the first one has already
  // painted, so no corner is toggled twice.
  const POINT path[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}, {1, 1}};
  ASSERT_TRUE(Polyline(canvas.dc(), path, 5));
  EXPECT_EQ(canvas.Mask(), (Rows{"......", ".####.", ".#..#.", ".####.", "......"}));
  // One point makes no segment and is refused.
  EXPECT_FALSE(Polyline(canvas.dc(), path, 1));
}

TEST(Lines, PolyPolylineDrawsEachRunAsItsOwnPolyline) {
  Canvas canvas(6, 5, kBlack);
  SetROP2(canvas.dc(), R2_XORPEN);
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, kWhite));
  // Two runs that would join into a diagonal if they were one polyline.
  const POINT points[] = {{0, 0}, {3, 0}, {5, 4}, {5, 1}, {1, 2}, {1, 5}};
  // Each run leaves out its own last point, here (3,0), (5,1) and (1,5).
  const DWORD counts[] = {2, 2, 2};
  ASSERT_TRUE(PolyPolyline(canvas.dc(), points, counts, 3));
  EXPECT_EQ(canvas.Mask(), (Rows{"###...", "......", ".#...#", ".#...#", ".#...#"}));
  // The second run is too short, which refuses the whole call. Had the valid first run been drawn
  // again, XOR would have erased row 0.
  const DWORD short_run[] = {2, 1};
  EXPECT_FALSE(PolyPolyline(canvas.dc(), points, short_run, 2));
  EXPECT_EQ(canvas.Mask(), (Rows{"###...", "......", ".#...#", ".#...#", ".#...#"})) << "nothing drawn";
  EXPECT_FALSE(PolyPolyline(canvas.dc(), points, counts, 0));
}

TEST(Lines, PolylineToStartsAtAndMovesTheCurrentPosition) {
  Canvas canvas(6, 4);
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  // The current position serves as the first point, so two points make two segments. The last one,
  // (3,3), is not painted.
  const POINT path[] = {{3, 0}, {3, 3}};
  ASSERT_TRUE(PolylineTo(canvas.dc(), path, 2));
  EXPECT_EQ(canvas.Mask(), (Rows{"####..", "...#..", "...#..", "......"}));
  POINT previous{};
  // The move is made only to get the old position back through its last argument.
  MoveToEx(canvas.dc(), 9, 9, &previous);
  EXPECT_EQ(previous.x, 3);
  EXPECT_EQ(previous.y, 3);
}

struct DashCase {
  int style;
  int bk_mode;
  const char* expected;  // '#' pen, 'o' background colour, '.' untouched
};

class DashedLines : public testing::TestWithParam<DashCase> {};

TEST_P(DashedLines, RepeatTheStyleAndPaintGapsOnlyWhenOpaque) {
  const DashCase& c = GetParam();
  // The canvas is blue, unlike both the pen and the background colour, so a gap filled with
  // background can be told from one left untouched.
  Canvas canvas(40, 1, RGB(0, 0, 255));
  SetBkColor(canvas.dc(), kWhite);
  SetBkMode(canvas.dc(), c.bk_mode);
  Selected pen(canvas.dc(), CreatePen(c.style, 1, kBlack));
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 40, 0);
  EXPECT_EQ(canvas.Map({{'#', kBlack}, {'o', kWhite}, {'.', RGB(0, 0, 255)}})[0], c.expected);
}

// The dot pattern repeats every 6 pixels and the others every 24. PS_DASH is 18 on and 6 off, so
// 40 pixels hold one full period and 16 pixels of the next dash; PS_DASHDOT is 9 on, 6 off, 3 on,
// 6 off.
INSTANTIATE_TEST_SUITE_P(Table, DashedLines,
                         testing::Values(DashCase{PS_DOT, OPAQUE, "###ooo###ooo###ooo###ooo###ooo###ooo###o"},
                                         DashCase{PS_DOT, TRANSPARENT, "###...###...###...###...###...###...###."},
                                         DashCase{PS_DASH, OPAQUE, "##################oooooo################"},
                                         DashCase{PS_DASHDOT, TRANSPARENT, "#########......###......#########......#"},
                                         DashCase{PS_DASHDOTDOT, OPAQUE, "#########ooo###ooo###ooo#########ooo###o"}));

TEST(Lines, DashesRunOnAcrossTheSegmentsOfAPolyline) {
  Canvas canvas(8, 2);
  SetBkMode(canvas.dc(), TRANSPARENT);
  Selected pen(canvas.dc(), CreatePen(PS_DOT, 1, kBlack));
  // If the pattern restarted at each vertex, (4,0) and (4,1) would both be painted.
  const POINT path[] = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
  Polyline(canvas.dc(), path, 4);
  // Pixels in order: (0..3,0) then (4,0) then (4..1,1): on on on off | off | off on on.
  EXPECT_EQ(canvas.Mask(), (Rows{"###.....", ".###...."}));
}

TEST(Lines, FollowTheViewportOriginAndTheClipRegion) {
  Canvas canvas(6, 4);
  SetViewportOrgEx(canvas.dc(), 1, 1, nullptr);
  // Clip regions are in device coordinates and do not move with the viewport origin. The line runs
  // from device (1,2) towards (6,2), and the region keeps columns 1 to 3.
  const HRGN clip = CreateRectRgn(0, 0, 4, 4);
  SelectClipRgn(canvas.dc(), clip);
  // SelectClipRgn works with a copy, so the handle can be deleted at once.
  DeleteObject(clip);
  MoveToEx(canvas.dc(), 0, 1, nullptr);
  LineTo(canvas.dc(), 5, 1);
  EXPECT_EQ(canvas.Mask(), (Rows{"......", "......", ".###..", "......"}));
}

TEST(Lines, MixModesCombinePenAndDestination) {
  struct Case {
    int rop2;
    COLORREF expected;
  };
  // Each channel is combined bit by bit with the canvas's 0x55. For red, R2_MASKPEN gives 0xF0 &
  // 0x55 = 0x50, and R2_NOTXORPEN inverts 0xF0 ^ 0x55 = 0xA5 into 0x5A.
  const Case cases[] = {{R2_COPYPEN, RGB(0xF0, 0x0F, 0x33)}, {R2_XORPEN, RGB(0xF0 ^ 0x55, 0x0F ^ 0x55, 0x33 ^ 0x55)},
                        {R2_NOT, RGB(0xAA, 0xAA, 0xAA)},     {R2_NOTXORPEN, RGB(0x5A, 0xA5, 0x99)},
                        {R2_MASKPEN, RGB(0x50, 0x05, 0x11)}, {R2_MERGEPEN, RGB(0xF5, 0x5F, 0x77)},
                        {R2_NOP, RGB(0x55, 0x55, 0x55)},     {R2_WHITE, kWhite}};
  for (const Case& c : cases) {
    Canvas canvas(2, 1, RGB(0x55, 0x55, 0x55));
    // A width of 0 asks for a pen one pixel wide.
    Selected pen(canvas.dc(), CreatePen(PS_SOLID, 0, RGB(0xF0, 0x0F, 0x33)));
    SetROP2(canvas.dc(), c.rop2);
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    LineTo(canvas.dc(), 2, 0);
    EXPECT_EQ(canvas.At(1, 0), c.expected) << c.rop2;
  }
}

TEST(Lines, WidePensAreSymmetricRoundEndedBands) {
  Canvas canvas(40, 21);
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 5, kRed));
  MoveToEx(canvas.dc(), 10, 10, nullptr);
  LineTo(canvas.dc(), 30, 10);
  const Rows mask = canvas.Mask();
  for (LONG y = 0; y < 21; ++y) EXPECT_EQ(mask[y], mask[20 - y]) << "row " << y;
  for (LONG y = 0; y < 21; ++y) {
    // The band is centred on x = 20, so x mirrors to 40 - x. Column 0 is skipped because its
    // mirror, 40, lies outside the row.
    for (LONG x = 1; x < 40; ++x) EXPECT_EQ(mask[y][x], mask[y][40 - x]) << x << "," << y;
  }
  // Five rows thick in the middle, reaching past the ends by half the width.
  for (LONG y = 0; y < 21; ++y) EXPECT_EQ(mask[y][20], y >= 8 && y <= 12 ? '#' : '.') << y;
  // Half of 5, cut to 2, is added at both ends: 10 - 2 = 8 and 30 + 2 = 32. Unlike a one-pixel
  // line, the band covers its end point.
  EXPECT_EQ(mask[10].find('#'), 8u);
  EXPECT_EQ(mask[10].rfind('#'), 32u);
  EXPECT_EQ(mask[8][9], '#');
  EXPECT_EQ(mask[8][8], '.');  // rounded, not square, ends
}

TEST(Lines, WidePensDrawEachPixelOnceUnderXor) {
  const POINT path[] = {{5, 5}, {25, 5}, {25, 25}, {5, 24}};
  // Wide segments overlap at the joints. Painting them one after another would toggle the overlap
  // back under XOR and leave holes, so the copy drawing serves as the full coverage to match.
  const auto draw = [&](int rop2) {
    auto canvas = std::make_unique<Canvas>(30, 30, kBlack);
    SetROP2(canvas->dc(), rop2);
    Selected pen(canvas->dc(), CreatePen(PS_SOLID, 4, kWhite));
    Polyline(canvas->dc(), path, 4);
    return canvas;
  };
  const auto copied = draw(R2_COPYPEN);
  const auto xored = draw(R2_XORPEN);
  EXPECT_EQ(xored->Mask(), copied->Mask());
  // Three segments of about 20 pixels, counted at 3 rows instead of the pen's 4, give a floor of
  // 180. It rules out two empty masks that merely agree.
  EXPECT_GT(copied->Count(kWhite), 3 * 20 * 3);
}

TEST(Lines, HugeCoordinatesAreClippedWithoutWalkingTheWholeLine) {
  Canvas canvas(4, 4);
  // The ends are 4,000,000,000 apart, more than a signed 32-bit value can hold, so differences of
  // coordinates need a wider type.
  MoveToEx(canvas.dc(), -2000000000, 1, nullptr);
  ASSERT_TRUE(LineTo(canvas.dc(), 2000000000, 1));
  EXPECT_EQ(canvas.Mask()[1], "####");
  Canvas diagonal(4, 4);
  MoveToEx(diagonal.dc(), -2000000000, -2000000000, nullptr);
  ASSERT_TRUE(LineTo(diagonal.dc(), 2000000000, 2000000000));
  // Clipping must not shift the line: it still passes through the exact diagonal pixels. The far
  // end lies well outside, so (3,3) is painted.
  EXPECT_EQ(diagonal.Mask(), (Rows{"#...", ".#..", "..#.", "...#"}));
  EXPECT_FALSE(LineTo(nullptr, 1, 1));
}

}  // namespace
