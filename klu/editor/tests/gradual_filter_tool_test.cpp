// SPDX-License-Identifier: GPL-3.0-or-later
// The gradual filter tool in the view: a click or a drag makes the filter as one step, a click
// on an existing filter leaves it, its ends, the whole line and the band markers move by their
// handles (the band following the pointer, the line reversed when the marker crosses it, the
// ends kept inside), undo and redo bring the tool's line along, a preset makes a filter at once,
// a right click applies it into the picture and Escape gives up a drag or discards the filter.
#include "klu/editor/gradual_filter_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/gradual_filter_presets_combo.h"
#include "klu/editor/tests/document_fixture.h"
#include "klu/editor/tests/editor_view_fixture.h"

namespace {

using editor_view_test::EditorViewFixture;
namespace null_host = kp::ui::null_host;

constexpr int kGradualTool = 18, kW = 200, kH = 150;

class GradualFilterToolTest : public EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    Open("xc:#A0B4C8", std::to_string(kW) + "x" + std::to_string(kH));
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_100, 0);
    null_host::PumpMessages();
    ASSERT_EQ(view_->SelectTool(kGradualTool, kSelectNormal), 1);
    tool_ = static_cast<CKluEditorTool_GradualFilter*>(view_->CurrentTool());
  }

  LPARAM At(POINT image) const {
    POINT client{};
    view_->ViewMapping().ImageToClient(image.x, image.y, 1, &client);
    return MAKELPARAM(client.x, client.y);
  }
  void Hover(POINT image) { SendMessageW(view_->GetSafeHwnd(), WM_MOUSEMOVE, 0, At(image)); }
  void Press(POINT image) {
    Hover(image);
    SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(image));
  }
  void MoveTo(POINT image) { SendMessageW(view_->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, At(image)); }
  void Release(POINT image) { SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONUP, 0, At(image)); }
  void Drag(POINT from, POINT to) {
    Press(from);
    MoveTo(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    MoveTo(to);
    Release(to);
  }
  void Click(POINT image) {
    Press(image);
    Release(image);
  }

  STIELayer_GradualFilter_GradientInfo Gradient() {
    STIELayer_GradualFilter_GradientInfo info{};
    EXPECT_EQ(view_->Document().GetGradient(info), S_OK);
    return info;
  }
  // The layer's line against the ends and band expected, and the tool's line mirroring it.
  void ExpectLine(POINT a, POINT b, int transition) {
    ASSERT_TRUE(tool_->HasGradualLayer());
    const STIELayer_GradualFilter_GradientInfo info = Gradient();
    EXPECT_EQ(info.start.x, a.x);
    EXPECT_EQ(info.start.y, a.y);
    EXPECT_EQ(info.end.x, b.x);
    EXPECT_EQ(info.end.y, b.y);
    EXPECT_EQ(info.transition, transition);
    const GradientLine& line = tool_->CurrentLine();
    EXPECT_EQ(line.a.x, a.x);
    EXPECT_EQ(line.a.y, a.y);
    EXPECT_EQ(line.b.x, b.x);
    EXPECT_EQ(line.b.y, b.y);
  }
  // The image point under a band marker of the current line.
  POINT Marker(bool first) {
    POINT m1{}, m2{}, at{};
    EXPECT_TRUE(tool_->BandMarkers(tool_->CurrentLine(), &m1, &m2));
    view_->ViewMapping().ClientToImage(first ? m1 : m2, 0, 1, &at);
    return at;
  }

  CKluEditorTool_GradualFilter* tool_ = nullptr;
};

TEST_F(GradualFilterToolTest, AClickMakesAHorizontalFilterAtItsHeightAndAClickOnItLeavesIt) {
  Click({80, 40});
  ExpectLine({kW / 4, 40}, {kW * 3 / 4, 40}, 50);
  EXPECT_EQ(Gradient().color, 2590u);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(NewestStep(), L"Gradual filter");
  // Far from the line a press would start a new one; a click alone brings the filter back.
  Click({80, 120});
  ExpectLine({kW / 4, 40}, {kW * 3 / 4, 40}, 50);
  EXPECT_EQ(Steps(), 1);
}

TEST_F(GradualFilterToolTest, ADragDrawsTheLineAndUndoAndRedoBringTheToolsLineAlong) {
  Drag({30, 20}, {170, 130});
  ExpectLine({30, 20}, {170, 130}, 50);
  EXPECT_EQ(Steps(), 1);
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_FALSE(tool_->HasGradualLayer());
  EXPECT_TRUE(tool_->CurrentLine().Empty());
  ASSERT_EQ(view_->Document().RedoSteps(1), S_OK);
  ExpectLine({30, 20}, {170, 130}, 50);
}

TEST_F(GradualFilterToolTest, TheEndsTheLineAndTheBandMoveByTheirHandles) {
  Drag({50, 75}, {150, 75});
  ExpectLine({50, 75}, {150, 75}, 50);
  // End B.
  Hover({150, 75});
  EXPECT_EQ(tool_->DragMode(), CKluEditorTool_GradualFilter::kEndB);
  Drag({150, 75}, {160, 90});
  ExpectLine({50, 75}, {160, 90}, 50);
  EXPECT_EQ(Steps(), 2);
  // Back to level, then the first band marker dragged across the line: the band follows the
  // pointer's distance from the middle and the line turns round.
  Drag({160, 90}, {150, 75});
  const POINT m1 = Marker(true);
  EXPECT_EQ(m1.x, 100);
  EXPECT_EQ(m1.y, 75 - 75 / 2);
  Hover(m1);
  EXPECT_EQ(tool_->DragMode(), CKluEditorTool_GradualFilter::kFirstMarkerH);
  Drag(m1, {100, 120});
  ExpectLine({150, 75}, {50, 75}, 45 * 200 / kH);
  // Beyond the picture the band stops at 100 %.
  const POINT far = Marker(true);
  EXPECT_EQ(far.y, 75 + 90 / 2);
  Drag(far, {100, 165});
  EXPECT_EQ(Gradient().transition, 100);
}

TEST_F(GradualFilterToolTest, TheWholeLineMovedIntoACornerKeepsBothEndsInside) {
  Drag({50, 75}, {150, 75});
  Hover({80, 76});
  EXPECT_EQ(tool_->DragMode(), CKluEditorTool_GradualFilter::kWholeLine);
  Press({80, 76});
  MoveTo({0, 0});
  // The pointer leaves the picture far to the top left.
  SendMessageW(view_->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0, 0));
  SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
  ExpectLine({0, 0}, {100, 0}, 50);
  Hover({50, 0});
  Press({50, 0});
  MoveTo({kW - 1, kH - 1});
  Release({kW - 1, kH - 1});
  ExpectLine({kW - 1 - 100, kH - 1}, {kW - 1, kH - 1}, 50);
}

TEST_F(GradualFilterToolTest, APresetWithoutAFilterMakesOneThroughTheMiddle) {
  GradualFilterPreset sunset{};
  sunset.colour = 19345;
  sunset.transition = 35;
  sunset.transparency = 25;
  tool_->ApplyPreset(sunset);
  ExpectLine({kW / 4, kH / 2}, {kW * 3 / 4, kH / 2}, 35);
  EXPECT_EQ(Gradient().color, 19345u);
  EXPECT_EQ(Steps(), 1);
  GradualFilterPreset record{};
  tool_->FillPresetRecord(record);
  EXPECT_EQ(record.colour, 19345);
  EXPECT_EQ(record.transition, 35);
}

TEST_F(GradualFilterToolTest, ARightClickAppliesAndEscapeGivesUpADragOrDiscards) {
  const Pixels before = Background(view_->Document());
  Drag({100, 10}, {100, 140});
  // Escape during a drag of end B leaves the filter as it was.
  Press({100, 140});
  MoveTo({20, 20});
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 1);
  Release({20, 20});
  ExpectLine({100, 10}, {100, 140}, 50);
  EXPECT_EQ(Steps(), 1);
  // Escape without a press discards it as a step.
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 1);
  EXPECT_FALSE(tool_->HasGradualLayer());
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(Background(view_->Document()), before);
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 0) << "nothing left to discard";
  // A filter applied by the right click changes the picture as one step.
  Drag({100, 10}, {100, 140});
  const POINT client{static_cast<LONG>(LOWORD(At({100, 75}))), static_cast<LONG>(HIWORD(At({100, 75})))};
  tool_->OnRButtonDown(0, &client, 0);
  tool_->OnRButtonUp(0, &client);
  EXPECT_FALSE(tool_->HasGradualLayer());
  EXPECT_EQ(NewestStep(), L"Apply gradual filter");
  EXPECT_NE(Background(view_->Document()), before);
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  ExpectLine({100, 10}, {100, 140}, 50);
}

TEST(GradualFilterOpacity, OpacityAndTransparencyConvertRoundingHalfUp) {
  struct Case {
    int opacity, transparency;
  };
  const Case cases[] = {{100, 0}, {0, 255}, {50, 128}, {90, 26}, {1, 252}};
  for (const Case& c : cases) EXPECT_EQ(TransparencyOfOpacity(c.opacity), c.transparency) << c.opacity;
  const Case back[] = {{100, 0}, {0, 255}, {50, 128}, {90, 25}, {25, 192}, {65, 90}};
  for (const Case& c : back) EXPECT_EQ(OpacityOfTransparency(c.transparency), c.opacity) << c.transparency;
}

}  // namespace
