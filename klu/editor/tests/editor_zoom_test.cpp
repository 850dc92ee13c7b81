// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view's zoom arithmetic against hand-computed tables: the steps in and out, the
// combo texts, the fit factors, where the image lies, which bars it needs, the scroll origin
// after a zoom, scrolling within range, the edge bands and the wheel with its modifiers.
#include "klu/editor/editor_zoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A factor that is not itself a step moves to its neighbours: 0.42 goes up to 0.5 and down to
// 0.333. The ends hold, so 128 stays at 128 going in and 0.01 stays at 0.01 going out. A factor
// beyond the range comes back to the nearest end in both directions: 0.004 gives 0.01 twice and
// 200 gives 128 twice.
TEST(EditorZoomTest, StepsInAndOut) {
  struct Case {
    float from, in, out;
  };
  const Case cases[] = {
      {1.0f, 2.0f, 0.667f},      {0.42f, 0.5f, 0.333f},    {128.0f, 128.0f, 64.0f}, {0.01f, 0.015f, 0.01f},
      {0.004f, 0.01f, 0.01f},    {0.5f, 0.667f, 0.333f},   {200.0f, 128.0f, 128.0f}, {0.0333f, 0.05f, 0.025f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ZoomStepAbove(c.from), c.in) << c.from;
    EXPECT_FLOAT_EQ(ZoomStepBelow(c.from), c.out) << c.from;
  }
  // Indexes count from 0 in the order of the combo texts below, so 1.0 is entry 15, "100 %", and
  // 0.0333 is entry 4, "3.33 %". A factor between two steps has no index and gives -1.
  EXPECT_EQ(ZoomStepIndex(1.0f), 15);
  EXPECT_EQ(ZoomStepIndex(0.0333f), 4);
  EXPECT_EQ(ZoomStepIndex(0.42f), -1);
}

TEST(EditorZoomTest, ComboTextsOfTheSteps) {
  const std::vector<std::wstring> expected = {
      L"1.00 %", L"1.50 %", L"2.00 %", L"2.50 %", L"3.33 %", L"5.00 %", L"6.25 %", L"8.33 %",
      L"10.0 %", L"12.5 %", L"16.7 %", L"25.0 %", L"33.3 %", L"50.0 %", L"66.7 %", L"100 %",
      L"200 %",  L"400 %",  L"800 %",  L"1600 %", L"3200 %", L"6400 %", L"12800 %"};
  // This has to stop the test on a mismatch, because the loop reads expected[i] up to
  // kZoomStepCount and would run past the end of a shorter table.
  ASSERT_EQ(expected.size(), static_cast<size_t>(kZoomStepCount));
  for (int i = 0; i < kZoomStepCount; ++i) EXPECT_EQ(ZoomStepText(kZoomSteps[i]), expected[i]) << i;
}

TEST(EditorZoomTest, FitFactors) {
  struct Case {
    int mode;
    SIZE image;
    float zoom;
    // 1 in a fit mode when the image exceeds the client in width or height, even if the factor
    // stays 1.0 as for 500x1600; 0 when the image fits or the mode is manual.
    int result;
  };
  const SIZE client{1000, 800};
  // kZoomFit takes the smaller ratio: 2000x1000 gives min(1000/2000, 800/1000) = 0.5.
  // kZoomFitSmaller fits only the shorter side and lets the longer one overflow: 1600x1200 at
  // 800/1200 is about 1067 wide in a client of 1000.
  const Case cases[] = {
      {kZoomFit, {300, 200}, 1.0f, 0},          // fits: 100 %
      {kZoomFitSmaller, {300, 200}, 1.0f, 0},   // fits: 100 %
      {kZoomFit, {2000, 1000}, 0.5f, 1},        // the width decides
      {kZoomFit, {1000, 1600}, 0.5f, 1},        // the height decides
      {kZoomFitSmaller, {500, 1600}, 1.0f, 1},  // portrait narrower than the window stays at 100 %
      {kZoomFitSmaller, {1200, 1600}, 1000.0f / 1200, 1},  // a wider portrait fits the width
      {kZoomFitSmaller, {1600, 1200}, 800.0f / 1200, 1},   // landscape: its height fits
      {kZoomManual, {2000, 1000}, 7.0f, 0},                // manual: untouched
  };
  for (const Case& c : cases) {
    // No fit row expects 7, so this start value shows both that the manual mode leaves the factor
    // alone and that the fit modes write it even when they return 0.
    float zoom = 7.0f;
    EXPECT_EQ(FitZoom(c.mode, c.image, client, &zoom), c.result) << c.image.cx << "x" << c.image.cy;
    EXPECT_FLOAT_EQ(zoom, c.zoom) << c.image.cx << "x" << c.image.cy;
  }
}

TEST(EditorZoomTest, PlacesTheImage) {
  struct Case {
    int mode;
    float zoom;
    SIZE image;
    // Scroll offsets in zoomed pixels, where -1 means that the axis is centred and does not
    // scroll.
    int offsetX, offsetY;
    RECT rect;
    int outX, outY;
  };
  const RECT client{0, 0, 1000, 800};
  // At factor 4 a 300x200 image is 1200x800, so x can scroll by 1200 - 1000 = 200 at most and an
  // offset of 500 ends at 200, with the left edge at -200. The height matches the client exactly,
  // so y stays -1. The kZoomFit rows pass a zoom of 0 and still expect a full rectangle, as that
  // mode works out its own factor.
  const Case cases[] = {
      {kZoomFit, 0, {300, 200}, -1, -1, {350, 300, 650, 500}, -1, -1},         // centred at 100 %
      {kZoomFit, 0, {2000, 1000}, -1, -1, {0, 150, 1000, 650}, -1, -1},        // full width, centred height
      {kZoomFit, 0, {1000, 1600}, -1, -1, {250, 0, 750, 800}, -1, -1},         // full height
      {kZoomManual, 2, {300, 200}, 5, 5, {200, 200, 800, 600}, -1, -1},        // smaller: centred, offsets -1
      {kZoomManual, 4, {300, 200}, 50, -1, {-50, 0, 1150, 800}, 50, -1},       // scrolled by 50
      {kZoomManual, 4, {300, 200}, 500, -1, {-200, 0, 1000, 800}, 200, -1},    // offset past the end
      {kZoomManual, 4, {300, 200}, -1, -1, {0, 0, 1200, 800}, 0, -1},          // centred becomes 0
      {kZoomFitSmaller, 1000.0f / 1200, {1200, 1600}, -1, 30, {0, -30, 1000, 1303}, -1, 30},
  };
  for (const Case& c : cases) {
    // PlaceImage reads the offsets and writes the corrected ones back, so it gets copies and the
    // table row stays as it was.
    int x = c.offsetX, y = c.offsetY;
    const RECT r = PlaceImage(c.mode, c.zoom, c.image, client, &x, &y);
    EXPECT_EQ(r.left, c.rect.left) << c.mode << " " << c.zoom;
    EXPECT_EQ(r.top, c.rect.top) << c.mode << " " << c.zoom;
    EXPECT_EQ(r.right, c.rect.right) << c.mode << " " << c.zoom;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.mode << " " << c.zoom;
    EXPECT_EQ(x, c.outX) << c.mode << " " << c.zoom;
    EXPECT_EQ(y, c.outY) << c.mode << " " << c.zoom;
  }
}

TEST(EditorZoomTest, ScrollBarsNeeded) {
  struct Case {
    SIZE zoomed;
    bool horizontal, vertical;
  };
  // One bar can force the other: 1200 is wider than 1000, the horizontal bar leaves 800 - 17 = 783
  // of height, and 790 no longer fits. With a height of 700 the image still fits above the bar, so
  // one bar is enough.
  const Case cases[] = {
      {{990, 790}, false, false},
      {{1200, 790}, true, true},   // the horizontal bar takes the height the image needed
      {{990, 900}, true, true},    // the vertical bar takes the width
      {{1200, 700}, true, false},
      {{900, 1200}, false, true},
  };
  for (const Case& c : cases) {
    bool h = false, v = false;
    DecideScrollBars(c.zoomed, SIZE{1000, 800}, 17, 17, &h, &v);
    EXPECT_EQ(h, c.horizontal) << c.zoomed.cx << "x" << c.zoomed.cy;
    EXPECT_EQ(v, c.vertical) << c.zoomed.cx << "x" << c.zoomed.cy;
  }
}

TEST(EditorZoomTest, ScrollOriginAfterAZoom) {
  const POINT anchor{300, 200};
  const POINT centreAnchor{500, 400};
  struct Case {
    const char* name;
    SZoomChange change;
    int x, y;
  };
  // Only the pointer to the anchor is stored, so the POINT passed in must outlive the table; that
  // is why both anchors are locals of the test. In the fit rows newFactor is 0 and the scale comes
  // from fitFactor.
  auto make = [](int mode, SIZE image, float b, float x, float fit, const POINT* anchor, int ox, int oy) {
    SZoomChange c;
    c.mode = mode;
    c.client = SIZE{1000, 800};
    c.image = image;
    c.oldScale = b;
    c.newFactor = x;
    c.fitFactor = fit;
    c.anchor = anchor;
    c.offsetX = ox;
    c.offsetY = oy;
    c.vBarWidth = 17;
    c.hBarHeight = 17;
    return c;
  };
  // The origin is not limited to the scroll range here: an image smaller than the client gives a
  // negative one. In the first row y gets the same -191 as x, since 17 + 200·2 - 800 is also -383.
  const Case cases[] = {
      // (17 + (300·2 − 1000))·0.5 = −191.5, rounded toward zero after adding 0.5.
      {"centred, no anchor", make(kZoomManual, {300, 200}, 1, 2, 1, nullptr, -1, -1), -191, -191},
      // int((100 + 300)/2 + 0.5)·4 − 500 = 300; int((50 + 200)/2 + 0.5)·4 − 400 = 100.
      {"scrolled, anchor", make(kZoomManual, {300, 200}, 2, 4, 1, &anchor, 100, 50), 300, 100},
      // 9 + int(int(500 − 350 + 0.5)·4 − 500 + 0.5) = 109; 9 + int(int(400 − 300 + 0.5)·4 − 400 + 0.5) = 9.
      {"centred, anchor", make(kZoomManual, {300, 200}, 1, 4, 1, &centreAnchor, -1, -1), 109, 9},
      // int((100 + 500)/2 + 0.5)·4 − 500 = 700; int((60 + 400)/2 + 0.5)·4 − 400 = 520.
      {"scrolled, no anchor", make(kZoomManual, {300, 200}, 2, 4, 1, nullptr, 100, 60), 700, 520},
      // (int(1600·1000/1200 + 0.5) − 800 − 17)·0.5 = 258.
      {"fit smaller portrait", make(kZoomFitSmaller, {1200, 1600}, 1, 0, 1000.0f / 1200, nullptr, -1, -1), -1, 258},
      {"fit smaller fitting", make(kZoomFitSmaller, {300, 200}, 1, 0, 1, nullptr, 40, 40), -1, -1},
      {"fit", make(kZoomFit, {3000, 2000}, 1, 0, 1, &anchor, 40, 40), -1, -1},
  };
  for (const Case& c : cases) {
    // No row expects 0, so an output that ZoomOrigin left unwritten would fail.
    int x = 0, y = 0;
    ZoomOrigin(c.change, &x, &y);
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
  }
}

TEST(EditorZoomTest, ScrollsWithinRange) {
  // The arguments are position, change, zoomed size and client size. The range ends at 1200 - 1000
  // = 200, so 100 + 500 stops there; an image of 900 in a client of 1000 has no range and stays at
  // 0.
  EXPECT_EQ(ClampScroll(100, -200, 1200, 1000), 0);
  EXPECT_EQ(ClampScroll(100, 500, 1200, 1000), 200);
  EXPECT_EQ(ClampScroll(100, 15, 1200, 1000), 115);
  EXPECT_EQ(ClampScroll(0, 15, 900, 1000), 0);
}

TEST(EditorZoomTest, EdgeBandsScrollDuringADrag) {
  const RECT client{0, 0, 400, 200};  // bands of 20 and 10 pixels
  struct Case {
    POINT p;
    POINT d;
  };
  // The near band ends before its width and the far one includes its first pixel: x = 19 scrolls
  // and 20 does not, while 380 = 400 - 20 already does. The step is 15 at any depth in the band,
  // also for a pointer outside the client, and a corner scrolls both axes.
  const Case cases[] = {{{5, 100}, {-15, 0}},  {{19, 100}, {-15, 0}}, {{20, 100}, {0, 0}},    {{395, 100}, {15, 0}},
                        {{380, 100}, {15, 0}}, {{200, 5}, {0, -15}},  {{200, 195}, {0, 15}}, {{200, 100}, {0, 0}},
                        {{5, 5}, {-15, -15}},  {{-30, 250}, {-15, 15}}};
  for (const Case& c : cases) {
    const POINT d = AutoScrollDelta(c.p, client);
    EXPECT_EQ(d.x, c.d.x) << c.p.x << "," << c.p.y;
    EXPECT_EQ(d.y, c.d.y) << c.p.x << "," << c.p.y;
  }
}

TEST(EditorZoomTest, WheelWithModifiers) {
  struct Case {
    int delta;
    bool ctrl, shift, browses;
    WheelAction action;
  };
  // Whether the view browses files decides only when no modifier is held: the plain wheel then
  // changes files, and otherwise it zooms. Ctrl with Shift zooms, Ctrl alone scrolls vertically
  // and Shift alone sideways. A negative delta means next, out, down or right.
  const Case cases[] = {
      {-120, false, false, true, WheelAction::kNextFile},   {120, false, false, true, WheelAction::kPreviousFile},
      {-120, false, false, false, WheelAction::kZoomOut},   {120, false, false, false, WheelAction::kZoomIn},
      {-120, true, true, true, WheelAction::kZoomOut},      {120, true, true, true, WheelAction::kZoomIn},
      {-120, true, false, true, WheelAction::kLineDown},    {120, true, false, false, WheelAction::kLineUp},
      {-120, false, true, true, WheelAction::kLineRight},   {120, false, true, true, WheelAction::kLineLeft},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WheelActionFor(c.delta, c.ctrl, c.shift, c.browses), c.action)
        << c.delta << c.ctrl << c.shift << c.browses;
  }
}

}  // namespace
