// SPDX-License-Identifier: GPL-3.0-or-later
// The view geometry of the image views: source rectangles of zoomed and fitted views, the
// conversions between view points and image pixels at several zooms and offsets, and the line
// helpers, each checked against values worked out by hand.
#include "klu/browser/zoom/view_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

// Comparisons and printing of the window types, found by argument lookup in the global namespace.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// GoogleTest prints the two sides of a failed comparison through these, and the tests also stream
// rectangles and points into their own messages, which would not compile without them.
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
static std::ostream& operator<<(std::ostream& os, POINT p) { return os << "(" << p.x << ", " << p.y << ")"; }

namespace {

using namespace klu::zoom;

// Expected when the two lines have no single crossing point. A crossing that lies beyond the
// segments is a different outcome: the result is false there too, but the point is filled in.
constexpr POINT kNone{kNoIntersection, kNoIntersection};

// One call and its outcome. The rectangles include their right and bottom edges, so a view of
// 0..399 is 400 wide; mode goes in and wantMode is what the call leaves in its place.
struct SourceCase {
  const char* what;
  int width, height;
  RECT view, visible;
  int mode;
  RECT wantVisible, wantSource;
  int wantMode;
};

// Zoomed-in views widen the visible part to whole source pixels and fall back to nearest
// neighbour; 1:1 and reduced views keep the visible part and the mode.
TEST(CalcZoomedSourceRect, SnapsZoomedViewsAndKeepsReducedOnes) {
  // In the scrolled 400 % row, visible column 0 lies 50 into the view, so it shows source column
  // 50 / 4 = 12, whose block starts at 12 * 4 - 50 = -2. Column 99 shows source column 149 / 4 =
  // 37, whose block ends at 38 * 4 - 1 - 50 = 101. The third row enlarges only its width: just the
  // columns are widened, yet the mode still drops to 0.
  const SourceCase cases[] = {
      {"400 %", 100, 100, {0, 0, 399, 399}, {10, 10, 20, 20}, 3, {8, 8, 23, 23}, {2, 2, 5, 5}, 0},
      {"400 % scrolled", 100, 100, {-50, -30, 349, 369}, {0, 0, 99, 99}, 2, {-2, -2, 101, 101}, {12, 7, 37, 32}, 0},
      {"200 % wide, 50 % high", 50, 200, {0, 0, 99, 99}, {5, 5, 10, 10}, 1, {4, 5, 11, 10}, {2, 10, 5, 21}, 0},
      {"1:1", 50, 50, {10, 10, 59, 59}, {20, 30, 40, 45}, 1, {20, 30, 40, 45}, {10, 20, 30, 35}, 1},
      {"25 % whole", 400, 300, {0, 0, 99, 74}, {0, 0, 99, 74}, 2, {0, 0, 99, 74}, {0, 0, 399, 299}, 2},
      {"25 % part", 400, 300, {-20, 0, 79, 74}, {0, 0, 79, 74}, 2, {0, 0, 79, 74}, {80, 0, 399, 299}, 2},
  };
  for (const SourceCase& c : cases) {
    RECT visible = c.visible, source{};
    int mode = c.mode;
    ASSERT_TRUE(CalcZoomedSourceRect(c.width, c.height, c.view, &visible, &source, &mode)) << c.what;
    EXPECT_EQ(visible, c.wantVisible) << c.what;
    EXPECT_EQ(source, c.wantSource) << c.what;
    EXPECT_EQ(mode, c.wantMode) << c.what;

    // The variant without a mode has to snap the same way. It gets its own copy of the visible
    // part because the first call has already widened the other one.
    RECT plainVisible = c.visible, plainSource{};
    ASSERT_TRUE(CalcZoomedSourceRectPlain(c.width, c.height, c.view, &plainVisible, &plainSource)) << c.what;
    EXPECT_EQ(plainVisible, c.wantVisible) << c.what;
    EXPECT_EQ(plainSource, c.wantSource) << c.what;
  }
}

TEST(CalcZoomedSourceRect, ImageWithoutPixelsGivesTheSentinel) {
  RECT visible{0, 0, 9, 9}, source{};
  int mode = 2;
  EXPECT_FALSE(CalcZoomedSourceRect(0, 10, RECT{0, 0, 9, 9}, &visible, &source, &mode));
  // The sentinel must be written even on failure, as source started as zeros. The extra
  // parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ(source, (RECT{-1, -1, -1, -1}));
  EXPECT_EQ(mode, 2);
}

struct PixelRectCase {
  const char* what;
  int width, height;
  RECT view;
  POINT pixel;
  // Set, a pixel off the image still gets the rectangle it would have, pixel 100 at 400 % giving
  // 400..403, while the result stays false. Unset, the rectangle is all -1. An image without
  // pixels gives -1 either way.
  bool clamp;
  RECT want;
  bool inside;
};

TEST(ViewPointToImagePixelRect, CoversThePixelAtEachZoom) {
  const PixelRectCase cases[] = {
      {"400 %", 100, 100, {0, 0, 399, 399}, {2, 3}, false, {8, 12, 11, 15}, true},
      {"400 % scrolled", 100, 100, {-50, -30, 349, 369}, {0, 0}, false, {-50, -30, -47, -27}, true},
      {"25 %", 400, 300, {0, 0, 99, 74}, {6, 0}, false, {1, 0, 1, 0}, true},
      {"25 %, first pixel", 400, 300, {0, 0, 99, 74}, {0, 0}, false, {0, 0, 0, 0}, true},
      {"clamped to the view", 100, 50, {0, 0, 199, 199}, {60, 0}, false, {199, 0, 199, 3}, true},
      {"outside", 100, 100, {0, 0, 399, 399}, {100, 0}, false, {-1, -1, -1, -1}, false},
      {"outside, with clamp", 100, 100, {0, 0, 399, 399}, {100, 0}, true, {400, 0, 403, 3}, false},
      {"no pixels", 0, 100, {0, 0, 399, 399}, {0, 0}, true, {-1, -1, -1, -1}, false},
  };
  for (const PixelRectCase& c : cases) {
    RECT out{};
    EXPECT_EQ(ViewPointToImagePixelRect(c.width, c.height, c.view, c.pixel, &out, c.clamp), c.inside) << c.what;
    EXPECT_EQ(out, c.want) << c.what;
  }
}

struct ToViewCase {
  const char* what;
  int width, height;
  RECT view;
  POINT pixel;
  // With 1 a pixel outside the image is converted as well and counts as a success; with 0 it
  // yields (-1, -1) and 0.
  int flags;
  POINT want;
  int result;
};

TEST(ImagePixelToViewPoint, GivesThePixelCentre) {
  // The centre is the middle of the pixel's block: pixel 2 at 400 % gives 2 * 4 + 2 = 10. When
  // reduced, the fraction is dropped: pixel 399 at 25 % gives 399.5 / 4 = 99.875, so 99, still
  // inside the view.
  const ToViewCase cases[] = {
      {"400 %", 100, 100, {0, 0, 399, 399}, {2, 3}, 0, {10, 14}, 1},
      {"400 % scrolled", 100, 100, {-50, -30, 349, 369}, {0, 0}, 0, {-48, -28}, 1},
      {"25 %", 400, 300, {0, 0, 99, 74}, {5, 5}, 0, {1, 1}, 1},
      {"25 %, last pixel", 400, 300, {0, 0, 99, 74}, {399, 299}, 0, {99, 74}, 1},
      {"outside", 100, 100, {0, 0, 399, 399}, {100, 0}, 0, {-1, -1}, 0},
      {"outside, allowed", 100, 100, {0, 0, 399, 399}, {100, 0}, 1, {402, 2}, 1},
      {"no pixels", 100, 0, {0, 0, 399, 399}, {0, 0}, 1, {-1, -1}, 0},
  };
  for (const ToViewCase& c : cases) {
    POINT out{};
    EXPECT_EQ(ImagePixelToViewPoint(c.width, c.height, c.view, c.pixel, &out, c.flags), c.result) << c.what;
    EXPECT_EQ(out, c.want) << c.what;
  }
}

struct ToImageCase {
  const char* what;
  RECT view;
  POINT point;
  // The first asks for the nearest boundary between pixels, so 399 / 4 = 99.75 becomes 100, one
  // past the last pixel. The second keeps off-image results as they are; the return value is false
  // for such points in both settings.
  bool between, unclamped;
  POINT want;
  bool on;
};

TEST(ViewPointToImagePixel, FindsThePixelAndClampsOffImagePoints) {
  // Left of the view the division must round down: -1 / 4 has to give pixel -1, where truncation
  // would give 0 and make the point look as if it were on the image.
  const ToImageCase cases[] = {
      {"400 %", {0, 0, 399, 399}, {10, 14}, false, false, {2, 3}, true},
      {"400 % scrolled", {-50, -30, 349, 369}, {0, 0}, false, false, {12, 7}, true},
      {"right edge", {0, 0, 399, 399}, {399, 399}, false, false, {99, 99}, true},
      {"right edge, between pixels", {0, 0, 399, 399}, {399, 399}, true, false, {100, 100}, true},
      {"past the right", {0, 0, 399, 399}, {400, 0}, false, false, {99, 0}, false},
      {"past the right, unclamped", {0, 0, 399, 399}, {400, 0}, false, true, {100, 0}, false},
      {"left of the view", {0, 0, 399, 399}, {-1, 5}, false, false, {0, 1}, false},
      {"left of the view, unclamped", {0, 0, 399, 399}, {-1, 5}, false, true, {-1, 1}, false},
      {"25 %", {0, 0, 24, 24}, {3, 24}, false, false, {12, 96}, true},
  };
  for (const ToImageCase& c : cases) {
    POINT out{};
    EXPECT_EQ(ViewPointToImagePixel(100, 100, c.view, c.point, &out, c.between, c.unclamped), c.on) << c.what;
    EXPECT_EQ(out, c.want) << c.what;
  }
}

// Pixels and view points agree in both directions at every zoom.
TEST(ViewPointToImagePixel, ReturnsThePixelWhoseCentreWasAsked) {
  // These views show the 100 x 75 image at 400 % and, at two offsets, at 1:1. A reduced view would
  // not fit here: at 25 % pixels 4 to 7 share one view column, so a point cannot lead back to each
  // of them.
  for (const RECT view : {RECT{0, 0, 399, 299}, RECT{-37, 12, 62, 86}, RECT{5, 5, 104, 79}}) {
    for (const POINT pixel : {POINT{0, 0}, POINT{57, 33}, POINT{99, 74}}) {
      POINT centre{}, back{};
      ASSERT_EQ(ImagePixelToViewPoint(100, 75, view, pixel, &centre, 0), 1);
      EXPECT_TRUE(ViewPointToImagePixel(100, 75, view, centre, &back, false, false)) << view << pixel;
      EXPECT_EQ(back, pixel) << view;
    }
  }
}

TEST(ProjectPointOnLine, DropsThePerpendicular) {
  const struct {
    int x1, y1, x2, y2;
    POINT point, want;
  } cases[] = {
      {5, 0, 5, 10, {8, 3}, {5, 3}},     // vertical line
      {0, 4, 10, 4, {7, 9}, {7, 4}},     // horizontal line
      {0, 0, 10, 10, {10, 0}, {5, 5}},   // diagonal
      {0, 0, 10, 20, {-3, 0}, {-1, -1}}  // foot (-0.6, -1.2) rounds to the nearest pixel below zero too
  };
  // The line runs on past its two points: in the last row the foot lies at -30 / 500 = -0.06 of
  // the way, before the start.
  for (const auto& c : cases) {
    POINT foot{};
    ProjectPointOnLine(c.x1, c.y1, c.x2, c.y2, c.point, &foot);
    EXPECT_EQ(foot, c.want) << c.point;
  }
}

TEST(LineAngleDegrees, CountsCounterClockwiseWithYDownwards) {
  const struct {
    POINT to;
    float degrees;
  } cases[] = {{{1, 0}, 0},    {{1, -1}, 45},  {{0, -1}, 90},  {{-1, -1}, 135}, {{-1, 0}, 180},
               {{-1, 1}, 225}, {{0, 1}, 270},  {{1, 1}, 315},  {{0, 0}, 0},     {{2, 1}, 333.43495f}};
  // The step to (2, 1) goes down on the screen, so its angle is -26.565 degrees, brought into
  // 0..360 as 333.435. Two equal points have no direction and count as 0.
  for (const auto& c : cases) EXPECT_NEAR(LineAngleDegrees(POINT{0, 0}, c.to), c.degrees, 1e-3) << c.to;
  EXPECT_NEAR(LineAngleDegrees(POINT{10, 10}, POINT{11, 11}), 315, 1e-3);
}

TEST(IntersectSegments, MeetsCrossesAndRefusesParallels) {
  const struct {
    const char* what;
    POINT a, b, c, d, want;
    bool meet;
  } cases[] = {
      {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}, true},
      {"shared end", {0, 0}, {5, 5}, {5, 5}, {9, 0}, {5, 5}, true},
      {"shared start", {3, 3}, {9, 9}, {0, 7}, {3, 3}, {3, 3}, true},
      {"lines cross beyond the segments", {0, 0}, {2, 2}, {10, 0}, {8, 2}, {5, 5}, false},
      {"half rounds away from zero", {0, 0}, {-10, 0}, {-2, -1}, {-3, 1}, {-3, 0}, true},
      {"parallel", {0, 0}, {10, 0}, {0, 5}, {10, 5}, kNone, false},
      {"segment without length", {2, 2}, {2, 2}, {0, 0}, {5, 5}, kNone, false},
  };
  for (const auto& c : cases) {
    POINT x{};
    EXPECT_EQ(IntersectSegments(c.a, c.b, c.c, c.d, &x), c.meet) << c.what;
    EXPECT_EQ(x, c.want) << c.what;
  }
}

TEST(ClipLineToRect, FindsWhereTheLineCrossesTheBorder) {
  // Both points are moved out to the border, along the line through them. The steep row has slope
  // 2, so from (20, 10) it reaches y = 0 at x = 15 and y = 50 at x = 40.
  const RECT rect{0, 0, 100, 50};
  const struct {
    const char* what;
    POINT p1, p2, want1, want2;
  } cases[] = {
      {"horizontal", {10, 20}, {30, 20}, {0, 20}, {100, 20}},
      {"corner to corner", {0, 0}, {50, 25}, {0, 0}, {100, 50}},
      {"from a corner to the right edge", {4, 1}, {8, 2}, {0, 0}, {100, 25}},
      {"steep", {20, 10}, {30, 30}, {15, 0}, {40, 50}},
  };
  for (const auto& c : cases) {
    POINT p1 = c.p1, p2 = c.p2;
    ASSERT_TRUE(ClipLineToRect(rect, &p1, &p2)) << c.what;
    EXPECT_EQ(p1, c.want1) << c.what;
    EXPECT_EQ(p2, c.want2) << c.what;
  }
  // A vertical line to the right of the rectangle misses it, and two equal points define no line,
  // even inside it.
  for (const auto& [p1, p2] : {std::pair{POINT{200, 0}, POINT{200, 10}}, std::pair{POINT{5, 5}, POINT{5, 5}}}) {
    POINT a = p1, b = p2;
    EXPECT_FALSE(ClipLineToRect(rect, &a, &b)) << p1 << p2;
  }
}

}  // namespace
