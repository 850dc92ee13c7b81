// SPDX-License-Identifier: GPL-3.0-or-later
// The blend helpers: a polyline hit on a view, the stops of an intermediate gradient, a step
// placed along the path, the centre test of a contour fill and the hit test of a blend's steps.
#include "vexport/objects/blend_geometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "vexport/view/mapper.h"

namespace {

using namespace vexport;
using namespace vexport::objects;

// A screen mapper of 1000 document units a pixel: 3 pixels are 3000 units.
struct Screen {
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper = new view::CScrMapper;
  Screen() {
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, 1000, 800};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
  }
  ~Screen() { mapper->Release(); }
};

CFillStyle Ramp(std::vector<std::pair<COLORREF, uint32_t>> stops, int32_t type = CFillStyle::kLinear) {
  CFillStyle fill;
  fill.SetType(type);
  for (const auto& [rgb, position] : stops) fill.AddColorStop(CColor(rgb), position, 0);
  return fill;
}

std::vector<POINT> Square(LONG left, LONG top, LONG side) {
  return {{left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}, {left, top}};
}

TEST(BlendGeometry, APolylineIsHitWithinThreePixelsOfItsViewOnly) {
  Screen screen;
  const int32_t three = screen.mapper->absVWtoDBx(3);
  ASSERT_GT(three, 1000);
  const POINT line[] = {{0, 0}, {100000, 0}};
  const struct {
    POINT p;
    int32_t pen;
    bool mapper;
    int32_t hit;
  } cases[] = {
      {{50000, three - 100}, 0, true, 1},  {{50000, three + 100}, 0, true, 0},
      {{50000, three + 100}, 400, true, 1}, {{50000, 100}, 400, true, 1},
      {{50000, 100}, 400, false, 0},        {{50000, 0}, 0, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(geoHitPolyline2(line, 2, c.p, c.pen, c.mapper ? screen.mapper : nullptr), c.hit)
        << c.p.y << " " << c.pen << " " << c.mapper;
  }
}

TEST(BlendGeometry, TheStopsOfAStepMixBothEndsWhereEitherHasAStop) {
  const CFillStyle a = Ramp({{RGB(0, 0, 0), 0}, {RGB(255, 255, 255), 100}});
  const CFillStyle b = Ramp({{RGB(255, 0, 0), 0}, {RGB(0, 0, 255), 50}, {RGB(0, 255, 0), 100}});
  CFillStyle t = Ramp({{0, 0}, {0, 50}, {0, 100}});
  geoBlendColorStops(a, b, &t, 0.25);
  // A's grey at 50 is 127; a quarter of the way to B, each channel rounded.
  const std::vector<std::pair<COLORREF, uint32_t>> expected{
      {RGB(64, 0, 0), 0}, {RGB(95, 95, 159), 50}, {RGB(191, 255, 191), 100}};
  ASSERT_EQ(t.GetColorStopCount(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(t.GetColorStops()[i].color.GetRGB(1), expected[i].first) << i;
    EXPECT_EQ(t.GetColorStops()[i].position, expected[i].second) << i;
  }
}

TEST(BlendGeometry, AStepIsMovedAlongThePathAndTurnedAboutItsCentre) {
  const POINT path[] = {{0, 0}, {1000, 0}, {1000, 1000}};
  const POINT still[] = {{500, 500}};
  const struct {
    const POINT* path;
    int32_t count;
    double along;
    double angle;
    std::vector<POINT> placed;
  } cases[] = {
      // Three quarters of 2000 units: half way down the second segment.
      {path, 3, 0.75, 0, {{990, 490}, {1010, 490}, {1010, 510}, {990, 510}}},
      // Turned a quarter anticlockwise on the page: the top-left corner goes to the bottom left.
      {path, 3, 0.75, 90, {{990, 510}, {990, 490}, {1010, 490}, {1010, 510}}},
      {path, 3, 0.25, 0, {{490, -10}, {510, -10}, {510, 10}, {490, 10}}},
      {path, 3, 1.0, 0, {{990, 990}, {1010, 990}, {1010, 1010}, {990, 1010}}},
      // A path without length turns the set where it is.
      {still, 1, 0.5, 90, {{-10, 10}, {-10, -10}, {10, -10}, {10, 10}}},
  };
  for (const auto& c : cases) {
    std::vector<POINT> set{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    geoPlaceAlongPath(c.path, c.count, c.along, c.angle, set.data(), 4);
    for (size_t i = 0; i < set.size(); ++i) {
      EXPECT_EQ(set[i].x, c.placed[i].x) << c.along << " " << c.angle << " " << i;
      EXPECT_EQ(set[i].y, c.placed[i].y) << c.along << " " << c.angle << " " << i;
    }
  }
}

TEST(BlendGeometry, AContourFillRadiatesFromACentreThatSeesEveryCorner) {
  const std::vector<POINT> square = Square(0, 0, 100);
  // A C open to the right; its centroid lies in the opening.
  const std::vector<POINT> c_shape{{0, 0},   {100, 0},  {100, 20}, {20, 20}, {20, 80},
                                   {100, 80}, {100, 100}, {0, 100}, {0, 0}};
  // A square notched from the left: seen from right of the notch, its corners turn one way only
  // when walked backwards.
  const std::vector<POINT> notched{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 60}, {80, 50}, {0, 40}, {0, 0}};
  const struct {
    const std::vector<POINT>* polygon;
    int32_t centre_x;
    int32_t usable;
    int32_t angle_after;
  } cases[] = {
      {&square, 50, 1, 30},  // the middle sees the corners in turn
      {&square, 150, 0, 0},  // a centre outside: no radial fill and no angle
      {&c_shape, 50, 0, 0},  // the centroid in the opening is outside
      {&c_shape, 5, 0, 30},  // inside the back of the C, the arms hide each other's corners
      {&notched, 100, 1, 30},
  };
  for (const auto& c : cases) {
    CFillStyle fill;
    fill.SetType(CFillStyle::kContour);
    fill.SetParamA(30);
    fill.SetParamC(50);
    static_cast<CStyleWords&>(fill).SetParamA(c.centre_x);
    EXPECT_EQ(geoCheckRadialCentre(c.polygon->data(), static_cast<int32_t>(c.polygon->size()), &fill), c.usable)
        << c.centre_x;
    int32_t type, x, y, angle, steps;
    fill.GetParams(&type, &x, &y, &angle, &steps);
    EXPECT_EQ(angle, c.angle_after) << c.centre_x;
  }
}

// One step half way from a square at the origin to one 1000 units on, along a straight path
// through both centres: the step is the square from 500 to 600.
struct Blend {
  std::vector<POINT> a = Square(0, 0, 100), b = Square(1000, 0, 100);
  POINT path[2] = {{50, 50}, {1050, 50}};
  CFillStyle fill_a, fill_b;
  CPenStyle pen_a, pen_b;
  int32_t Hit(POINT p, int32_t steps, const view::CMapper* mapper) {
    const std::vector<Subpath> ends_a{{a.data(), 5}}, ends_b{{b.data(), 5}};
    return geoBlendHitTest(p, ends_a, ends_b, steps, 0, &fill_a, &fill_b, pen_a, pen_b, mapper, path, 2);
  }
};

TEST(BlendGeometry, AFilledBlendIsHitInsideItsStepsOnly) {
  Blend blend;
  blend.fill_a.SetType(CFillStyle::kSolid);
  blend.fill_b.SetType(CFillStyle::kSolid);
  const struct {
    POINT p;
    int32_t steps;
    int32_t hit;
  } cases[] = {{{550, 50}, 1, 1}, {{50, 50}, 1, 0}, {{1050, 50}, 1, 0}, {{700, 50}, 1, 0},
               {{383, 50}, 2, 1}, {{550, 50}, 2, 0}, {{550, 50}, 0, 0}, {{550, 50}, -1, -1}};
  for (const auto& c : cases) EXPECT_EQ(blend.Hit(c.p, c.steps, nullptr), c.hit) << c.p.x << " " << c.steps;
}

TEST(BlendGeometry, AnUnfilledBlendIsHitOnItsStepsOutlinesOnAView) {
  Screen screen;
  Blend blend;
  blend.pen_a.SetKind(CPenStyle::kSolid);
  blend.a = Square(0, 0, 100000);
  blend.b = Square(1000000, 0, 100000);
  blend.path[0] = {50000, 50000};
  blend.path[1] = {1050000, 50000};
  EXPECT_EQ(blend.Hit({500000, 50000}, 1, screen.mapper), 1) << "the left edge of the step";
  EXPECT_EQ(blend.Hit({550000, 50000}, 1, screen.mapper), 0) << "inside, with no fill";
  EXPECT_EQ(blend.Hit({500000, 50000}, 1, nullptr), 0) << "no view, no tolerance";
}

TEST(BlendGeometry, ASolidEndAgainstAGradientOneBecomesARampOfItsColour) {
  Blend blend;
  blend.fill_a = Ramp({}, CFillStyle::kSolid);
  const CColor red(RGB(255, 0, 0));
  blend.fill_a.SetColor(&red);
  blend.fill_b = Ramp({{RGB(0, 0, 0), 0}, {RGB(0, 0, 255), 100}});
  EXPECT_EQ(blend.Hit({550, 50}, 1, nullptr), 1);
  ASSERT_EQ(blend.fill_a.GetColorStopCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(blend.fill_a.GetColorStops()[i].color.GetRGB(1), RGB(255, 0, 0));
    EXPECT_EQ(blend.fill_a.GetColorStops()[i].position, i * 100);
  }
  EXPECT_EQ(blend.fill_b.GetColorStopCount(), 2u);
}

}  // namespace
