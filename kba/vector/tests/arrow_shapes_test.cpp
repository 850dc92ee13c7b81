// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in arrow heads against their table: points, closure, kinds, insets, the rotated
// bars and the circles' control points.
#include "kba/vector/geometry/arrow_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kba/vector/objects/style_packs.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/recording_renderer.h"

namespace {

TEST(ArrowShapes, EveryShapeAsItsTableGivesIt) {
  // Index -1 names no shape: the result is null and the index comes back as the number of shapes,
  // matching rows 0 to 13 below.
  int index = -1;
  EXPECT_EQ(CreateDefaultArrows(&index, nullptr), nullptr);
  EXPECT_EQ(index, 14);
  // The points column holds for each line of a shape, so row 13 means two lines of 13 points each.
  // Thirteen points with curves are four cubics of three points plus the closing point.
  const struct {
    int index, points, lines, inset;
    bool closed, curves;
  } rows[] = {{0, 7, 1, 2, true, false},  {1, 4, 1, 2, true, false},  {2, 5, 1, 2, true, false},
              {3, 3, 1, 0, false, false}, {4, 7, 1, 0, true, false},  {5, 4, 1, 0, true, false},
              {6, 5, 1, 0, true, false},  {7, 3, 1, 0, false, false}, {8, 5, 1, 0, true, false},
              {9, 5, 1, 0, true, false},  {10, 5, 1, 0, true, false}, {11, 13, 1, 0, true, false},
              {12, 13, 1, 0, true, true}, {13, 13, 2, 2, true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    // A copy, because the function takes the index by pointer and may write to it, as the call
    // with -1 shows.
    int i = row.index, inset = -1;
    tagFMEGAPPLINE_RT* shape = CreateDefaultArrows(&i, &inset);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(inset, row.inset);
    ASSERT_EQ(shape->count, row.lines);
    for (int32_t l = 0; l < shape->count; ++l) {
      const tagFMEGAPLINE_RT& line = shape->lines[l];
      ASSERT_EQ(line.count, row.points);
      EXPECT_EQ(line.flags != 0, row.closed);
      // Straight points carry kind 1. Curved ones repeat 2, 3, 4 for the start and the two
      // controls of each cubic, and the last point of either carries 100.
      for (int32_t k = 0; k + 1 < line.count; ++k) EXPECT_EQ(line.kinds[k], row.curves ? 2 + k % 3 : 1);
      EXPECT_EQ(line.kinds[line.count - 1], 100);
    }
    Delete(shape);
  }
  int bar = 9;
  tagFMEGAPPLINE_RT* rotated = CreateDefaultArrows(&bar, nullptr);
  // (-0.5, -4) turned by 45 degrees: (x cos + y sin, y cos - x sin).
  const double r = std::sqrt(0.5);
  // With r about 0.7071 the point lands at (-3.182, -2.475).
  EXPECT_NEAR(rotated->lines[0].points[0].x, (-0.5 - 4) * r, 1e-6);
  EXPECT_NEAR(rotated->lines[0].points[0].y, (-4 + 0.5) * r, 1e-6);
  Delete(rotated);
  int ring = 13;
  tagFMEGAPPLINE_RT* circles = CreateDefaultArrows(&ring, nullptr);
  // The first circle starts 1.5 from the origin and the second reaches 3. Their control distances
  // keep the same share of the radius: 0.7853982 / 1.5 and 1.5707964 / 3 are both about 0.5236.
  EXPECT_FLOAT_EQ(circles->lines[0].points[0].y, -1.5f);
  EXPECT_FLOAT_EQ(circles->lines[0].points[1].x, 0.7853982f);
  EXPECT_FLOAT_EQ(circles->lines[1].points[1].x, 1.5707964f);
  EXPECT_FLOAT_EQ(circles->lines[1].points[2].x, 3.0f);
  EXPECT_FLOAT_EQ(circles->lines[1].points[2].y, -1.5707964f);
  Delete(circles);
}

}  // namespace

namespace {

// Copies the points of all lines into one list, so that they can still be compared after the shape
// is changed.
std::vector<tagFPOINT> PointsOf(const tagFMEGAPPLINE_RT* shape) {
  std::vector<tagFPOINT> points;
  for (int32_t i = 0; i < shape->count; ++i) {
    const tagFMEGAPLINE_RT& line = shape->lines[i];
    points.insert(points.end(), line.points, line.points + line.count);
  }
  return points;
}

TEST(ArrowShapes, AUserOutlineBecomesTenUnitsAroundTheOrigin) {
  // The box is 2000 by 500 around (2000, 2250). Its width becomes 10 units, so a unit is 200: the
  // first point goes to (-1000 / 200, -250 / 200), which is (-5, -1.25). The height keeps the
  // proportion and spans only 2.5.
  POINT points[] = {{1000, 2000}, {3000, 2000}, {2000, 2500}, {1000, 2000}};
  int32_t kinds[] = {kKindLine, kKindLine, kKindLine, kKindEnd};
  tagMEGAPLINE_RT line{points, kinds, 4, 1};
  const tagMEGAPPLINE_RT mppl{&line, 1};
  tagFMEGAPPLINE_RT* shape = CreateArrowFromMEGAPPLINE(&mppl);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->lines[0].flags, 1u);
  EXPECT_EQ(shape->lines[0].kinds[3], kKindEnd);
  const std::vector<tagFPOINT> got = PointsOf(shape);
  const tagFPOINT want[] = {{-5, -1.25f}, {5, -1.25f}, {0, 1.25f}, {-5, -1.25f}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(got[k].x, want[k].x) << k;
    EXPECT_FLOAT_EQ(got[k].y, want[k].y) << k;
  }
  Delete(shape);
  EXPECT_EQ(CreateArrowFromMEGAPPLINE(nullptr), nullptr);
}

TEST(ArrowShapes, ModifyMapsMirrorsAndCentresTheBox) {
  int index = 1;  // the triangle (0,0) (6,-3) (6,3)
  struct Case {
    const char* name;
    int operation;  // -1: map onto the rectangle
    std::vector<tagFPOINT> want;
  };
  // The triangle's box runs from (0, -3) to (6, 3). Onto the rectangle x becomes 10 + 2x and y
  // becomes 20 + (y + 3) * 20 / 6, so the tip lands at (10, 30). The flips take y to -y and x to 6
  // - x; horizontal centring subtracts 3 from x.
  const Case cases[] = {
      {"onto a rectangle", -1, {{10, 30}, {22, 20}, {22, 40}, {10, 30}}},
      {"flip vertically", kArrowFlipVertical, {{0, 0}, {6, 3}, {6, -3}, {0, 0}}},
      {"flip horizontally", kArrowFlipHorizontal, {{6, 0}, {0, -3}, {0, 3}, {6, 0}}},
      {"centred vertically (already)", kArrowCentreVertical, {{0, 0}, {6, -3}, {6, 3}, {0, 0}}},
      {"centred horizontally", kArrowCentreHorizontal, {{-3, 0}, {3, -3}, {3, 3}, {-3, 0}}},
      {"another operation changes nothing", 7, {{0, 0}, {6, -3}, {6, 3}, {0, 0}}},
  };
  for (const Case& c : cases) {
    tagFMEGAPPLINE_RT* shape = CreateDefaultArrows(&index, nullptr);
    if (c.operation < 0)
      ModifyArrow(shape, tagFRECT{10, 20, 22, 40});
    else
      ModifyArrow(shape, static_cast<ArrowOperation>(c.operation));
    const std::vector<tagFPOINT> got = PointsOf(shape);
    // Stops the test on a different count, since the loop indexes both lists.
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_FLOAT_EQ(got[k].x, c.want[k].x) << c.name << " " << k;
      EXPECT_FLOAT_EQ(got[k].y, c.want[k].y) << c.name << " " << k;
    }
    Delete(shape);
  }
  // Mirrors go about the box's centre, wherever the box lies.
  tagFMEGAPPLINE_RT* moved = CreateDefaultArrows(&index, nullptr);
  // The box now spans y from 20 to 40, so a flip takes y to 60 - y and swaps the two back corners.
  // A flip about the origin would give negative values instead.
  ModifyArrow(moved, tagFRECT{10, 20, 22, 40});
  ModifyArrow(moved, kArrowFlipVertical);
  EXPECT_FLOAT_EQ(moved->lines[0].points[1].y, 40);
  EXPECT_FLOAT_EQ(moved->lines[0].points[2].y, 20);
  Delete(moved);
  // Flipping twice gives the shape back.
  int cross = 11;
  tagFMEGAPPLINE_RT* shape = CreateDefaultArrows(&cross, nullptr);
  const std::vector<tagFPOINT> before = PointsOf(shape);
  ModifyArrow(shape, kArrowFlipHorizontal);
  ModifyArrow(shape, kArrowFlipHorizontal);
  const std::vector<tagFPOINT> after = PointsOf(shape);
  // A tolerance, because each flip may round in float. Only x is compared, the coordinate a
  // horizontal flip changes.
  for (size_t k = 0; k < before.size(); ++k) EXPECT_NEAR(after[k].x, before[k].x, 1e-5);
  Delete(shape);
}

}  // namespace

namespace {

TEST(ArrowShapes, PreviewsMapTenUnitsToHalfTheSmallerSide) {
  // The pack only points at the data, so both are declared outside the loop and outlive each
  // DrawArrow call.
  tagORVPENSTYLEDATA data;
  tagPenStylePack pen;
  pen.data = &data;
  for (const int mirror : {0, 1}) {
    // The triangle (0,0) (6,-3) (6,3) is closed: drawn with the selected brush.
    DibCanvas canvas(100, 60, 0xFFFFFF);
    // A new renderer for each direction, so its stroke count starts again from zero.
    RecordingRenderer renderer;
    int triangle = 1;
    tagFMEGAPPLINE_RT* shape = CreateDefaultArrows(&triangle, nullptr);
    const std::vector<tagFPOINT> before = PointsOf(shape);
    DrawArrow(canvas.dc(), RECT{0, 0, 100, 60}, shape, &pen, mirror, renderer);
    // A closed shape must not reach the pen stroker; the pixels below show that it was filled.
    EXPECT_EQ(renderer.strokes, 0);
    // m = 30: the tip at (30, 30), the back at x = 48 (or mirrored about x = 50: 70 and 52).
    const int inside = mirror ? 56 : 44;
    // Ten units map to 30 pixels, so x goes to 30 + 3x, or to 70 - 3x when mirrored. The triangle
    // covers 30 to 48 or 52 to 70 on row 30: pixel 44 lies only in the first, pixel 56 only in the
    // second.
    EXPECT_EQ(canvas.At(inside, 30), 0xFFFFFFu) << mirror;
    EXPECT_EQ(canvas.At(mirror ? 44 : 56, 30), 0u) << mirror;
    const std::vector<tagFPOINT> after = PointsOf(shape);
    EXPECT_FLOAT_EQ(after[1].x, before[1].x) << "the caller's shape is kept";
    Delete(shape);

    // The open chevron (4,-4) (0,0) (4,4) goes to the pen stroker, mapped.
    int chevron = 3;
    shape = CreateDefaultArrows(&chevron, nullptr);
    DrawArrow(canvas.dc(), RECT{0, 0, 100, 60}, shape, &pen, mirror, renderer);
    // Exactly one stroke, counting the triangle's draw on the same renderer, which added none.
    ASSERT_EQ(renderer.strokes, 1);
    ASSERT_EQ(renderer.stroked.size(), 3u);
    // The chevron's (4, -4) goes to x = 30 + 12 or 70 - 12, and to y = 30 - 12 both ways, since
    // mirroring changes only x.
    EXPECT_FLOAT_EQ(renderer.stroked[0].x, mirror ? 58 : 42);
    EXPECT_FLOAT_EQ(renderer.stroked[0].y, 18);
    EXPECT_FLOAT_EQ(renderer.stroked[1].x, mirror ? 70 : 30);
    EXPECT_FLOAT_EQ(renderer.stroked[1].y, 30);
    Delete(shape);
  }
}

}  // namespace
