// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/tests/shape_test_canvas.h"

namespace {

using namespace kelvo::test;

// One row of the table that both parameterised tests run. Contours lie end to end in points, and
// counts gives the vertices of each, so {4, 4} splits eight points into two squares. The expected
// rows are 8 x 8 because both tests use that size.
struct FillCase {
  const char* name;
  int fill_mode;
  std::vector<POINT> points;
  std::vector<INT> counts;
  Rows expected;
};

class PolygonFills : public testing::TestWithParam<FillCase> {};

TEST_P(PolygonFills, CoverThePixelCentresInsideByTheFillMode) {
  const FillCase& c = GetParam();
  Canvas canvas(8, 8);
  // Without a pen there is no outline, so the mask shows the fill alone.
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  SetPolyFillMode(canvas.dc(), c.fill_mode);
  ASSERT_TRUE(PolyPolygon(canvas.dc(), c.points.data(), c.counts.data(), static_cast<int>(c.counts.size())));
  EXPECT_EQ(canvas.Mask(), c.expected) << c.name;
}

// The runs of the fill handed over instead of painted, marked on rows of `width` x `height`
// cut to `box`.
Rows RunsOf(const FillCase& c, const RECT& box, int width, int height) {
  Rows marked(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
  // The lambda captures nothing and reaches the rows through the context pointer. x1 is excluded:
  // a run from 1 to 5 marks columns 1 to 4.
  const auto mark = [](void* context, LONG y, LONG x0, LONG x1) {
    auto& rows = *static_cast<Rows*>(context);
    for (LONG x = x0; x < x1; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
  };
  // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns a
  // value.
  EXPECT_TRUE(PolyPolygonRuns(c.points.data(), c.counts.data(), static_cast<int>(c.counts.size()), c.fill_mode, &box,
                              mark, &marked));
  return marked;
}

TEST_P(PolygonFills, HandOverTheRunsTheyWouldPaint) {
  const FillCase& c = GetParam();
  EXPECT_EQ(RunsOf(c, RECT{0, 0, 8, 8}, 8, 8), c.expected) << c.name;
  // Cut to the box: the runs inside it only.
  Rows cut = RunsOf(c, RECT{1, 2, 7, 6}, 8, 8);
  Rows expected = c.expected;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The box's right and bottom are excluded, so columns 1 to 6 and rows 2 to 5 survive. The
      // "square" case loses its row 1 and keeps rows 2 to 4 whole.
      if (y < 2 || y >= 6 || x < 1 || x >= 7) expected[static_cast<size_t>(y)][static_cast<size_t>(x)] = '.';
    }
  }
  EXPECT_EQ(cut, expected) << c.name;
}

const Rows kSquareWithHole{"########", "########", "##....##", "##....##",
                           "##....##", "##....##", "########", "########"};
const Rows kFullSquare(8, "########");

// The nested cases differ only in mode and in the inner contour's direction. Inside the inner
// square the winding is 2 when both run the same way: even, so ALTERNATE leaves a hole, but not
// zero, so WINDING fills it. Reversing the inner contour gives 1 - 1 = 0, a hole under WINDING
// too. In the bow tie, row y is filled from 0 to y and from 8 - y to 8 down to the middle, so row
// 0 is empty and row 4 is full.
INSTANTIATE_TEST_SUITE_P(
    Table, PolygonFills,
    testing::Values(
        FillCase{"square",
                 ALTERNATE,
                 {{1, 1}, {5, 1}, {5, 5}, {1, 5}},
                 {4},
                 {"........", ".####...", ".####...", ".####...", ".####...", "........", "........", "........"}},
        FillCase{"triangle",
                 ALTERNATE,
                 {{0, 0}, {6, 0}, {0, 6}},
                 {3},
                 {"######..", "#####...", "####....", "###.....", "##......", "#.......", "........", "........"}},
        FillCase{"nested alternate",
                 ALTERNATE,
                 {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {2, 2}, {6, 2}, {6, 6}, {2, 6}},
                 {4, 4},
                 kSquareWithHole},
        FillCase{"nested winding, same direction",
                 WINDING,
                 {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {2, 2}, {6, 2}, {6, 6}, {2, 6}},
                 {4, 4},
                 kFullSquare},
        FillCase{"nested winding, opposite direction",
                 WINDING,
                 {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {2, 2}, {2, 6}, {6, 6}, {6, 2}},
                 {4, 4},
                 kSquareWithHole},
        FillCase{"self-crossing bow tie",
                 ALTERNATE,
                 {{0, 0}, {8, 8}, {8, 0}, {0, 8}},
                 {4},
                 {"........", "#......#", "##....##", "###..###", "########", "###..###", "##....##", "#......#"}}));

TEST(Polygons, AreFilledThenOutlinedClosedWithThePen) {
  Canvas canvas(8, 7);
  Selected brush(canvas.dc(), CreateSolidBrush(kRed));
  const POINT square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  ASSERT_TRUE(Polygon(canvas.dc(), square, 4));
  // The outline passes through the vertices themselves, so it reaches column 5 and row 5, where
  // the fill of the same square without a pen stops at 4. The left side is there only if the last
  // point is joined back to the first.
  EXPECT_EQ(canvas.Map({{'#', kBlack}, {'o', kRed}, {'.', kWhite}}),
            (Rows{"........", ".#####..", ".#ooo#..", ".#ooo#..", ".#ooo#..", ".#####..", "........"}));
}

TEST(Polygons, NeighboursSharingAnEdgeShareNoPixel) {
  Canvas canvas(8, 8, kBlack);
  // With XOR, white over black turns a pixel white and a second painting turns it black again. A
  // diagonal pixel painted by both triangles therefore lowers the count just as one painted by
  // neither does; 6 x 6 = 36 means each was painted once.
  SetROP2(canvas.dc(), R2_XORPEN);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  const POINT upper[] = {{0, 0}, {6, 0}, {6, 6}};
  const POINT lower[] = {{0, 0}, {6, 6}, {0, 6}};
  Polygon(canvas.dc(), upper, 3);
  Polygon(canvas.dc(), lower, 3);
  EXPECT_EQ(canvas.Count(kWhite), 36);
  EXPECT_EQ(canvas.Mask()[5], "######..");
}

// A polygon lands where the viewport and window origins move it, and a one-rectangle clip keeps
// the rows and columns outside it untouched.
TEST(Polygons, LandWhereTheOriginsMoveThemInsideTheClipRectangle) {
  Canvas canvas(8, 8);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  SetViewportOrgEx(canvas.dc(), 3, 2, nullptr);
  SetWindowOrgEx(canvas.dc(), 1, 1, nullptr);
  // Device = logical - window origin + viewport origin: x gives -2 - 1 + 3 = 0 and 4 - 1 + 3 = 6,
  // y gives -1 - 1 + 2 = 0 and 5 - 1 + 2 = 6.
  const POINT square[] = {{-2, -1}, {4, -1}, {4, 5}, {-2, 5}};  // (0, 0) to (6, 6) on the surface
  ASSERT_TRUE(Polygon(canvas.dc(), square, 4));
  EXPECT_EQ(canvas.Mask(),
            (Rows{"######..", "######..", "######..", "######..", "######..", "######..", "........", "........"}));
  Canvas clipped(8, 8);
  SelectObject(clipped.dc(), GetStockObject(NULL_PEN));
  SelectObject(clipped.dc(), GetStockObject(BLACK_BRUSH));
  IntersectClipRect(clipped.dc(), 2, 1, 5, 4);
  // Covers the whole surface, so the shape left in the mask is the clip's own: columns 2 to 4,
  // rows 1 to 3.
  const POINT all[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  ASSERT_TRUE(Polygon(clipped.dc(), all, 4));
  EXPECT_EQ(clipped.Mask(),
            (Rows{"........", "..###...", "..###...", "..###...", "........", "........", "........", "........"}));
}

TEST(Polygons, RefuseTooFewPoints) {
  Canvas canvas(4, 4);
  const POINT points[] = {{0, 0}, {3, 0}, {3, 3}};
  EXPECT_FALSE(Polygon(canvas.dc(), points, 1));
  // Two contours that use up the three points exactly; the call is refused as a whole.
  const INT counts[] = {2, 1};
  EXPECT_FALSE(PolyPolygon(canvas.dc(), points, counts, 2));
  EXPECT_FALSE(Polygon(nullptr, points, 3));
  const RECT box{0, 0, 4, 4};
  // Set by the callback if it runs at all, so the test also shows that the refusal hands over no
  // run beforehand.
  bool handed = false;
  const auto note = [](void* context, LONG, LONG, LONG) { *static_cast<bool*>(context) = true; };
  EXPECT_FALSE(PolyPolygonRuns(points, counts, 2, ALTERNATE, &box, note, &handed));
  EXPECT_FALSE(handed);
}

}  // namespace
