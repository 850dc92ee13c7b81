// SPDX-License-Identifier: GPL-3.0-or-later
// The tone-curve control on the headless host: its samples against a numpy Catmull-Rom
// reference, and the mouse: dragging held between the neighbours, adding on the curve and not
// beyond 32 points, removing all but the ends, the cursor, one report per gesture 100 ms after
// its last movement or at once on 0x8083; and the tone-curve panel writing the block once per
// gesture and resetting to the straight line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "kdrk/panels/raw_panel_ctrl.h"
#include "kdrk/panels/tests/side_panel_fixture.h"
#include "kdrk/panels/tone_curve_ctrl.h"
#include "kdrk/panels/tone_panels.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/tests/language_module.h"
#include "platform/ui/cursor.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

using Points = std::vector<std::pair<int, int>>;

// Drives the tone-curve control with simulated mouse input, first alone in a bare owner window and
// then inside the side panel. Tests load points through BlockOf and SetPoints, turn curve
// positions into screen points with At, and let Wait move the host's clock so that the control's
// timer can fire. The bare fixture counts EN_CHANGE commands in reports_, while the panel fixture
// looks at the record's notifications and its stored block. Expected samples come from a Python
// script run for each curve.
ToneCurveBlock BlockOf(const Points& points) {
  ToneCurveBlock block{sizeof(ToneCurveBlock), static_cast<UINT>(points.size()), {}};
  // The count above is stored as given, even 0 or 1, which lets tests build blocks the control
  // must refuse; the copying stops after 32 points.
  for (size_t i = 0; i < points.size() && i < 32; ++i) {
    block.points[i][0] = points[i].first;
    block.points[i][1] = points[i].second;
  }
  return block;
}

// The curve's samples as numpy computes the uniform Catmull-Rom spline: 20 steps a segment,
// inner samples kept only strictly between the segment's ends, repeats dropped, y held to 0..255.
Points NumpySamples(const Points& points) {
  // Builds a Python list literal: {0, 0} and {255, 255} become [(0,0),(255,255),], where the
  // trailing comma is legal.
  std::string list = "[";
  for (const auto& [x, y] : points) list += "(" + std::to_string(x) + "," + std::to_string(y) + "),";
  list += "]";
  // The last step has t = 19 / 19 = 1, which lands on p2 and so is not strictly inside the
  // segment; left_out is then true and p2 itself is put. The next segment's first put repeats that
  // point and is dropped. y is clamped after repeats are dropped, the same order as in Sample(),
  // so neighbours that differ only above 255 stay as equal entries on both sides of the
  // comparison.
  const std::string script = R"(import numpy as np
p = np.array()" + list + R"(, dtype=float)
steps = 20
out = []
def put(q):
    q = (int(np.floor(q[0] + 0.5)), int(np.floor(q[1] + 0.5)))
    if not out or out[-1] != q:
        out.append(q)
put(p[0])
for i in range(len(p) - 1):
    put(p[i])
    p0, p1, p2, p3 = p[max(i - 1, 0)], p[i], p[i + 1], p[min(i + 2, len(p) - 1)]
    lo, hi = min(p1[0], p2[0]), max(p1[0], p2[0])
    left_out = False
    for k in range(1, steps):
        t = k / (steps - 1)
        q = 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t + (3 * p1 - p0 - 3 * p2 + p3) * t ** 3)
        r = np.floor(q + 0.5)
        left_out = not (lo < r[0] < hi)
        if not left_out:
            put(q)
    if left_out:
        put(p2)
print(' '.join('%d %d' % (x, min(max(y, 0), 255)) for x, y in out))
)";
  const std::filesystem::path dir = kelvo::test::MakeTempDir("tone-curve");
  kelvo::test::WriteFileBytes(dir / "curve.py", script);
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir / "curve.py").string()});
  // A failed run does not stop here: the samples stay empty or short and the caller's comparison
  // fails too, with the script's error output shown.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream values(run.out);
  Points samples;
  for (int x, y; values >> x >> y;) samples.emplace_back(x, y);
  return samples;
}

// Hosts one control in an owner window whose handler counts its change reports. The tests see the
// control through its public methods and the mouse, never through its private state.
class ToneCurveTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(3, 0, 100, 0);
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      // The notification code is in the high word of wParam; other commands and messages are not
      // counted.
      if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) ++reports_;
      return std::nullopt;
    });
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
    // The size is chosen well for exact checks: 257 x 263 leaves a plot area of 255 x 255 pixels,
    // one pixel per curve unit. Position (128, 128) is client pixel (129, 128), and converting
    // back loses nothing.
    ASSERT_TRUE(curve_.Create(&parent_, RECT{10, 10, 267, 273}, 41, 1));
  }
  void TearDown() override {
    // The control goes before its owner, and the theme last, since painting reads its colours from
    // the theme manager.
    curve_.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  // The screen point of a curve position.
  POINT At(int x, int y) {
    POINT point = curve_.ToPixel(POINT{x, y});
    ClientToScreen(curve_.m_hWnd, &point);
    return point;
  }
  Points Shown() {
    Points points;
    for (int i = 0; i < curve_.PointCount(); ++i) points.emplace_back(curve_.Point(i).x, curve_.Point(i).y);
    return points;
  }
  void Wait(UINT ms) {
    null_host::AdvanceClock(ms);
    null_host::PumpMessages();
  }
  // The move to the target is what shifts the point; the button-up merely ends the drag, so a drag
  // without that move would change nothing.
  void Drag(POINT from, POINT to) {
    null_host::MoveMouse(from);
    null_host::MouseDown(from);
    null_host::MoveMouse(to);
    null_host::MouseUp(to);
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"CurveOwner"};
  int reports_ = 0;
  HWND owner_ = nullptr;
  CWnd parent_;
  CThemeToneCurve curve_;
};

TEST_F(ToneCurveTest, SamplesFollowTheNumpyCatmullRomCurveHeldToTheRange) {
  const std::vector<Points> curves = {
      {{0, 0}, {255, 255}},
      {{0, 0}, {64, 40}, {128, 140}, {192, 220}, {255, 255}},
      {{0, 0}, {50, 255}, {100, 255}, {255, 0}},  // overshoots above 255 between the two at the top
      {{20, 30}, {100, 90}, {230, 200}},
      {{0, 0}, {10, 0}, {20, 255}, {255, 255}},  // samples past a segment's end are left out
  };
  for (const Points& points : curves) {
    const ToneCurveBlock block = BlockOf(points);
    curve_.SetPoints(&block);
    Points samples;
    // Converted to pairs because POINT has no equality operator for the comparison below.
    for (const POINT& p : curve_.Sample()) samples.emplace_back(p.x, p.y);
    EXPECT_EQ(samples, NumpySamples(points)) << points.size() << " points";
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](const auto& p) { return p.second <= 255; }));
  }
  // SetPoints repaints but does not schedule a change, so a panel loading its values does not hear
  // them back as an edit.
  EXPECT_EQ(reports_, 0) << "set points are not reported";
}

TEST_F(ToneCurveTest, BlocksWithoutTwoToThirtyTwoPointsGiveTheStraightLine) {
  for (const Points& points : {Points{}, Points{{40, 40}}}) {
    const ToneCurveBlock block = BlockOf(points);
    curve_.SetPoints(&block);
    EXPECT_EQ(Shown(), (Points{{0, 0}, {255, 255}}));
  }
  ToneCurveBlock wrong = BlockOf({{0, 10}, {128, 100}, {255, 200}});
  // The count and the points are valid here, so the size alone causes the refusal.
  wrong.size = 100;
  curve_.SetPoints(&wrong);
  EXPECT_EQ(Shown(), (Points{{0, 0}, {255, 255}}));
  ToneCurveBlock too_many = BlockOf({{0, 10}, {255, 200}});
  // One more than the control can hold; taking it would read and write past the 32 entries.
  too_many.count = 33;
  curve_.SetPoints(&too_many);
  EXPECT_EQ(Shown(), (Points{{0, 0}, {255, 255}}));
  // Read back into a block of the right size only.
  const ToneCurveBlock three = BlockOf({{0, 10}, {128, 100}, {255, 200}});
  curve_.SetPoints(&three);
  // BlockOf fills in the size, which GetPoints requires before it writes anything.
  ToneCurveBlock read = BlockOf({});
  curve_.GetPoints(&read);
  EXPECT_EQ(read.count, 3u);
  EXPECT_EQ(read.points[1][1], 100);
  ToneCurveBlock other{};
  other.size = 8;
  curve_.GetPoints(&other);
  // The refused block is left untouched, so the count keeps its initial zero.
  EXPECT_EQ(other.count, 0u);
}

TEST_F(ToneCurveTest, ADraggedPointStaysBetweenItsNeighbours) {
  const ToneCurveBlock block = BlockOf({{0, 0}, {100, 100}, {200, 200}, {255, 255}});
  struct Case {
    int index;
    POINT to;
    std::pair<int, int> expected;
  };
  // A middle point stops one unit short of its neighbours: point 1 dragged to x = -20 stops at 0 +
  // 1 = 1, and point 2 dragged to 300 stops at 255 - 1 = 254. The ends are held by the range on
  // their outer side, and by the neighbour on the inner one: the last point dragged to 100 stops
  // at 200 + 1 = 201.
  for (const Case& c : {Case{1, {-20, 80}, {1, 80}}, Case{2, {300, 300}, {254, 255}}, Case{0, {-30, 40}, {0, 40}},
                        Case{3, {100, -20}, {201, 0}}, Case{1, {150, 120}, {150, 120}}}) {
    // Loaded again for each case, because the drag before it has moved a point.
    curve_.SetPoints(&block);
    // Pressed within reach of the point, inside the plot area.
    const POINT from = At(std::clamp(static_cast<int>(curve_.Point(c.index).x), 3, 252),
                          std::clamp(static_cast<int>(curve_.Point(c.index).y), 3, 252));
    // The target is not clamped and may lie outside the control; the moves still arrive because
    // the press captured the mouse.
    POINT to = curve_.ToPixel(c.to);
    ClientToScreen(curve_.m_hWnd, &to);
    Drag(from, to);
    EXPECT_EQ(Shown()[static_cast<size_t>(c.index)], c.expected) << c.index;
  }
}

TEST_F(ToneCurveTest, OnlyAPressOnTheCurveAddsAPointAndNotBeyondThirtyTwo) {
  const ToneCurveBlock line = BlockOf({{0, 0}, {255, 255}});
  curve_.SetPoints(&line);
  null_host::MoveMouse(At(128, 128));
  EXPECT_EQ(curve_.CurrentCursor(), ::LoadCursorW(nullptr, IDC_SIZENWSE)) << "the add cursor over the curve";
  // At x = 128 the line is at 128, so y = 30 is 98 units away from it.
  null_host::MoveMouse(At(128, 30));
  EXPECT_EQ(curve_.CurrentCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
  null_host::Click(At(128, 30));
  EXPECT_EQ(curve_.PointCount(), 2) << "off the curve";
  null_host::Click(At(128, 128));
  ASSERT_EQ(curve_.PointCount(), 3);
  // The expected x goes through pixels and back, because the integer divisions may not return
  // exactly 128 at other control sizes.
  EXPECT_EQ(Shown()[1].first, curve_.FromPixel(curve_.ToPixel(POINT{128, 128})).x);
  // The control picks its cursor when the mouse moves, so a move is needed after the click for the
  // new point to count.
  null_host::MoveMouse(At(Shown()[1].first, Shown()[1].second));
  EXPECT_EQ(curve_.CurrentCursor(), ::LoadCursorW(nullptr, IDC_SIZEALL)) << "the move cursor over a point";

  Points full;
  // The points lie 8 or 9 units apart: 0, 8, 16, 24 and so on up to 255. Position 12 is thus four
  // units from both 8 and 16, and the move cursor shows there.
  for (int i = 0; i < 32; ++i) full.emplace_back(i * 255 / 31, i * 255 / 31);
  const ToneCurveBlock block = BlockOf(full);
  curve_.SetPoints(&block);
  null_host::MoveMouse(At(12, 12));
  EXPECT_EQ(curve_.CurrentCursor(), ::LoadCursorW(nullptr, IDC_SIZEALL));
  null_host::MoveMouse(At(4, 4));
  null_host::Click(At(4, 4));
  EXPECT_EQ(curve_.PointCount(), 32) << "no room for another";
}

TEST_F(ToneCurveTest, TheRightButtonRemovesAMiddlePointOnly) {
  const ToneCurveBlock block = BlockOf({{0, 0}, {128, 160}, {255, 255}});
  curve_.SetPoints(&block);
  // Three units in from each corner, which is inside the plot area and still within reach of the
  // end point.
  null_host::Click(At(3, 3), kp::ui::MouseButton::kRight);
  null_host::Click(At(252, 252), kp::ui::MouseButton::kRight);
  EXPECT_EQ(curve_.PointCount(), 3);
  // Well beyond the report delay, so a refused removal that had still scheduled a report would be
  // seen.
  Wait(500);
  EXPECT_EQ(reports_, 0);
  null_host::Click(At(128, 160), kp::ui::MouseButton::kRight);
  EXPECT_EQ(Shown(), (Points{{0, 0}, {255, 255}}));
  Wait(100);
  EXPECT_EQ(reports_, 1);
}

TEST_F(ToneCurveTest, AGestureIsReportedOnce100MsAfterItsLastMovementOrAtOnceOnAFlush) {
  const ToneCurveBlock block = BlockOf({{0, 0}, {128, 128}, {255, 255}});
  curve_.SetPoints(&block);
  const POINT from = At(128, 128);
  null_host::MoveMouse(from);
  null_host::MouseDown(from);
  // 25 moves 80 ms apart make 2000 ms. Each one restarts the delay before it runs out, so no
  // report may come in between.
  for (int step = 1; step <= 25; ++step) {
    Wait(80);
    null_host::MoveMouse(POINT{from.x, from.y - step});
  }
  null_host::MouseUp(POINT{from.x, from.y - 25});
  EXPECT_EQ(reports_, 0) << "two seconds of moves under 100 ms apart";
  // 99 ms and then 1 ms pin the report to exactly 100 ms after the last move; releasing the button
  // does not restart the delay.
  Wait(99);
  EXPECT_EQ(reports_, 0);
  Wait(1);
  EXPECT_EQ(reports_, 1);
  Wait(1000);
  EXPECT_EQ(reports_, 1);
  // The point now stands near y = 153, far from 60, so this click hits nothing and leaves nothing
  // for the flush to report.
  null_host::Click(At(128, 60), kp::ui::MouseButton::kRight);
  ::SendMessageW(curve_.m_hWnd, WM_KLU_DISPATCHCHANGES, 0, 0);
  EXPECT_EQ(reports_, 1) << "nothing was pending";
  Drag(At(Shown()[1].first, Shown()[1].second), At(140, 90));
  ::SendMessageW(curve_.m_hWnd, WM_KLU_DISPATCHCHANGES, 0, 0);
  EXPECT_EQ(reports_, 2);
  Wait(1000);
  // The flush also stopped the timer, otherwise the same drag would be reported a second time.
  EXPECT_EQ(reports_, 2);
}

// The tone-curve panel in the side panel, its record's notifications written down.
class ToneCurvePanelTest : public SidePanelFixture {
 protected:
  // The cast is to a reference, so a different panel at this position throws instead of giving a
  // null pointer.
  CToneCurvePanelGroup& TonePanel() { return dynamic_cast<CToneCurvePanelGroup&>(Panel(3)); }
  POINT At(int x, int y) {
    POINT point = TonePanel().Curve().ToPixel(POINT{x, y});
    ClientToScreen(TonePanel().Curve().m_hWnd, &point);
    return point;
  }
};

TEST_F(ToneCurvePanelTest, AMouseEditWritesTheBlockOnceAndTheResetGivesTheStraightLine) {
  const ToneCurveBlock three = BlockOf({{0, 0}, {128, 128}, {255, 255}});
  params_.SetBlock(kParamToneCurve, &three, 0);
  // The control shows the new block only once the panels reload from the record.
  Panels().Reload(0);
  EXPECT_EQ(TonePanel().Curve().PointCount(), 3);
  const POINT from = At(128, 128);
  null_host::MoveMouse(from);
  null_host::MouseDown(from);
  null_host::MoveMouse(POINT{from.x, from.y - 30});
  null_host::MouseUp(POINT{from.x, from.y - 30});
  // Sends the waiting report at once, in place of waiting out the delay.
  Panels().FlushPendingChanges();
  ASSERT_EQ(ChangedIds(), (std::vector<UINT>{kParamToneCurve}));
  const auto* stored = static_cast<const ToneCurveBlock*>(params_.GetBlock(kParamToneCurve));
  ASSERT_EQ(stored->count, 3u);
  // The panel decides the control's size, so 30 pixels are not a fixed number of curve units. The
  // test compares with the control's own value and otherwise asks only that the point went up.
  EXPECT_EQ(stored->points[1][1], TonePanel().Curve().Point(1).y);
  EXPECT_GT(stored->points[1][1], 128);

  // Drops the drag's notification so that the next check sees those of the reset alone.
  changes_.clear();
  TonePanel().OnGroupReset();
  EXPECT_EQ(ChangedIds(), (std::vector<UINT>{75}));
  EXPECT_EQ(TonePanel().Curve().PointCount(), 2);
  // The pointer was fetched before the reset, so this also checks that the block is rewritten in
  // place. Entry 1, earlier the dragged middle point, is now the line's end.
  EXPECT_EQ(stored->count, 2u);
  EXPECT_EQ(stored->points[1][0], 255);
  EXPECT_EQ(stored->points[1][1], 255);

  // A cleared group, or a record without the parameter, disables the curve.
  params_.SetInt(57, 0, 0);
  Panels().Reload(0);
  EXPECT_FALSE(::IsWindowEnabled(TonePanel().Curve().m_hWnd));
  // Enabled again first, so that the last check can fail only through the parameter itself.
  params_.SetInt(57, 1, 0);
  Panels().Reload(0);
  EXPECT_TRUE(::IsWindowEnabled(TonePanel().Curve().m_hWnd));
  params_.EnableParam(kParamToneCurve, FALSE);
  Panels().Reload(0);
  EXPECT_FALSE(::IsWindowEnabled(TonePanel().Curve().m_hWnd));
}

}  // namespace
}  // namespace kdrk
