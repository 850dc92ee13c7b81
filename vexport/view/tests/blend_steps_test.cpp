// SPDX-License-Identifier: GPL-3.0-or-later
// The intermediate shapes of a blend at chosen steps: outlines matched in winding, start and point
// count and moved point by point; placed along a spine with a corner and turned; a gradient's
// angle taken the short way round; a missing pen growing into the other end's; solid ends in the
// ramp's colours; the black mask; and the steps drawn between two squares on a real bitmap.
#include "vexport/view/blend_steps.h"

#include <gtest/gtest.h>

#include <vector>

#include "vexport/model/color.h"
#include "vexport/view/shape_renderer.h"
#include "vexport/view/tests/page_fixture.h"

namespace {

using namespace vexport;
using namespace vexport::view;

std::vector<POINT> Square(LONG cx, LONG cy, LONG half) {
  return {{cx + half, cy - half}, {cx - half, cy - half}, {cx - half, cy + half}, {cx + half, cy + half},
          {cx + half, cy - half}};
}

// A blend of two outlines with the given styles (no pen, no fill unless set).
struct Ends {
  std::vector<POINT> a, b;
  CFillStyle fill_a, fill_b;
  CPenStyle pen_a, pen_b;
  CMultiColorData ramp;
  std::vector<POINT> path;
  std::vector<BlendStep> Steps(int32_t steps, double rotation = 0, int32_t mask = 0) const {
    const BlendEnd end_a{{{a.data(), static_cast<int32_t>(a.size())}}, &fill_a, &pen_a,
                         {a[0], a[1], a[a.size() - 2], a.back()}};
    const BlendEnd end_b{{{b.data(), static_cast<int32_t>(b.size())}}, &fill_b, &pen_b,
                         {b[0], b[1], b[b.size() - 2], b.back()}};
    const BlendSetting setting{steps, rotation, &ramp, path.data(), static_cast<int32_t>(path.size()), mask};
    return BlendSteps(end_a, end_b, setting);
  }
};

void ExpectPoints(const std::vector<POINT>& got, const std::vector<POINT>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].x, want[i].x) << i;
    EXPECT_EQ(got[i].y, want[i].y) << i;
  }
}

TEST(BlendStepsTest, ATriangleIsResampledToTheSquaresPointsAndMetHalfway) {
  Ends ends;
  ends.a = {{50, 0}, {0, 100}, {100, 100}, {50, 0}};
  // Wound the other way and started at a lower corner: turned and restarted at its top right.
  ends.b = {{200, 100}, {200, 0}, {300, 0}, {300, 100}, {200, 100}};
  const std::vector<BlendStep> steps = ends.Steps(1, 90);
  ASSERT_EQ(steps.size(), 1u);
  // The triangle gains (25, 50) on its first side; t = 1/2, halves rounded up by truncation.
  ExpectPoints(steps[0].points, {{175, 0}, {113, 26}, {100, 100}, {200, 100}, {175, 0}});
  EXPECT_TRUE(ends.Steps(0).empty());
}

TEST(BlendStepsTest, StepsFollowASpineWithACornerAndTurnByThirdsOfTheRotation) {
  Ends ends;
  ends.a = Square(100, 100, 40);
  ends.b = Square(500, 500, 40);
  ends.path = {{100, 100}, {500, 100}, {500, 500}};
  const std::vector<BlendStep> steps = ends.Steps(3, 90);
  ASSERT_EQ(steps.size(), 3u);
  // t = 1/4, 1/2, 3/4 of the 800-unit spine, turned by 0, 30 and 60 degrees, products truncated.
  ExpectPoints(steps[0].points, {{340, 60}, {260, 60}, {260, 140}, {340, 140}, {340, 60}});
  ExpectPoints(steps[1].points, {{515, 47}, {447, 85}, {485, 153}, {553, 115}, {515, 47}});
  ExpectPoints(steps[2].points, {{486, 246}, {446, 314}, {514, 354}, {554, 286}, {486, 246}});
}

TEST(BlendStepsTest, AGradientAngleTakesTheShortWayAndItsParametersMove) {
  Ends ends;
  ends.a = Square(0, 0, 10);
  ends.b = Square(100, 0, 10);
  for (CFillStyle* fill : {&ends.fill_a, &ends.fill_b}) {
    fill->SetType(CFillStyle::kLinear);
    fill->AddColorStop(CColor(RGB(0, 0, 0)), 0, 0);
    fill->AddColorStop(CColor(RGB(200, 100, 0)), 100, 0);
  }
  ends.fill_a.SetParamA(350);
  ends.fill_b.SetParamA(10);
  ends.fill_a.SetParamB(10);
  ends.fill_b.SetParamB(30);
  ends.fill_b.AddColorStop(CColor(RGB(0, 0, 200)), 50, 0);
  const std::vector<BlendStep> steps = ends.Steps(3);
  const int32_t angles[] = {355, 0, 5}, bands[] = {15, 20, 25};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(steps[i].fill.CStyleWords::GetParamB(), angles[i]) << i;
    EXPECT_EQ(steps[i].fill.GetParamB(), bands[i]) << i;
  }
  // Halfway, the stop at 50 mixes A's (100, 50, 0) with B's own (0, 0, 200).
  ASSERT_EQ(steps[1].fill.GetColorStopCount(), 3u);
  EXPECT_EQ(steps[1].fill.GetColorStops()[1].color.GetRGB(1), RGB(50, 25, 100));
}

TEST(BlendStepsTest, AMissingPenGrowsIntoTheOtherEndsPen) {
  Ends ends;
  ends.a = Square(0, 0, 10);
  ends.b = Square(100, 0, 10);
  ends.pen_b.SetKind(CPenStyle::kSolid);
  ends.pen_b.SetParamA(8);
  ends.pen_b.SetColor(CColor(RGB(0, 0, 255)));
  const std::vector<BlendStep> steps = ends.Steps(3);
  const int32_t widths[] = {2, 4, 6};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(steps[i].pen.GetType(), CPenStyle::kSolid) << i;
    EXPECT_EQ(steps[i].pen.GetParamA(), widths[i]) << i;
    EXPECT_EQ(steps[i].pen.GetColor().GetRGB(1), RGB(0, 0, 255)) << i;
  }
  EXPECT_EQ(steps[1].ends[0].x, 60) << "the line-end points move too";
  ends.pen_b.SetKind(CPenStyle::kNoLine);
  EXPECT_EQ(ends.Steps(1)[0].pen.GetType(), CPenStyle::kNoLine);
}

TEST(BlendStepsTest, SolidEndsTakeTheRampsColoursAndAMaskIsBlack) {
  Ends ends;
  ends.a = Square(0, 0, 10);
  ends.b = Square(100, 0, 10);
  ends.fill_a.SetType(CFillStyle::kSolid);
  ends.fill_b.SetType(CFillStyle::kSolid);
  ends.pen_a.SetKind(CPenStyle::kSolid);
  ends.pen_a.SetColor(CColor(RGB(0, 200, 0)));
  ends.ramp.AddStop(CColor(RGB(255, 0, 0)), 0);
  ends.ramp.AddStop(CColor(RGB(0, 255, 0)), 50);
  ends.ramp.AddStop(CColor(RGB(0, 0, 255)), 100);
  EXPECT_EQ(ends.Steps(1)[0].fill.GetColor().GetRGB(1), RGB(0, 255, 0));
  const BlendStep mask = ends.Steps(1, 0, 1)[0];
  EXPECT_EQ(mask.fill.GetColor().GetRGB(1), RGB(0, 0, 0));
  EXPECT_EQ(mask.pen.GetColor().GetRGB(1), RGB(0, 0, 0));
  EXPECT_EQ(mask.points[0].x, 60) << "the outline still moves";
}

TEST(BlendStepsTest, TheStepsAreDrawnBetweenTheEnds) {
  test::Canvas canvas(60, 20);
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, canvas.bitmap);
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  auto* mapper = new CScrMapper;
  sheet.page = {0, 0, 60000, 20000};
  const RECT client{0, 0, 60, 20};
  mapper->OInit(&sheet, &unit, &client);
  Ends ends;
  ends.a = Square(5, 10, 4);
  ends.b = Square(55, 10, 4);
  ends.fill_a.SetType(CFillStyle::kSolid);
  ends.fill_b.SetType(CFillStyle::kSolid);
  ends.ramp.AddStop(CColor(RGB(255, 0, 0)), 0);
  ends.ramp.AddStop(CColor(RGB(0, 0, 255)), 100);
  const BlendEnd a{{{ends.a.data(), 5}}, &ends.fill_a, &ends.pen_a, {}};
  const BlendEnd b{{{ends.b.data(), 5}}, &ends.fill_b, &ends.pen_b, {}};
  const BlendSetting setting{4, 0, &ends.ramp, nullptr, 0, 0};
  const ShapeContext context;
  const RECT update{0, 0, 60000, 20000};
  DrawBlendSteps(dc, a, b, setting, mapper, &context, &update);
  // Steps at 15, 25, 35 and 45 from red to blue; nothing where the ends themselves lie.
  EXPECT_EQ(canvas.At(15, 10), RGB(204, 0, 51));
  EXPECT_EQ(canvas.At(35, 10), RGB(102, 0, 153));
  EXPECT_EQ(canvas.At(20, 10), RGB(255, 255, 255)) << "a gap between two steps";
  EXPECT_EQ(canvas.At(5, 10), RGB(255, 255, 255));
  mapper->Release();
  SelectObject(dc, previous);
  DeleteDC(dc);
}

}  // namespace
