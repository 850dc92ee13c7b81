// SPDX-License-Identifier: GPL-3.0-or-later
// The curves editor on a stand-in page of the headless host: points added, dragged, nudged and
// deleted with the mouse and the keys, the page told by its messages and by EN_CHANGE (held
// back on the virtual clock while a drag goes on), and the result histogram of a reduced copy.
#include "klu/controls/curves_editor_ctrl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>

#include "klu/controls/values/tests/value_test_dialog.h"

namespace {

using value_test::null_host::AdvanceClock;
namespace null_host = value_test::null_host;

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

bool Same(const CCurvePoints& a, const CCurvePoints& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](POINT p, POINT q) { return p.x == q.x && p.y == q.y; });
}

class CurvesEditorTest : public value_test::ValueDialogTest {
 protected:
  static constexpr int kId = 41;
  void SetUp() override {
    ValueDialogTest::SetUp();
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) ++changes_;
      if (message == WM_CURVES_SELECTION || message == WM_CURVES_POSITION) posted_.push_back({message, wParam, lParam});
      if (message == WM_CURVES_QUERY) return parent_counts_;
      return std::nullopt;
    });
    // 275 × 275 client pixels: a graph of 255 × 255 at (15, 5), one pixel a level.
    const HWND button = AddPlaceholder(kId, RECT{10, 10, 285, 285}, L"Button");
    SetWindowLongW(button, GWL_STYLE, GetWindowLongW(button, GWL_STYLE) | BS_OWNERDRAW);
    ASSERT_TRUE(editor_.SubclassWindow(button));
    editor_.SetNotifyWindow(&dialog_);
  }
  void TearDown() override {
    editor_.UnsubclassWindow();
    ValueDialogTest::TearDown();
  }
  POINT OnScreen(int x, int y) const { return Screen(editor_.m_hWnd, 15 + x, 5 + 255 - y); }
  std::vector<POINT> Master() const { return editor_.masterCurve; }
  std::vector<Posted> Positions() {
    null_host::PumpMessages();
    std::vector<Posted> out;
    for (const Posted& p : posted_) {
      if (p.message == WM_CURVES_POSITION) out.push_back(p);
    }
    return out;
  }
  void Key(UINT vk) {
    MSG msg{editor_.m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
    EXPECT_TRUE(editor_.PreTranslateMessage(&msg));
  }

  CCurvesEditorCtrl editor_;
  int changes_ = 0;
  LRESULT parent_counts_ = 0;
  std::vector<Posted> posted_;
};

TEST_F(CurvesEditorTest, TheMappingPutsOneLevelOnAPixel) {
  EXPECT_EQ(editor_.GetGraphRect().left, 15);
  EXPECT_EQ(editor_.GetGraphRect().bottom, 260);
  const POINT s = editor_.CurveToScreen(POINT{100, 40});
  EXPECT_EQ(s.x, 115);
  EXPECT_EQ(s.y, 220);
  const POINT c = editor_.ScreenToCurve(POINT{300, -5});
  EXPECT_EQ(c.x, 285) << "no clamping";
  EXPECT_EQ(c.y, 264) << "255 - trunc(-10 + 0.5): truncated toward zero";
}

TEST_F(CurvesEditorTest, AClickOnTheCurveAddsAPointAnnouncedOnRelease) {
  null_host::MouseDown(OnScreen(100, 102));
  ASSERT_EQ(Master().size(), 3u);
  EXPECT_EQ(Master()[1].x, 100);
  EXPECT_EQ(Master()[1].y, 102) << "the mouse position, unclamped";
  EXPECT_TRUE(editor_.HasSelectedPoint());
  EXPECT_EQ(changes_, 0);
  null_host::MouseUp(OnScreen(100, 102));
  EXPECT_EQ(changes_, 1);
  // A click away from the curve adds nothing.
  null_host::Click(OnScreen(200, 20));
  EXPECT_EQ(Master().size(), 3u);
  EXPECT_EQ(changes_, 1);
}

TEST_F(CurvesEditorTest, ADragIsAnnouncedOnlyAfterTheMouseHasRested) {
  editor_.masterCurve = {{0, 0}, {100, 100}, {180, 200}, {255, 255}};
  editor_.SetChannel(0);
  null_host::MouseDown(OnScreen(100, 100));
  null_host::MoveMouse(OnScreen(120, 150));
  EXPECT_EQ(Master()[1].x, 120);
  EXPECT_EQ(Master()[1].y, 150);
  AdvanceClock(250);
  null_host::MoveMouse(OnScreen(400, 160));  // past the right neighbour
  EXPECT_EQ(Master()[1].x, 179) << "one level left of the neighbour";
  AdvanceClock(299);
  EXPECT_EQ(changes_, 0);
  AdvanceClock(2);
  EXPECT_EQ(changes_, 1);
  null_host::MoveMouse(OnScreen(-50, 160));  // past the left neighbour
  EXPECT_EQ(Master()[1].x, 0) << "onto the neighbour's input";
  null_host::MouseUp(OnScreen(-50, 160));
  EXPECT_EQ(changes_, 1) << "a drag is not announced on release";
  AdvanceClock(301);
  EXPECT_EQ(changes_, 2);
  const std::vector<Posted> positions = Positions();
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back().wParam, 0u);
  EXPECT_EQ(positions.back().lParam, 160);
}

TEST_F(CurvesEditorTest, KeysNudgeTheSelectedPointAndDeleteIt) {
  editor_.masterCurve = {{0, 0}, {100, 100}, {255, 255}};
  editor_.SetChannel(0);
  null_host::Click(OnScreen(100, 100));
  ASSERT_EQ(editor_.GetSelectedPoint(), 1);
  Key(VK_UP);
  Key(VK_RIGHT);
  EXPECT_EQ(Master()[1].x, 101);
  EXPECT_EQ(Master()[1].y, 101);
  EXPECT_EQ(changes_, 0);
  AdvanceClock(301);
  EXPECT_EQ(changes_, 1);
  Key(VK_DELETE);
  EXPECT_EQ(Master().size(), 2u);
  EXPECT_EQ(changes_, 2);
  // Two points cannot lose one: neither by the key nor by the right button.
  Key(VK_DELETE);
  null_host::Click(OnScreen(0, 0), kp::ui::MouseButton::kRight);
  EXPECT_EQ(Master().size(), 2u);
  EXPECT_EQ(changes_, 2);
  EXPECT_FALSE(editor_.HasSelectedPoint());
  MSG escape{editor_.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_FALSE(editor_.PreTranslateMessage(&escape)) << "Escape belongs to the dialog";
}

TEST_F(CurvesEditorTest, TypedValuesOutsideTheGraphAreRefused) {
  POINT value{50, 50};
  EXPECT_FALSE(editor_.SetSelectedPointValue(&value, FALSE)) << "no selected point";
  EXPECT_EQ(value.x, -666);
  editor_.masterCurve = {{0, 0}, {100, 100}, {255, 255}};
  editor_.SetChannel(0);
  null_host::Click(OnScreen(100, 100));
  value = POINT{120, 300};
  EXPECT_FALSE(editor_.SetSelectedPointValue(&value, FALSE));
  value = POINT{120, 90};
  EXPECT_TRUE(editor_.SetSelectedPointValue(&value, TRUE));
  EXPECT_EQ(Master()[1].x, 120);
  EXPECT_EQ(Master()[1].y, 90);
  EXPECT_EQ(changes_, 1);
}

TEST_F(CurvesEditorTest, AMoveToTheSamePlacePostsOnce) {
  const POINT at = OnScreen(60, 30);
  null_host::MoveMouse(at);
  const size_t once = Positions().size();
  null_host::MoveMouse(at);
  EXPECT_EQ(Positions().size(), once);
  ASSERT_GE(once, 1u);
  EXPECT_EQ(Positions().back().wParam, 60u);
}

TEST_F(CurvesEditorTest, APickedColourMarksTheCurveAndShiftAddsItsPoint) {
  editor_.redCurve = {{0, 0}, {128, 200}, {255, 255}};
  editor_.SetChannel(1);
  POINT result{};
  editor_.PickColor(RGB(128, 10, 10), &result);
  EXPECT_EQ(result.x, 128);
  EXPECT_EQ(result.y, 200) << "the red curve's own table";
  EXPECT_EQ(editor_.redCurve.size(), 3u);
  EXPECT_EQ(changes_, 0);
  null_host::KeyDown(VK_SHIFT);
  editor_.PickColor(RGB(128, 0, 0), &result);
  EXPECT_EQ(editor_.redCurve.size(), 3u) << "a point already stands at input 128";
  editor_.PickColor(RGB(64, 0, 0), &result);
  null_host::KeyUp(VK_SHIFT);
  ASSERT_EQ(editor_.redCurve.size(), 4u);
  EXPECT_EQ(editor_.redCurve[1].x, 64);
  EXPECT_EQ(editor_.redCurve[1].y, result.y);
  EXPECT_EQ(editor_.GetSelectedPoint(), 1);
  EXPECT_EQ(changes_, 1);
  // The master channel reads the colour's luminance.
  editor_.SetChannel(0);
  editor_.PickColor(RGB(255, 255, 255), &result);
  EXPECT_EQ(result.x, 255);
  EXPECT_EQ(result.y, 255) << "an identity curve passes the input through";
}

// A 1000 × 1000 photo is counted whole, but the result comes from a copy reduced to 524288
// bytes of 24-bit pixels: 418 × 418.
TEST_F(CurvesEditorTest, TheResultHistogramComesFromTheReducedCopy) {
  const HIMAGE image = KIMCreateImage(1000, 1000, 24);
  std::memset(KIMGetBits(image), 100, static_cast<size_t>(KIMGetScanBytes(image)) * 1000);
  editor_.SetImage(image, 0);
  KIMDeleteImage(image);
  EXPECT_EQ(editor_.Table(0)[100], 1e6);
  editor_.UpdateResultHistogram();
  EXPECT_FALSE(editor_.IsResultValid()) << "identity curves make no result";
  editor_.redCurve = {{0, 0}, {100, 200}, {255, 255}};
  editor_.UpdateResultHistogram();
  ASSERT_TRUE(editor_.IsResultValid());
  EXPECT_EQ(editor_.Table(5)[200], 418.0 * 418.0);
  EXPECT_EQ(editor_.Table(6)[100], 418.0 * 418.0);
  // Automatic levels put the colour curves on the counted black and white points.
  editor_.SetClipPercentages(0, 0);
  editor_.AutoLevels();
  EXPECT_TRUE(Same(editor_.redCurve, CCurvePoints{{100, 0}, {100, 255}}));
  EXPECT_TRUE(IsIdentityCurve(editor_.masterCurve));
  EXPECT_EQ(changes_, 1);
  editor_.SetImage(0, 0);
  editor_.AutoLevels();
  EXPECT_TRUE(IsIdentityCurve(editor_.blueCurve)) << "an empty histogram gives (0,0)-(255,255)";
}

// Per channel, each colour curve takes the black and white points of its own histogram; the
// master curve is left straight.
TEST_F(CurvesEditorTest, AutomaticLevelsPerChannelTakeEachChannelsOwnPoints) {
  const HIMAGE image = KIMCreateImage(10, 10, 24);
  for (int y = 0; y < 10; ++y) {
    uint8_t* row = static_cast<uint8_t*>(KIMGetBits(image)) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int x = 0; x < 10; ++x) {
      // Blue, green, red in memory; the right half brighter in every channel.
      row[3 * x + 0] = x < 5 ? 150 : 200;
      row[3 * x + 1] = x < 5 ? 100 : 120;
      row[3 * x + 2] = x < 5 ? 50 : 60;
    }
  }
  editor_.SetImage(image, 0);
  KIMDeleteImage(image);
  editor_.masterCurve = {{0, 10}, {255, 245}};
  editor_.SetClipPercentages(0, 0);
  editor_.AutoLevelsPerChannel();
  EXPECT_TRUE(Same(editor_.redCurve, CCurvePoints{{50, 0}, {60, 255}}));
  EXPECT_TRUE(Same(editor_.greenCurve, CCurvePoints{{100, 0}, {120, 255}}));
  EXPECT_TRUE(Same(editor_.blueCurve, CCurvePoints{{150, 0}, {200, 255}}));
  EXPECT_TRUE(IsIdentityCurve(editor_.masterCurve));
  EXPECT_EQ(changes_, 1);
  // A point is where the count passes the clipped share, not where it reaches it: with half the
  // pixels clipped at each end, each point lies on the other half's level.
  editor_.SetClipPercentages(50, 50);
  editor_.AutoLevelsPerChannel();
  EXPECT_TRUE(Same(editor_.redCurve, CCurvePoints{{60, 0}, {50, 255}}));
}

}  // namespace
