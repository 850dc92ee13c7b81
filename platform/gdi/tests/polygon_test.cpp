// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/tests/shape_test_canvas.h"

namespace {

using namespace kelvo::test;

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
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  SetPolyFillMode(canvas.dc(), c.fill_mode);
  ASSERT_TRUE(PolyPolygon(canvas.dc(), c.points.data(), c.counts.data(), static_cast<int>(c.counts.size())));
  EXPECT_EQ(canvas.Mask(), c.expected) << c.name;
}

const Rows kSquareWithHole{"########", "########", "##....##", "##....##",
                           "##....##", "##....##", "########", "########"};
const Rows kFullSquare(8, "########");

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
  EXPECT_EQ(canvas.Map({{'#', kBlack}, {'o', kRed}, {'.', kWhite}}),
            (Rows{"........", ".#####..", ".#ooo#..", ".#ooo#..", ".#ooo#..", ".#####..", "........"}));
}

TEST(Polygons, NeighboursSharingAnEdgeShareNoPixel) {
  Canvas canvas(8, 8, kBlack);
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

TEST(Polygons, RefuseTooFewPoints) {
  Canvas canvas(4, 4);
  const POINT points[] = {{0, 0}, {3, 0}, {3, 3}};
  EXPECT_FALSE(Polygon(canvas.dc(), points, 1));
  const INT counts[] = {2, 1};
  EXPECT_FALSE(PolyPolygon(canvas.dc(), points, counts, 2));
  EXPECT_FALSE(Polygon(nullptr, points, 3));
}

}  // namespace
