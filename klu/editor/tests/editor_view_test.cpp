// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view on the headless host with real documents (pictures ImageMagick writes):
// its settings, tool switching with its refusals, the temporary Pan of the middle button and
// of Space, the right button's routing, colour picking, the zoom steps and scrolling with
// their scroll bars, the arrow keys and the wheel, the 75 ms and 100 ms timers on the virtual
// clock, the release delivered when the main window is deactivated, the circle cursor's
// geometry at the view's zoom, and what tools read of the document (pixels, the selection, a
// blank mask, regions).
#include "klu/editor/editor_view.h"
#include "klu/editor/tests/editor_view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/kim.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_shell.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/undo_history.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using editor_view_test::kHeight;
using editor_view_test::kWidth;
namespace null_host = kp::ui::null_host;
using EditorViewTest = editor_view_test::EditorViewFixture;

TEST_F(EditorViewTest, SettingsHaveDefaultsAndTheClosingToolIsStored) {
  EXPECT_EQ(view_->StartTool(), 1);
  EXPECT_FALSE(view_->IsModalFilterDialogs());
  EXPECT_FALSE(view_->IsHistogramVisible());
  EXPECT_EQ(view_->Tools().size(), 27u);
  Open("xc:#336699", "300x200");
  EXPECT_EQ(view_->GetCurrentToolId(), 1);
  ASSERT_EQ(view_->SelectTool(3, kSelectNormal), 1);
  view_.reset();
  EXPECT_EQ(KbaLoadRegInt("Rebars\\EditorRebar", "EditorTool", 0, 0, 0, 0), 3);
  EXPECT_EQ(KbaLoadRegIntW(L"Preferences\\Editor", L"RERMode", 0, 0, 0, 0), 1);
  MakeView();
  EXPECT_EQ(view_->StartTool(), 3);
  Open("xc:#336699", "300x200");
  EXPECT_EQ(view_->GetCurrentToolId(), 3);
}

TEST_F(EditorViewTest, ToolSwitchingRules) {
  EXPECT_EQ(view_->SelectTool(3, kSelectNormal), 0);  // no document
  Open("xc:gray50", "150x120", "0");
  EXPECT_FALSE(view_->ToolAllowedForDocument(6));  // red eyes need colour
  EXPECT_TRUE(view_->ToolAllowedForDocument(21));
  Open("xc:#336699", "90x120");
  EXPECT_TRUE(view_->ToolAllowedForDocument(6));
  EXPECT_FALSE(view_->ToolAllowedForDocument(21));  // the mesh needs 100 × 100
  EXPECT_EQ(view_->SelectTool(21, kSelectNormal), 0);
  EXPECT_EQ(view_->SelectTool(28, kSelectNormal), 0);
  EXPECT_EQ(view_->SelectTool(1, kSelectNormal), 0);  // already current

  // From a tool that shows the outline to one that does not, and back.
  ASSERT_EQ(view_->SelectTool(12, kSelectNormal), 1);
  EXPECT_EQ(view_->OutlineHideCount(), 0);
  ASSERT_EQ(view_->SelectTool(3, kSelectNormal), 1);
  EXPECT_EQ(view_->OutlineHideCount(), 1);

  ASSERT_EQ(view_->SelectTool(2, kSelectTemporary), 1);
  EXPECT_EQ(view_->RememberedToolId(), 3);
  EXPECT_EQ(view_->SelectTool(5, kSelectNormal), 0);     // not while a tool is set aside
  EXPECT_EQ(view_->SelectTool(1, kSelectTemporary), 0);  // no nesting
  EXPECT_EQ(view_->SelectTool(4, kSelectReturn), 0);     // a return names no tool
  ASSERT_EQ(view_->SelectTool(0, kSelectReturn), 1);
  EXPECT_EQ(view_->GetCurrentToolId(), 3);
  EXPECT_EQ(view_->RememberedToolId(), 0);
  EXPECT_EQ(view_->OutlineHideCount(), 1);
  ASSERT_EQ(view_->SelectTool(12, kSelectNormal), 1);
  EXPECT_EQ(view_->OutlineHideCount(), 0);
}

TEST_F(EditorViewTest, MiddleButtonPansAndReturnsAtTheLastRelease) {
  Open("xc:#336699", "300x200");
  ASSERT_EQ(view_->SelectTool(3, kSelectNormal), 1);
  const POINT at = Screen(500, 400);
  null_host::MouseDown(at, kp::ui::MouseButton::kMiddle);
  EXPECT_EQ(view_->GetCurrentToolId(), 2);
  EXPECT_TRUE(view_->CurrentTool()->IsMiddlePressed());
  null_host::MouseUp(at, kp::ui::MouseButton::kMiddle);
  EXPECT_EQ(view_->GetCurrentToolId(), 3);

  null_host::MouseDown(at, kp::ui::MouseButton::kMiddle);
  null_host::MouseDown(at, kp::ui::MouseButton::kLeft);
  null_host::MouseUp(at, kp::ui::MouseButton::kMiddle);
  EXPECT_EQ(view_->GetCurrentToolId(), 2);  // the left button still holds the pan
  null_host::MouseUp(at, kp::ui::MouseButton::kLeft);
  EXPECT_EQ(view_->GetCurrentToolId(), 3);
  EXPECT_EQ(view_->RememberedToolId(), 0);
}

TEST_F(EditorViewTest, SpacePansWhileHeldAndCtrlSpaceZooms) {
  Open("xc:#336699", "300x200");
  ASSERT_EQ(view_->SelectTool(3, kSelectNormal), 1);
  SetFocus(view_->GetSafeHwnd());
  null_host::KeyDown(VK_SPACE);
  EXPECT_EQ(view_->GetCurrentToolId(), 2);
  null_host::KeyDown(VK_SPACE);  // the key repeats
  EXPECT_EQ(view_->RememberedToolId(), 3);
  null_host::KeyUp(VK_SPACE);
  EXPECT_EQ(view_->GetCurrentToolId(), 3);

  null_host::KeyDown(VK_CONTROL);
  null_host::KeyDown(VK_SPACE);
  EXPECT_EQ(view_->GetCurrentToolId(), 1);
  null_host::KeyUp(VK_SPACE);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(view_->GetCurrentToolId(), 3);

  ASSERT_EQ(view_->SelectTool(2, kSelectNormal), 1);
  null_host::KeyDown(VK_SPACE);  // Pan is current: no switch
  EXPECT_EQ(view_->RememberedToolId(), 0);
  null_host::KeyUp(VK_SPACE);

  ASSERT_EQ(view_->SelectTool(3, kSelectNormal), 1);
  const POINT at = Screen(500, 400);
  null_host::MouseDown(at);
  null_host::KeyDown(VK_SPACE);  // a drag is on: no switch
  EXPECT_EQ(view_->GetCurrentToolId(), 3);
  null_host::KeyUp(VK_SPACE);
  null_host::MouseUp(at);
}

// A drag of the pan tool, chosen by Space or by the middle button, scrolls the view by the
// pointer's moves once it has gone past two pixels; the moves before do not scroll.
TEST_F(EditorViewTest, APanDragScrollsByThePointersMovesPastTheFirstTwoPixels) {
  Open("xc:#336699", "300x300");
  view_->ZoomIn(nullptr);
  view_->ZoomIn(nullptr);  // 400 %: 1200 x 1200 in the view of 1000 x 800
  const POINT start = view_->ScrollOffsets();
  struct Step {
    POINT to;        // the pointer, from the press, in client pixels
    POINT scrolled;  // the scroll offsets then, from the start
  };
  const Step steps[] = {
      {{-1, 0}, {0, 0}},  {{-2, 0}, {0, 0}},   // within the slack
      {{-3, 0}, {1, 0}},                        // past it: the last move only
      {{-13, -4}, {11, 4}},                     // every move from then on
      {{-3, 0}, {1, 0}},                        // back
  };
  struct Drag {
    UINT key;  // held during the drag, or 0
    kp::ui::MouseButton button;
  };
  ASSERT_EQ(view_->SelectTool(3, kSelectNormal), 1);
  for (const Drag drag : {Drag{VK_SPACE, kp::ui::MouseButton::kLeft}, Drag{0, kp::ui::MouseButton::kMiddle}}) {
    view_->ScrollBy(start.x - view_->ScrollOffsets().x, start.y - view_->ScrollOffsets().y);
    SetFocus(view_->GetSafeHwnd());
    const POINT from = Screen(500, 400);
    if (drag.key != 0) null_host::KeyDown(drag.key);
    null_host::MouseDown(from, drag.button);
    EXPECT_EQ(view_->GetCurrentToolId(), 2);
    for (const Step& step : steps) {
      null_host::MoveMouse(POINT{from.x + step.to.x, from.y + step.to.y});
      EXPECT_EQ(view_->ScrollOffsets().x, start.x + step.scrolled.x) << step.to.x << "," << step.to.y;
      EXPECT_EQ(view_->ScrollOffsets().y, start.y + step.scrolled.y) << step.to.x << "," << step.to.y;
    }
    null_host::MouseUp(POINT{from.x - 3, from.y}, drag.button);
    if (drag.key != 0) null_host::KeyUp(drag.key);
    EXPECT_EQ(view_->GetCurrentToolId(), 3);
  }
}

// The main window as the pan tool sees it: how often it was asked to switch its full screen.
class FullScreenShell : public IKluEditorShell {
 public:
  FullScreenShell() { SetEditorShell(this); }
  ~FullScreenShell() override { SetEditorShell(nullptr); }
  FullScreenShell(const FullScreenShell&) = delete;
  FullScreenShell& operator=(const FullScreenShell&) = delete;
  void ActivateTabOfWindow(HWND) override {}
  void CloseTabOfWindow(HWND) override {}
  void ToggleFullScreen() override { ++toggles; }
  int toggles = 0;
};

// A middle click that moves nothing switches the main window's full screen; a middle drag that
// pans, and a left click of the pan tool, do not.
TEST_F(EditorViewTest, AMiddleClickWithoutAPanSwitchesTheFullScreen) {
  Open("xc:#336699", "300x300");
  view_->ZoomIn(nullptr);
  view_->ZoomIn(nullptr);
  FullScreenShell shell;
  const POINT at = Screen(500, 400), away = Screen(520, 400);
  null_host::Click(at, kp::ui::MouseButton::kMiddle);
  EXPECT_EQ(shell.toggles, 1) << "a middle click";
  null_host::MouseDown(at, kp::ui::MouseButton::kMiddle);
  null_host::MoveMouse(away);
  null_host::MouseUp(away, kp::ui::MouseButton::kMiddle);
  EXPECT_EQ(shell.toggles, 1) << "a middle drag";
  ASSERT_EQ(view_->SelectTool(2, kSelectNormal), 1);
  null_host::Click(at);
  EXPECT_EQ(shell.toggles, 1) << "a left click";
}

// The zoom tool from the fitted picture at 100 %: a click zooms in about the point, with Shift or
// Alt held and with the right button out; a drag zooms to its rectangle, unless the rectangle is
// too thin, when the release zooms in; Escape during a drag ends it without a zoom.
TEST_F(EditorViewTest, TheZoomToolZoomsAtAClickAndToADraggedRectangle) {
  Open("xc:#336699", "300x300");
  ASSERT_EQ(view_->GetCurrentToolId(), 1);
  struct Case {
    const char* what;
    UINT key;  // held, or 0
    kp::ui::MouseButton button;
    POINT from, to;  // client points
    bool escape;     // pressed before the release
    float zoom;
  };
  const Case cases[] = {
      {"click", 0, kp::ui::MouseButton::kLeft, {500, 400}, {500, 400}, false, 2.0f},
      {"Shift+click", VK_SHIFT, kp::ui::MouseButton::kLeft, {500, 400}, {500, 400}, false, 0.667f},
      {"Alt+click", VK_MENU, kp::ui::MouseButton::kLeft, {500, 400}, {500, 400}, false, 0.667f},
      {"right click", 0, kp::ui::MouseButton::kRight, {500, 400}, {500, 400}, false, 0.667f},
      {"drag", 0, kp::ui::MouseButton::kLeft, {400, 300}, {500, 350}, false, 8.0f},
      {"thin drag", 0, kp::ui::MouseButton::kLeft, {500, 400}, {510, 402}, false, 2.0f},
      {"escaped drag", 0, kp::ui::MouseButton::kLeft, {400, 300}, {500, 350}, true, 1.0f},
  };
  SetFocus(view_->GetSafeHwnd());
  for (const Case& c : cases) {
    view_->ZoomFit();
    if (c.key != 0) null_host::KeyDown(c.key);
    null_host::MouseDown(Screen(c.from.x, c.from.y), c.button);
    null_host::MoveMouse(Screen((c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2));
    null_host::MoveMouse(Screen(c.to.x, c.to.y));
    if (c.escape) null_host::PressKey(VK_ESCAPE);
    null_host::MouseUp(Screen(c.to.x, c.to.y), c.button);
    if (c.key != 0) null_host::KeyUp(c.key);
    EXPECT_NEAR(view_->EffectiveZoom(), c.zoom, 0.001f) << c.what;
    EXPECT_EQ(view_->GetCurrentToolId(), 1) << c.what;
  }
}

TEST_F(EditorViewTest, RightButtonReachesOnlyTheZoomToolWithoutCtrl) {
  Open("xc:#336699", "300x200");
  const POINT at = Screen(500, 400);
  null_host::MouseDown(at, kp::ui::MouseButton::kRight);
  EXPECT_TRUE(view_->CurrentTool()->IsRightPressed());
  null_host::MouseUp(at, kp::ui::MouseButton::kRight);
  EXPECT_FALSE(view_->CurrentTool()->IsRightPressed());

  null_host::KeyDown(VK_CONTROL);
  null_host::MouseDown(at, kp::ui::MouseButton::kRight);
  EXPECT_FALSE(view_->CurrentTool()->IsRightPressed());
  null_host::MouseUp(at, kp::ui::MouseButton::kRight);
  null_host::KeyUp(VK_CONTROL);

  // The crop tool's context menu opens instead; Escape closes it.
  ASSERT_EQ(view_->SelectTool(3, kSelectNormal), 1);
  null_host::WhenIdle([] {
    kp::ui::InjectKey(VK_ESCAPE, true);
    kp::ui::InjectKey(VK_ESCAPE, false);
  });
  null_host::MouseDown(at, kp::ui::MouseButton::kRight);
  EXPECT_FALSE(view_->CurrentTool()->IsRightPressed());
  null_host::MouseUp(at, kp::ui::MouseButton::kRight);
}

TEST_F(EditorViewTest, ColourPickingSwallowsTheClick) {
  Open("xc:#336699", "300x200");  // shown at 100 % from (350, 300)
  view_->SetColorPicking(true, true);
  null_host::MouseDown(Screen(360, 320));
  EXPECT_FALSE(view_->CurrentTool()->IsLeftPressed());
  EXPECT_NE(GetCapture(), view_->GetSafeHwnd());
  null_host::MouseUp(Screen(360, 320));
  EXPECT_NE(view_->LastPickedColor(), CLR_INVALID);
  EXPECT_EQ(view_->LastPickedPoint().x, 10);
  EXPECT_EQ(view_->LastPickedPoint().y, 20);
  null_host::Click(Screen(20, 20));  // off the image
  EXPECT_EQ(view_->LastPickedPoint().x, 0);
  EXPECT_EQ(view_->LastPickedPoint().y, 0);
  view_->SetColorPicking(false, false);
  null_host::MouseDown(Screen(360, 320));
  EXPECT_TRUE(view_->CurrentTool()->IsLeftPressed());
  null_host::MouseUp(Screen(360, 320));
}

TEST_F(EditorViewTest, ZoomsInStepsAndScrolls) {
  Open("xc:#336699", "300x200");
  EXPECT_EQ(view_->ZoomMode(), kZoomFit);
  EXPECT_FLOAT_EQ(view_->EffectiveZoom(), 1.0f);
  EXPECT_FALSE(view_->HasHorizontalBar());
  EXPECT_FALSE(view_->HasVerticalBar());
  EXPECT_EQ(view_->ViewMapping().left, 350);
  EXPECT_EQ(view_->ViewMapping().bottom, 499);

  view_->ZoomIn(nullptr);
  EXPECT_FLOAT_EQ(view_->ZoomFactor(), 2.0f);
  EXPECT_EQ(view_->ZoomMode(), kZoomManual);
  EXPECT_EQ(view_->ViewMapping().left, 200);
  view_->ZoomIn(nullptr);
  EXPECT_FLOAT_EQ(view_->ZoomFactor(), 4.0f);
  EXPECT_TRUE(view_->HasHorizontalBar());
  EXPECT_TRUE(view_->HasVerticalBar());
  const POINT start = view_->ScrollOffsets();
  view_->ScrollBy(15, 0);
  EXPECT_EQ(view_->ScrollOffsets().x, start.x + 15);
  view_->ScrollBy(-100000, 100000);
  EXPECT_EQ(view_->ScrollOffsets().x, 0);
  RECT client{};
  GetClientRect(view_->GetSafeHwnd(), &client);
  EXPECT_EQ(view_->ScrollOffsets().y, 800 - client.bottom);
  EXPECT_EQ(view_->ViewMapping().left, 0);

  view_->ZoomOut(nullptr);
  EXPECT_FLOAT_EQ(view_->ZoomFactor(), 2.0f);
  EXPECT_FALSE(view_->HasHorizontalBar());
  // A dragged rectangle that the window shows at 4 × snaps to the step below.
  view_->ZoomFit();
  view_->ZoomToRect(RECT{350, 300, 650, 500});
  EXPECT_FLOAT_EQ(view_->ZoomFactor(), 2.0f);
  view_->ZoomFit();
  view_->ScrollBy(30, 30);  // fit shows everything: nothing scrolls
  EXPECT_EQ(view_->ScrollOffsets().x, -1);

  // A rectangle whose fitting factor is exactly 1 snaps down to 0.667.
  Open("xc:#336699", "1000x800");
  EXPECT_FLOAT_EQ(view_->EffectiveZoom(), 1.0f);
  view_->ZoomToRect(RECT{0, 0, 1000, 800});
  EXPECT_FLOAT_EQ(view_->ZoomFactor(), 0.667f);
}

// With the zoom locked, the next picture opens at the zoom the last one closed with and at
// the same part of its scroll range (its start, its end); unlocked, it opens fitted again.
TEST_F(EditorViewTest, TheLockedZoomKeepsTheViewForTheNextPicture) {
  Open("xc:#336699", "300x200");
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_LOCK, 0);
  ASSERT_TRUE(view_->IsZoomLocked());
  view_->ZoomIn(nullptr);
  view_->ZoomIn(nullptr);
  ASSERT_TRUE(view_->HasHorizontalBar() && view_->HasVerticalBar());
  view_->ScrollBy(100000, 100000);
  const POINT end = view_->ScrollOffsets();
  ASSERT_GT(end.x, 0);
  ASSERT_GT(end.y, 0);

  Open("xc:red", "300x200");
  EXPECT_FLOAT_EQ(view_->ZoomFactor(), 4.0f);
  EXPECT_EQ(view_->ZoomMode(), kZoomManual);
  EXPECT_EQ(view_->ScrollOffsets().x, end.x);
  EXPECT_EQ(view_->ScrollOffsets().y, end.y);

  view_->ScrollBy(-100000, -100000);
  Open("xc:red", "400x300");
  EXPECT_FLOAT_EQ(view_->ZoomFactor(), 4.0f);
  EXPECT_EQ(view_->ScrollOffsets().x, 0);
  EXPECT_EQ(view_->ScrollOffsets().y, 0);

  view_->ScrollBy(100000, 100000);
  Open("xc:red", "500x350");
  const POINT shown = view_->ScrollOffsets();
  EXPECT_GT(shown.x, end.x) << "the end of a wider range";
  view_->ScrollBy(100000, 100000);
  EXPECT_EQ(view_->ScrollOffsets().x, shown.x);
  EXPECT_EQ(view_->ScrollOffsets().y, shown.y);

  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_LOCK, 0);
  Open("xc:red", "300x200");
  EXPECT_EQ(view_->ZoomMode(), kZoomFit);
  EXPECT_FLOAT_EQ(view_->EffectiveZoom(), 1.0f);
}

// ImageMagick's colour of the dumped surface's pixel.
std::string DumpedPixel(const fs::path& png, int x, int y) {
  return kelvo::test::RunProgram("/usr/bin/convert",
                                 {png.string(), "-format", "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]",
                                  "info:"})
      .out;
}

// Zoomed back to fit, the bars go and the view paints the strips they stood in: the strip of
// the vertical bar shows the view's background, as the margin left of the picture does.
TEST_F(EditorViewTest, TheStripsOfHiddenScrollBarsArePaintedAgain) {
  Open("xc:#336699", "400x600");
  for (int step = 0; step < 4; ++step) view_->ZoomIn(nullptr);
  ASSERT_TRUE(view_->HasHorizontalBar() && view_->HasVerticalBar());
  UpdateWindow(top_);
  view_->ZoomFit();
  ASSERT_FALSE(view_->HasHorizontalBar() || view_->HasVerticalBar());
  UpdateWindow(top_);
  null_host::PumpMessages();
  const fs::path dump = folder_ / "fitted.png";
  ASSERT_TRUE(null_host::DumpSurfacePng(top_, dump.string()));
  const int strip = kWidth - GetSystemMetrics(SM_CXVSCROLL) / 2;
  const std::string margin = DumpedPixel(dump, 10, kHeight / 2);
  ASSERT_FALSE(margin.empty());
  EXPECT_EQ(DumpedPixel(dump, strip, kHeight / 2), margin);
  EXPECT_EQ(DumpedPixel(dump, strip, 10), margin);
}

TEST_F(EditorViewTest, ArrowKeysAndTheWheel) {
  Open("xc:#336699", "600x400");
  view_->SetZoom(view_->DocumentSize(), 4.0f, nullptr);
  SetFocus(view_->GetSafeHwnd());
  const POINT start = view_->ScrollOffsets();
  null_host::PressKey(VK_RIGHT);
  EXPECT_EQ(view_->ScrollOffsets().x, start.x + 15);
  null_host::PressKey(VK_DOWN);
  EXPECT_EQ(view_->ScrollOffsets().y, start.y + 15);
  RECT client{};
  GetClientRect(view_->GetSafeHwnd(), &client);
  null_host::KeyDown(VK_CONTROL);
  null_host::PressKey(VK_LEFT);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(view_->ScrollOffsets().x, std::max<int>(0, start.x + 15 - client.right));

  // Plain wheel: the next file, through the frame.
  log_.Clear();
  null_host::Wheel(Screen(500, 400), -120);
  bool next = false;
  for (const auto& entry : log_.Entries()) next |= entry.message == WM_COMMAND && LOWORD(entry.wParam) == IDM_EDITOR_NEXT;
  EXPECT_TRUE(next);
  EXPECT_FLOAT_EQ(view_->ZoomFactor(), 4.0f);
  // Ctrl+Shift: zoom about the pointer.
  null_host::KeyDown(VK_CONTROL);
  null_host::KeyDown(VK_SHIFT);
  null_host::Wheel(Screen(500, 400), 120);
  EXPECT_FLOAT_EQ(view_->ZoomFactor(), 8.0f);
  null_host::KeyUp(VK_SHIFT);
  // Ctrl alone: a line down.
  const int y = view_->ScrollOffsets().y;
  null_host::Wheel(Screen(500, 400), -120);
  EXPECT_EQ(view_->ScrollOffsets().y, y + 15);
  null_host::KeyUp(VK_CONTROL);
  // Nothing while a button is held.
  null_host::MouseDown(Screen(500, 400));
  null_host::KeyDown(VK_CONTROL);
  null_host::KeyDown(VK_SHIFT);
  null_host::Wheel(Screen(500, 400), 120);
  null_host::KeyUp(VK_SHIFT);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_FLOAT_EQ(view_->ZoomFactor(), 8.0f);
  null_host::MouseUp(Screen(500, 400));  // the zoom tool's click
}

TEST_F(EditorViewTest, ToolTimerScrollsAtTheEdgeEvery75Ms) {
  Open("xc:#336699", "600x400");
  view_->SetZoom(view_->DocumentSize(), 4.0f, nullptr);
  RECT client{};
  GetClientRect(view_->GetSafeHwnd(), &client);
  const POINT edge = Screen(client.right - 5, client.bottom / 2);
  null_host::MouseDown(edge);
  view_->StartToolTimer();
  const int x = view_->ScrollOffsets().x;
  null_host::AdvanceClock(74);
  EXPECT_EQ(view_->ScrollOffsets().x, x);
  null_host::AdvanceClock(1);
  EXPECT_EQ(view_->ScrollOffsets().x, x + 15);
  null_host::AdvanceClock(75);
  EXPECT_EQ(view_->ScrollOffsets().x, x + 30);
  view_->StopToolTimer();
  null_host::AdvanceClock(300);
  EXPECT_EQ(view_->ScrollOffsets().x, x + 30);
  null_host::MouseUp(edge);
}

TEST_F(EditorViewTest, OutlineAnimatesEvery100MsUnlessSuspended) {
  Open("xc:#336699", "300x200");
  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(view_->Document().BeginEdit(&edit, KluChange_Selection), S_OK);
  ASSERT_EQ(view_->Document().SelectAll(edit), S_OK);
  ASSERT_EQ(view_->Document().CommitEdit(&edit, L"Select all"), S_OK);
  UpdateWindow(view_->GetSafeHwnd());
  null_host::PumpMessages();
  const int phase = view_->OutlineMask().phase;
  null_host::AdvanceClock(99);
  EXPECT_EQ(view_->OutlineMask().phase, phase);
  null_host::AdvanceClock(1);
  EXPECT_EQ(view_->OutlineMask().phase, (phase + 1) % 8);
  null_host::AdvanceClock(100);
  EXPECT_EQ(view_->OutlineMask().phase, (phase + 2) % 8);
  view_->SuspendOutlineAnimation();
  null_host::AdvanceClock(500);
  EXPECT_EQ(view_->OutlineMask().phase, (phase + 2) % 8);
  view_->ResumeOutlineAnimation();
  null_host::AdvanceClock(100);
  EXPECT_EQ(view_->OutlineMask().phase, (phase + 3) % 8);
  // A tool that does not show the outline stops it.
  ASSERT_EQ(view_->SelectTool(3, kSelectNormal), 1);
  null_host::AdvanceClock(300);
  EXPECT_EQ(view_->OutlineMask().phase, (phase + 3) % 8);
}

TEST_F(EditorViewTest, DeactivationReleasesTheHeldButtonFirst) {
  Open("xc:#336699", "300x200");
  null_host::MouseDown(Screen(400, 350));
  ASSERT_TRUE(view_->CurrentTool()->IsLeftPressed());
  SendMessageW(view_->GetSafeHwnd(), WM_KLU_EDITOR_ACTIVATE, 0, 0);
  EXPECT_FALSE(view_->CurrentTool()->IsLeftPressed());
  EXPECT_NE(GetCapture(), view_->GetSafeHwnd());
  EXPECT_EQ(view_->PenPressure(true), -1.0f);  // no tablet
  EXPECT_EQ(view_->PenPressure(false), 1.0f);
  null_host::MouseUp(Screen(400, 350));
}

class CircleTool : public CKluEditorTool {};

TEST_F(EditorViewTest, CircleCursorAtTheViewsZoom) {
  Open("xc:#336699", "300x200");  // 100 %, from (350, 300)
  CircleTool tool;
  tool.AttachToView(view_.get());
  auto* circle = new CKluEditorTool::IroMouseCursor_Circle(&tool, &view_->Renderer());
  circle->SetPosition(POINT{500, 400});
  RECT r{};
  circle->SetSize(3, 0);  // spans 3 pixels: nothing to draw
  EXPECT_EQ(circle->GetBounds(&r), S_FALSE);
  circle->SetSize(20, 0);
  ASSERT_EQ(circle->GetBounds(&r), S_OK);
  EXPECT_EQ(r.left, 489);
  EXPECT_EQ(r.top, 389);
  EXPECT_EQ(r.right, 510);
  EXPECT_EQ(r.bottom, 410);
  circle->SetSize(20, 1);  // with a plus mark
  ASSERT_EQ(circle->GetBounds(&r), S_OK);
  EXPECT_EQ(r.right, 516);
  EXPECT_EQ(r.bottom, 416);
  circle->Release();
}

}  // namespace

namespace {

TEST_F(EditorViewTest, PaintsThePictureFittedOverTheBackground) {
  Open("gradient:red-blue", "300x200");  // 100 %, from (350, 300)
  InvalidateRect(view_->GetSafeHwnd(), nullptr, FALSE);
  UpdateWindow(view_->GetSafeHwnd());
  const HDC dc = GetDC(view_->GetSafeHwnd());
  EXPECT_EQ(GetPixel(dc, 350, 300), RGB(255, 0, 0));  // the gradient's top row
  EXPECT_EQ(GetPixel(dc, 649, 499), RGB(0, 0, 255));  // its bottom row
  EXPECT_NE(GetPixel(dc, 349, 300), RGB(255, 0, 0));  // the margin
  EXPECT_EQ(GetPixel(dc, 100, 100), GetPixel(dc, 900, 700));
  ReleaseDC(view_->GetSafeHwnd(), dc);
}

}  // namespace

namespace {

class ReadingTool : public CKluEditorTool {};

// The first pixel of an image copied out: red, green, blue.
std::array<int, 3> FirstPixel(HIMAGE image) {
  const BYTE* bits = KIMGetBits(image);
  return {bits[2], bits[1], bits[0]};
}

// What tools read of the document: single pixels of the background and of the blend, whether
// a point is selected, a blank mask, a region in 24 bits clamped to the picture; nothing of it
// without a document.
TEST_F(EditorViewTest, ToolsReadPixelsSelectionMasksAndRegions) {
  ReadingTool tool;
  tool.AttachToView(view_.get());
  COLORREF colour = 0;
  EXPECT_EQ(tool.ReadBackgroundPixel(POINT{0, 0}, &colour), 0);
  EXPECT_EQ(colour, static_cast<COLORREF>(-1));
  EXPECT_EQ(view_->MakeBlankMask(), 0u);
  EXPECT_FALSE(view_->SelectionHitTest(POINT{0, 0}));
  RECT anything{0, 0, 9, 9};
  EXPECT_EQ(view_->CopyRegionAsRgb(anything, nullptr, nullptr, nullptr), 0u);

  Open("gradient:#ff8000-#0040ff", "300x200");  // rows from orange at the top to blue at the bottom
  const struct {
    POINT at;
    int read;
    COLORREF colour;
  } pixels[] = {{{5, 0}, 1, RGB(0xff, 0x80, 0x00)},
                {{299, 199}, 1, RGB(0x00, 0x40, 0xff)},
                {{300, 0}, 0, static_cast<COLORREF>(-1)},
                {{0, 200}, 0, static_cast<COLORREF>(-1)},
                {{-1, 5}, 0, static_cast<COLORREF>(-1)}};
  for (const auto& p : pixels) {
    colour = 0;
    EXPECT_EQ(tool.ReadBackgroundPixel(p.at, &colour), p.read) << p.at.x << "," << p.at.y;
    EXPECT_EQ(colour, p.colour) << p.at.x << "," << p.at.y;
    colour = 0;
    EXPECT_EQ(tool.ReadBlendedPixel(p.at, &colour), p.read) << p.at.x << "," << p.at.y;
    EXPECT_EQ(colour, p.colour) << p.at.x << "," << p.at.y;
  }

  const HIMAGE mask = view_->MakeBlankMask();
  ASSERT_NE(mask, 0u);
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(mask);
  EXPECT_EQ(header->biBitCount, 8);
  EXPECT_EQ(header->biWidth, 300);
  EXPECT_EQ(std::abs(header->biHeight), 200);
  const BYTE* bits = KIMGetBits(mask);
  EXPECT_TRUE(std::all_of(bits, bits + KIMGetScanBytes(mask) * 200, [](BYTE b) { return b == 0; }));
  KIMDeleteImage(mask);

  EXPECT_FALSE(view_->SelectionHitTest(POINT{10, 10})) << "nothing selected";
  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(view_->Document().BeginEdit(&edit, KluChange_Selection), S_OK);
  ASSERT_EQ(view_->Document().SelectAll(edit), S_OK);
  ASSERT_EQ(view_->Document().CommitEdit(&edit, L"Select all"), S_OK);
  EXPECT_TRUE(view_->SelectionHitTest(POINT{0, 0}));
  EXPECT_TRUE(view_->SelectionHitTest(POINT{299, 199}));
  EXPECT_FALSE(view_->SelectionHitTest(POINT{300, 199}));

  const struct {
    RECT asked;
    RECT clamped;
    bool copied;
    std::array<int, 3> first;  // the region's first pixel in memory (its bottom row)
  } regions[] = {{{-10, -10, 9, 4}, {0, 0, 9, 4}, true, {0xf9, 0x7f, 0x05}},
                 {{290, 190, 400, 300}, {290, 190, 299, 199}, true, {0x00, 0x40, 0xff}},
                 {{400, 10, 500, 20}, {400, 10, 299, 20}, false, {}},
                 {{20, 10, 20, 30}, {20, 10, 20, 30}, false, {}}};
  for (const auto& r : regions) {
    RECT rect = r.asked;
    int left = -1, top = -1, copied = 0;
    const HIMAGE region = view_->CopyRegionAsRgb(rect, &left, &top, &copied);
    using Edges = std::array<LONG, 4>;
    EXPECT_EQ((Edges{rect.left, rect.top, rect.right, rect.bottom}),
              (Edges{r.clamped.left, r.clamped.top, r.clamped.right, r.clamped.bottom}));
    ASSERT_EQ(region != 0, r.copied) << r.asked.left << "," << r.asked.top;
    if (region == 0) continue;
    EXPECT_EQ(left, r.clamped.left);
    EXPECT_EQ(top, r.clamped.top);
    EXPECT_EQ(copied, 1);
    const BITMAPINFOHEADER* info = KIMGetBitmapInfoHeader(region);
    EXPECT_EQ(info->biBitCount, 24);
    EXPECT_EQ(info->biWidth, r.clamped.right - r.clamped.left + 1);
    EXPECT_EQ(std::abs(info->biHeight), r.clamped.bottom - r.clamped.top + 1);
    const std::array<int, 3> first = FirstPixel(region);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(first[c], r.first[c], 3) << c;
    KIMDeleteImage(region);
  }
}

// A tool sees how far undo reaches: nothing before a picture, and no further back than the
// newest step that touched a kind an open edit holds.
TEST_F(EditorViewTest, AToolSeesHowFarUndoReachesPastTheKindsHeld) {
  ReadingTool tool;
  tool.AttachToView(view_.get());
  EXPECT_EQ(tool.GetUndoReach(), 0);

  Open("xc:#336699", "40x30");
  CKluImageDocument& document = view_->Document();
  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_Selection), S_OK);
  ASSERT_EQ(document.SelectAll(edit), S_OK);
  ASSERT_EQ(document.CommitEdit(&edit, L"Select all"), S_OK);
  EXPECT_EQ(tool.GetUndoReach(), 1);

  const struct {
    int held;
    int reach;
  } cases[] = {{KluChange_Image, 1}, {KluChange_Selection, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(document.BeginEdit(&edit, c.held), S_OK) << c.held;
    EXPECT_EQ(tool.GetUndoReach(), c.reach) << c.held;
    document.AbortEdit(&edit);
  }
  EXPECT_EQ(tool.GetUndoReach(), 1);
}

}  // namespace
