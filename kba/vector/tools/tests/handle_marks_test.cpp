// SPDX-License-Identifier: GPL-3.0-or-later
// The tools' marks drawn in R2_NOTXORPEN on a black surface: once they change exactly their own
// pixels, twice they leave the surface as it was; and the hit tests of the handles and arrows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/dib_canvas.h"
#include "kba/vector/tools/base_tool.h"
#include "kba/vector/tools/handle_marks.h"
#include "platform/gdi/objects.h"

namespace kelvo::test {
namespace {

constexpr int kSize = 120;

// Lit means not black. That suffices because the canvases start black, so a nonzero pixel must
// have been changed by drawing.
std::vector<POINT> Lit(const DibCanvas& canvas) {
  std::vector<POINT> lit;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (canvas.At(x, y)) lit.push_back({x, y});
  return lit;
}

struct Mark {
  std::string name;
  std::function<void(HDC)> draw;
  size_t pixels;  // lit by one drawing; 0: only more than none
};

// R2_NOTXORPEN stores NOT (pen XOR surface). A black pen on black gives NOT 0, which is white; the
// same pen again gives NOT white, which is black. A pixel that one call touched twice would cancel
// itself and be missing from the count.
TEST(HandleMarks, DrawnTwiceInExclusiveOrTheyLeaveNoTrace) {
  HPEN line_pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  const RECT bounds{30, 30, 90, 80};
  // The exact counts follow from the squares' sides: a hollow 7 has 49 - 25 = 24 pixels, a hollow
  // 5 has 25 - 9 = 16. The eight resize handles are filled 7 by 7 squares that do not overlap,
  // hence 8 * 49.
  const std::vector<Mark> marks = {
      {"hollow square 7", [](HDC dc) { DrawHandleMark(dc, {50, 50}, 1); }, 24},
      {"hollow square 5", [](HDC dc) { DrawHandleMark(dc, {50, 50}, 2); }, 16},
      {"filled square 7", [](HDC dc) { DrawHandleMark(dc, {50, 50}, 3); }, 49},
      {"filled square 5", [](HDC dc) { DrawHandleMark(dc, {50, 50}, 4); }, 25},
      {"hollow circle", [](HDC dc) { DrawHandleMark(dc, {50, 50}, 5); }, 0},
      {"filled circle", [](HDC dc) { DrawHandleMark(dc, {50, 50}, 6); }, 0},
      {"orange square", [](HDC dc) { DrawHandleMark(dc, {50, 50}, 7); }, 24},
      {"orange filled square", [](HDC dc) { DrawHandleMark(dc, {50, 50}, 8); }, 49},
      {"hollow arrowhead", [](HDC dc) { DrawArrowHead(dc, {10, 50}, {60, 50}, 1); }, 0},
      {"filled arrowhead", [](HDC dc) { DrawArrowHead(dc, {60, 10}, {60, 60}, 2); }, 0},
      {"control line", [&](HDC dc) { DrawControlLine(dc, {40, 40}, {80, 70}, line_pen, true, false); }, 0},
      {"mirrored control line", [&](HDC dc) { DrawMirroredControlLine(dc, {60, 60}, {80, 70}, line_pen, true); }, 0},
      {"Bezier", [](HDC dc) { DrawBezierCurve(dc, {10, 100}, {30, 10}, {80, 10}, {110, 100}); }, 0},
      {"Bezier of floats", [](HDC dc) { DrawBezierCurveF(dc, {10.4f, 100}, {30, 10}, {80, 10}, {110.6f, 100}); }, 0},
      {"resize handles", [&](HDC dc) { DrawResizeHandles(dc, bounds); }, 8 * 49},
      {"rotate and skew arrows", [&](HDC dc) { DrawTransformMarks(dc, bounds, {60, 55}); }, 0},
      {"centre mark", [](HDC dc) { DrawCenterMark(dc, 60, 60); }, 0},
  };
  for (const Mark& mark : marks) {
    DibCanvas canvas(kSize, kSize);
    SetROP2(canvas.dc(), R2_NOTXORPEN);
    // Known stock objects are selected first so that the checks after the drawing can tell whether
    // the mark put the caller's pen and brush back.
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    const HGDIOBJ pen = GetCurrentObject(canvas.dc(), OBJ_PEN);
    const HGDIOBJ brush = GetCurrentObject(canvas.dc(), OBJ_BRUSH);
    mark.draw(canvas.dc());
    const size_t lit = Lit(canvas).size();
    EXPECT_GT(lit, 0u) << mark.name;
    if (mark.pixels) EXPECT_EQ(lit, mark.pixels) << mark.name;
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), pen) << mark.name << ": the pen is selected back";
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_BRUSH), brush) << mark.name << ": the brush is selected back";
    mark.draw(canvas.dc());
    EXPECT_TRUE(Lit(canvas).empty()) << mark.name << ": drawn twice";
  }
}

// The hollow square covers the 7 by 7 outline around its point; the orange mark is orange.
TEST(HandleMarks, SquaresLieAroundTheirPoint) {
  DibCanvas canvas(kSize, kSize);
  // The DC is still in its default mode, R2_COPYPEN, so the black outline is simply copied onto
  // black.
  DrawHandleMark(canvas.dc(), {50, 50}, 1);
  EXPECT_TRUE(Lit(canvas).empty()) << "black on black leaves nothing";
  SetROP2(canvas.dc(), R2_NOTXORPEN);
  DrawHandleMark(canvas.dc(), {50, 50}, 1);
  // These bounds are inclusive: 3 pixels either side of 50 gives 47 to 53, seven pixels.
  EXPECT_EQ(canvas.Painted().left, 47);
  EXPECT_EQ(canvas.Painted().top, 47);
  EXPECT_EQ(canvas.Painted().right, 53);
  EXPECT_EQ(canvas.Painted().bottom, 53);
  EXPECT_EQ(canvas.At(50, 50), 0u) << "hollow";
  // The colour is read on a second canvas left in copy mode; in R2_NOTXORPEN over black it would
  // come out inverted, as RGB(0, 127, 255).
  DibCanvas orange(kSize, kSize);
  DrawHandleMark(orange.dc(), {50, 50}, 8);
  EXPECT_EQ(orange.At(50, 50), RGB(255, 128, 0));
}

// Nothing is drawn for a kind outside 1 to 8, or for a control point on its node.
TEST(HandleMarks, MarksThatDrawNothing) {
  DibCanvas canvas(kSize, kSize);
  SetROP2(canvas.dc(), R2_NOTXORPEN);
  for (int kind : {0, 9, -1}) DrawHandleMark(canvas.dc(), {50, 50}, kind);
  DrawControlLine(canvas.dc(), {50, 50}, {50, 50}, static_cast<HPEN>(GetStockObject(BLACK_PEN)), false, false);
  // An arrow whose two points coincide has no direction to point in.
  DrawArrowHead(canvas.dc(), {50, 50}, {50, 50}, 1);
  EXPECT_TRUE(Lit(canvas).empty());
}

TEST(HandleMarks, HandlesAndArrowsAreHitWithinFivePixels) {
  const RECT bounds{100, 200, 300, 400};
  struct Row {
    POINT at;
    int resize;
    int transform;
  };
  // Handles and arrows both count clockwise from the left-top corner, with 0 for a miss. The reach
  // is 5 pixels on each axis, not a radius: (105, 205) still hits handle 1, though about 7 pixels
  // away, and (106, 200) does not. The arrows lie outside the frame, but their reach overlaps the
  // handles': (97, 197) hits both handle 1 and arrow 1.
  const Row rows[] = {
      {{100, 200}, 1, 0}, {{105, 205}, 1, 0}, {{106, 200}, 0, 0}, {{200, 195}, 2, 2},   {{300, 200}, 3, 0},
      {{300, 300}, 4, 0}, {{300, 400}, 5, 0}, {{200, 400}, 6, 0}, {{100, 400}, 7, 0},   {{100, 300}, 8, 0},
      {{92, 192}, 0, 1},  {{200, 190}, 0, 2}, {{308, 192}, 0, 3}, {{310, 300}, 0, 4},   {{308, 408}, 0, 5},
      {{200, 410}, 0, 6}, {{92, 408}, 0, 7},  {{90, 300}, 0, 8},  {{97, 197}, 1, 1},    {{92, 186}, 0, 0},
      {{200, 300}, 0, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(HitTestResizeHandle(bounds, row.at), row.resize) << row.at.x << "," << row.at.y;
    EXPECT_EQ(HitTestTransformMark(bounds, row.at), row.transform) << row.at.x << "," << row.at.y;
  }
}

}  // namespace
}  // namespace kelvo::test
