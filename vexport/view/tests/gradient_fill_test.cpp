// SPDX-License-Identifier: GPL-3.0-or-later
// Gradient fills painted on a real memory device context: the colour lookup, the bands each kind
// paints where and in what colour, the band counts, and the same fill clipped by the device or by
// the renderer itself agreeing everywhere but along band edges.
#include "vexport/view/gradient_fill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/dib_canvas.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"

namespace {

using namespace vexport::view;
using vexport::CColor;

// kMain lies off the ramp from red to blue, so a plain fill in the main colour cannot be mistaken
// for a band.
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kMain = RGB(10, 200, 30);

GradientParams Fill(int32_t steps, int32_t angle = 0, GradientStops stops = {{kRed, 0}, {kBlue, 100}}) {
  GradientParams fill;
  fill.steps = steps;
  fill.angle = angle;
  fill.main = kMain;
  fill.stops = std::move(stops);
  return fill;
}

// The path is closed by repeating the first corner, which is why the fills are handed a count of 5
// for a four-cornered box.
std::vector<POINT> Outline(RECT box) {
  return {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}, {box.left, box.top}};
}

// Gives the distinct colours in the top left width by height pixels. Black stands for canvas
// nobody painted and is taken out, so a fill whose stops include black would lose a band from the
// count; the fills measured with this use stops without black.
std::set<COLORREF> Colours(const DibCanvas& canvas, int width, int height) {
  std::set<COLORREF> colours;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) colours.insert(canvas.At(x, y));
  colours.erase(0);
  return colours;
}

TEST(GradientFill, ColoursAtPositionsInterpolateBetweenStops) {
  const GradientStops stops{{RGB(0, 0, 0), 0}, {RGB(200, 100, 50), 50}, {RGB(255, 255, 255), 100}};
  // Between stops each channel moves linearly and the fraction is dropped. 75 is halfway from 50
  // to 100, so red is 200 + 55 / 2 = 227.5, giving 227; 10 is a fifth of the way to 50, giving 200
  // / 5 = 40. Reversing looks up 100 minus the position, so 25 reversed equals 75. Positions
  // outside 0 to 100 take the nearest end's colour.
  struct Case {
    float percent;
    bool reverse;
    COLORREF colour;
  } const cases[] = {
      {-5, false, RGB(0, 0, 0)},         {0, false, RGB(0, 0, 0)},          {50, false, RGB(200, 100, 50)},
      {25, false, RGB(100, 50, 25)},     {75, false, RGB(227, 177, 152)},   {100, false, RGB(255, 255, 255)},
      {130, false, RGB(255, 255, 255)},  {25, true, RGB(227, 177, 152)},    {100, true, RGB(0, 0, 0)},
      {10, false, RGB(40, 20, 10)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetGradientColor(stops, c.percent, c.reverse), c.colour) << c.percent << " " << c.reverse;
  // A last stop below 100: positions past it take its colour.
  EXPECT_EQ(GetGradientColor({{kRed, 0}, {kBlue, 80}}, 90, false), kBlue);
}

TEST(GradientFill, StyleStopsResolveToTheirColours) {
  CFillStyle style;
  style.SetType(CFillStyle::kLinear);
  style.SetParamB(7);
  style.SetParamA(45);
  const CColor main(kMain);
  style.SetColor(&main);
  // The stops are added from the far end first, yet are expected back in order of position: the
  // colour lookup walks between neighbouring stops.
  style.AddColorStop(CColor(kBlue), 100, 1);
  style.AddColorStop(CColor(kRed), 0, 1);
  const GradientParams fill = GradientFromStyle(style, 1);
  EXPECT_EQ(fill.steps, 7);
  EXPECT_EQ(fill.angle, 45);
  EXPECT_EQ(fill.main, kMain);
  ASSERT_EQ(fill.stops.size(), 2u);
  EXPECT_EQ(fill.stops[0].colour, kRed);
  EXPECT_EQ(fill.stops[1].colour, kBlue);
  EXPECT_EQ(fill.stops[1].position, 100u);
}

TEST(GradientFill, LinearBandsRunAcrossTheBoxByAngle) {
  // Right and bottom are painted too: 10 to 109 is 100 pixels, so ten steps give bands of exactly
  // 10 and no remainder to place.
  const RECT box{10, 10, 109, 59};  // 100 by 50 pixels
  struct Case {
    int32_t steps, angle;
    bool reverse;
  } const cases[] = {{10, 0, false}, {10, 180, true}, {1, 0, false}, {1, 180, true}};
  for (const Case& c : cases) {
    DibCanvas canvas(130, 80);
    const GradientParams fill = Fill(c.steps, c.angle);
    const std::vector<POINT> outline = Outline(box);
    LinearFill(canvas.dc(), outline.data(), 5, box, fill, false);
    const int width = 100 / c.steps;
    for (int i = 0; i < c.steps; ++i) {
      // With ten steps band i takes the colour at i * 100 / 9, so the first and last bands show
      // the end stops. The max keeps a single step from dividing by zero.
      COLORREF expected = GetGradientColor(fill.stops, i * 100.0f / std::max(c.steps - 1, 1), c.reverse);
      // The last band takes the final stop itself. This matters with one step, where the lookup at
      // 0 would give red for angle 0 but the whole box is painted blue.
      if (i == c.steps - 1) expected = c.reverse ? kRed : kBlue;
      for (int x = 10 + i * width; x < 10 + (i + 1) * width; ++x)
        for (int y : {10, 35, 59}) ASSERT_EQ(canvas.At(x, y), expected) << c.steps << " " << c.angle << " " << x;
    }
    // The count catches stray colours anywhere on the canvas, which the three sampled rows would
    // miss.
    EXPECT_EQ(Colours(canvas, 130, 80).size(), static_cast<size_t>(c.steps)) << c.angle;
  }
}

TEST(GradientFill, RadialRingsAreAThirdOfTheRadius) {
  // 100 by 100 with the centre in the middle: R = sqrt(50^2 + 50^2) + 5, 75 / 3 = 25 rings.
  DibCanvas canvas(200, 200);
  const RECT box{50, 50, 150, 150};
  const std::vector<POINT> outline = Outline(box);
  // 200 steps are asked for, far more than fit: the radius limits the count to 25.
  const GradientParams fill = Fill(200);
  RadialFill(canvas.dc(), outline.data(), 5, box, fill, false);
  std::set<COLORREF> rings;
  // The positions divide by the ring count, not by one less, so they run 0, 4, 8 up to 96 and the
  // last ring stops short of the final stop.
  for (int i = 0; i < 25; ++i) rings.insert(GetGradientColor(fill.stops, i * 100.0f / 25, false));
  std::set<COLORREF> painted = Colours(canvas, 200, 200);
  painted.erase(kBlue);  // the innermost disc's last stop, a pixel or none
  EXPECT_EQ(painted, rings);
  // x = 174 is 24 pixels beyond the box's right edge. With the last argument false the renderer
  // leaves clipping to the device context, and none is set here, so the whole outer ring shows.
  EXPECT_EQ(canvas.At(100 + 74, 100), GetGradientColor(fill.stops, 0, false));  // the outermost ring
  EXPECT_EQ(canvas.At(101, 100), GetGradientColor(fill.stops, 96, false));
}

TEST(GradientFill, ConicSectorsMeetTheLastStopAlongTheNegatedAngle) {
  // Three steps: four quarters at 50 percent, the first stop, 50 percent and the last stop.
  const RECT box{20, 20, 120, 120};
  const COLORREF half = GetGradientColor(Fill(3).stops, 50, false);
  struct Case {
    // Screen y grows downwards, so an angle of 90 puts the last stop above the centre, at (70,
    // 40), and 270 puts it below.
    int32_t angle;
    POINT last, first;
  } const cases[] = {{0, {100, 70}, {40, 70}}, {90, {70, 40}, {70, 100}}, {270, {70, 100}, {70, 40}}};
  for (const Case& c : cases) {
    DibCanvas canvas(140, 140);
    const std::vector<POINT> outline = Outline(box);
    ConicFill(canvas.dc(), outline.data(), 5, box, Fill(3, c.angle), false);
    EXPECT_EQ(canvas.At(c.last.x, c.last.y), kBlue) << c.angle;
    EXPECT_EQ(canvas.At(c.first.x, c.first.y), kRed) << c.angle;
    // Swapping x and y mirrors the point in the diagonal through (70, 70); for a point straight
    // beside or above the centre that is the same as a quarter turn. For angle 0, (100, 70)
    // becomes (70, 100).
    const POINT side{c.last.y, c.last.x};  // a quarter turn round the centre (70, 70)
    EXPECT_EQ(canvas.At(side.x, side.y), half) << c.angle;
    EXPECT_EQ(Colours(canvas, 140, 140).size(), 3u) << c.angle;
  }
}

TEST(GradientFill, SquareCrossAndContourRunFromTheOutlineToTheCentre) {
  const RECT box{20, 20, 120, 100};
  const std::vector<POINT> outline = Outline(box);
  using Renderer = std::function<void(HDC, GradientParams*)>;
  struct Case {
    std::string kind;
    Renderer paint;
    // The cross is sampled in the corner, the square and the contour halfway down the left side,
    // each one pixel inside the box.
    POINT edge;  // a point in the outermost band
  } const cases[] = {
      {"square", [&](HDC dc, GradientParams* f) { SquareFill(dc, outline.data(), 5, box, *f, false); }, {21, 60}},
      {"cross", [&](HDC dc, GradientParams* f) { CrossFill(dc, outline.data(), 5, box, *f, false); }, {21, 21}},
      {"contour", [&](HDC dc, GradientParams* f) { ContourFill(dc, outline.data(), 5, box, f, false, true); }, {21, 60}},
  };
  for (const Case& c : cases) {
    DibCanvas canvas(140, 120);
    // Made anew for each kind because ContourFill takes the parameters by pointer and may change
    // them.
    GradientParams fill = Fill(8);
    c.paint(canvas.dc(), &fill);
    EXPECT_EQ(canvas.At(70, 60), kBlue) << c.kind;
    EXPECT_EQ(canvas.At(c.edge.x, c.edge.y), kRed) << c.kind;
    EXPECT_EQ(canvas.At(10, 10), 0u) << c.kind;  // nothing outside the box
    EXPECT_EQ(Colours(canvas, 140, 120).size(), 8u) << c.kind;  // seven bands and the centre
  }
}

TEST(GradientFill, SmallBoxesAreFilledPlainAndContourOffIsASquareFill) {
  // Three units across leaves no room for eight bands, so the main colour is expected instead of
  // any stop.
  const RECT narrow{10, 10, 13, 40};
  const std::vector<POINT> outline = Outline(narrow);
  for (bool cross : {false, true}) {
    DibCanvas canvas(50, 50);
    (cross ? CrossFill : SquareFill)(canvas.dc(), outline.data(), 5, narrow, Fill(8), false);
    EXPECT_EQ(Colours(canvas, 50, 50), std::set<COLORREF>{kMain}) << cross;
    EXPECT_EQ(canvas.At(11, 20), kMain) << cross;
  }

  const RECT box{10, 10, 90, 70};
  const std::vector<POINT> square = Outline(box);
  DibCanvas expected(100, 80), contour(100, 80);
  SquareFill(expected.dc(), square.data(), 5, box, Fill(6, 0), false);
  // The angle of 30 must have no effect: with its last argument false ContourFill sets the
  // caller's angle to 0 and paints what SquareFill paints at angle 0.
  GradientParams fill = Fill(6, 30);
  ContourFill(contour.dc(), square.data(), 5, box, &fill, false, false);
  EXPECT_EQ(fill.angle, 0);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(contour.At(x, y), expected.At(x, y)) << x << " " << y;
}

// Any colour of the device-clipped picture in the 5 by 5 pixels round (x, y) but its own: the
// pixel lies on a band's or the outline's edge.
bool OnAnEdge(const DibCanvas& canvas, int x, int y, int width, int height) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      // Beside the canvas border the clamp repeats the border pixels instead of reading outside
      // the image.
      const int u = std::clamp(x + dx, 0, width - 1), v = std::clamp(y + dy, 0, height - 1);
      if (canvas.At(u, v) != canvas.At(x, y)) return true;
    }
  return false;
}

TEST(GradientFill, SelfClippedBandsAgreeWithDeviceClippedOnesBetweenBandEdges) {
  constexpr int kWidth = 200, kHeight = 160, kSteps = 12;
  // A concave outline: an arrow head pointing right.
  const std::vector<POINT> outline{{20, 20}, {180, 80}, {20, 140}, {70, 80}, {20, 20}};
  const RECT box{20, 20, 180, 140};
  using Renderer = void (*)(HDC, const POINT*, int32_t, RECT, const GradientParams&, bool);
  // Adapts ContourFill to the shared signature. The copy keeps a changed angle from leaking into
  // the caller's parameters, and the lambda captures nothing so that it converts to a plain
  // function pointer.
  auto contour = [](HDC dc, const POINT* p, int32_t n, RECT b, const GradientParams& f, bool self) {
    GradientParams copy = f;
    ContourFill(dc, p, n, b, &copy, self, true);
  };
  const std::pair<const char*, Renderer> kinds[] = {{"linear", LinearFill}, {"radial", RadialFill},
                                                    {"conic", ConicFill},   {"cross", CrossFill},
                                                    {"square", SquareFill}, {"contour", contour}};
  // The ramp starts at 20 rather than 0 so that a painted pixel is never black, and being grey it
  // lets one channel stand for the colour.
  const GradientStops greys{{RGB(20, 20, 20), 0}, {RGB(236, 236, 236), 100}};
  for (const auto& [kind, render] : kinds) {
    for (int32_t angle : {0, 30, 120}) {
      const GradientParams fill = Fill(kSteps, angle, greys);
      DibCanvas device(kWidth, kHeight), self(kWidth, kHeight);
      // Between BeginPath and EndPath the polygon is recorded, not drawn. The path must become the
      // clip region before the fill is rendered, since clipping affects later drawing only.
      BeginPath(device.dc());
      Polygon(device.dc(), outline.data(), static_cast<int>(outline.size()));
      EndPath(device.dc());
      SelectClipPath(device.dc(), RGN_COPY);
      render(device.dc(), outline.data(), 5, box, fill, false);
      render(self.dc(), outline.data(), 5, box, fill, true);
      int painted = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const COLORREF a = device.At(x, y), b = self.At(x, y);
          // Counted before edge pixels are skipped, so the total covers the whole painted area.
          painted += b != 0;
          if (OnAnEdge(device, x, y, kWidth, kHeight)) continue;
          // Away from edges the colours are the same band's, or (the innermost band, and the
          // cross's lookups) the next band's.
          ASSERT_EQ(a == 0, b == 0) << kind << " " << angle << " at " << x << "," << y;
          // Twelve greys from 20 to 236 lie 216 / 11, about 19.6, apart, so the limit of 20 admits
          // a neighbouring band but not one two bands away.
          ASSERT_LE(std::abs(static_cast<int>(GetRValue(a)) - GetRValue(b)), 216 / (kSteps - 1) + 1)
              << kind << " " << angle << " at " << x << "," << y << " " << std::hex << a << " " << b;
        }
      // The arrow head covers about 9600 - 3000 = 6600 pixels, so this rules out agreement between
      // two nearly empty pictures.
      EXPECT_GT(painted, 5000) << kind << " " << angle;
    }
  }
}

}  // namespace
