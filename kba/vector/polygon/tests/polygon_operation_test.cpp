// SPDX-License-Identifier: GPL-3.0-or-later
// The polygon core's operations on small hand-made outlines: contours, their senses, curves
// kept through an operation, and the edge cases of empty and touching operands.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kba/vector/polygon/polygon_operation.h"
#include "kba/vector/polygon/tests/polygon_samples.h"

namespace {

// Runs whole operations on paths and judges the outcome by contour count, signed area and command
// kinds, so the order of contours and their starting points do not matter. Rectangles and a circle
// from the sample helpers serve as operands, and a table of cases covers touching, identical and
// overlapping squares. The last tests check that curves survive an operation and that an operand
// of a single point gives an empty result.
TEST(PolygonOperation, UnitesDisjointSquaresIntoTwoContoursWithTheRegionOnTheLeft) {
  CFloatPath a, b, out;
  AddRect(a, 0, 0, 10, 10);
  AddRect(b, 20, 0, 30, 10);
  PolygonOperation op;
  ASSERT_EQ(op.Combine(&a, &b, PBO_UNION, &out), PGS_OK);
  const std::vector<Ring> rings = RingsOf(out);
  ASSERT_EQ(rings.size(), 2u);
  for (const Ring& ring : rings) EXPECT_NEAR(SignedArea(ring), -100, 1e-3) << "covered region on the left";
}

TEST(PolygonOperation, CutsAHoleRunningAgainstTheOuterContour) {
  CFloatPath a, b, out;
  AddRect(a, 0, 0, 10, 10);
  AddRect(b, 3, 3, 6, 6);
  PolygonOperation op;
  ASSERT_EQ(op.Combine(&a, &b, PBO_DIFFERENCE, &out), PGS_OK);
  const std::vector<Ring> rings = RingsOf(out);
  ASSERT_EQ(rings.size(), 2u);
  std::vector<double> areas{SignedArea(rings[0]), SignedArea(rings[1])};
  // The order of the contours is not fixed by the test, so the areas are sorted: the outer contour
  // at -100 comes first and the hole, 3 by 3 with the opposite sign, second.
  std::sort(areas.begin(), areas.end());
  EXPECT_NEAR(areas[0], -100, 1e-3);
  EXPECT_NEAR(areas[1], 9, 1e-3);
}

// Describes the second rectangle by two opposite corners, along with the operation and the
// expected area. The first operand is the square from 0 to 10 in each case.
struct OperandCase {
  const char* name;
  float bx0, by0, bx1, by1;
  PolyBoolOp op;
  double area;
};

class PolygonOperationCase : public ::testing::TestWithParam<OperandCase> {};

TEST_P(PolygonOperationCase, GivesTheAreaOfTheRegion) {
  const OperandCase& c = GetParam();
  CFloatPath a, b, out;
  AddRect(a, 0, 0, 10, 10);
  AddRect(b, c.bx0, c.by0, c.bx1, c.by1);
  PolygonOperation op;
  // Results of area 0, as for touching squares under intersection, must also report PGS_OK.
  ASSERT_EQ(op.Combine(&a, &b, c.op, &out), PGS_OK);
  EXPECT_NEAR(TotalArea(out), c.area, 1e-3);
}

// The overlapping squares share 5 by 5 = 25, which gives 100 + 100 - 25 = 175 for the union, 100 -
// 25 = 75 for the difference and 200 - 50 = 150 for the exclusive or. Each name becomes part of
// the test's name.
INSTANTIATE_TEST_SUITE_P(
    Squares, PolygonOperationCase,
    ::testing::Values(OperandCase{"TouchingIntersection", 10, 0, 20, 10, PBO_INTERSECTION, 0},
                      OperandCase{"TouchingUnion", 10, 0, 20, 10, PBO_UNION, 200},
                      OperandCase{"IdenticalUnion", 0, 0, 10, 10, PBO_UNION, 100},
                      OperandCase{"IdenticalIntersection", 0, 0, 10, 10, PBO_INTERSECTION, 100},
                      OperandCase{"IdenticalDifference", 0, 0, 10, 10, PBO_DIFFERENCE, 0},
                      OperandCase{"IdenticalXor", 0, 0, 10, 10, PBO_XOR, 0},
                      OperandCase{"OverlapUnion", 5, 5, 15, 15, PBO_UNION, 175},
                      OperandCase{"OverlapIntersection", 5, 5, 15, 15, PBO_INTERSECTION, 25},
                      OperandCase{"OverlapDifference", 5, 5, 15, 15, PBO_DIFFERENCE, 75},
                      OperandCase{"OverlapXor", 5, 5, 15, 15, PBO_XOR, 150}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PolygonOperation, KeepsTheUntouchedHalfOfACircleAsCubics) {
  CFloatPath circle, square, out;
  AddCircle(circle, 50, 50, 40);
  // The rectangle's right side runs through the circle's centre at x = 50, so it removes exactly
  // the left half and meets the circle at its top and bottom.
  AddRect(square, 0, 0, 50, 100);
  PolygonOperation op;
  ASSERT_EQ(op.Combine(&circle, &square, PBO_DIFFERENCE, &out), PGS_OK);
  int cubics = 0, lines = 0;
  for (int i = 0; i < out.CommandCount(); ++i) {
    cubics += out.Command(i).Kind() == kPathCubic;
    lines += out.Command(i).Kind() == kPathLine;
  }
  EXPECT_EQ(cubics, 2) << "the right half: two quarter arcs";
  // The straight cut at x = 50 closes the half circle; a second line is tolerated.
  EXPECT_LE(lines, 2);
  // The result is flattened within 1 unit of its curves: the area within the half perimeter.
  EXPECT_NEAR(TotalArea(out), M_PI * 40 * 40 / 2, M_PI * 40 * 1.0);
}

TEST(PolygonOperation, GivesNothingForAnOperandOfOnePoint) {
  CFloatPath a, b, out;
  AddRect(a, 0, 0, 10, 10);
  // A lone move gives the operand no edges. Even a union then returns an empty path and not the
  // other square, while the status stays PGS_OK.
  b.MoveTo(3, 3);
  PolygonOperation op;
  EXPECT_EQ(op.Combine(&a, &b, PBO_UNION, &out), PGS_OK);
  EXPECT_EQ(out.CommandCount(), 0);
}

}  // namespace
