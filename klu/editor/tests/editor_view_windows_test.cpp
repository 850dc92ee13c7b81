// SPDX-License-Identifier: GPL-3.0-or-later
// The view's own windows and cursors on the headless host: the notice window made and closed
// with the view; the floating histogram shown by its command with a document only, held back
// while a tool suspends its refreshes and recomputed when the hold ends, hidden from its own
// menu and made again by a view that starts with it shown; the language module's pipette while
// picking a colour and the brushes' idle cross.
#include "klu/editor/tests/editor_view_fixture.h"

#include <gtest/gtest.h>

#include <vector>

#include "kba/kim.h"
#include "kba/registry.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/cursor.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using EditorViewWindowsTest = editor_view_test::EditorViewFixture;

constexpr int kSolidBrush = 14;

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// The histogram's picture, pixel by pixel.
std::vector<uint8_t> PictureBytes(CExtHistogramWnd& window) {
  const HIMAGE picture = window.GetPicture();
  if (picture == 0) return {};
  const auto* bits = static_cast<const uint8_t*>(KIMGetBits(picture));
  return std::vector<uint8_t>(bits, bits + KIMSizeImage(picture));
}

void SetCursorInClient(HWND view) {
  SendMessageW(view, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

TEST_F(EditorViewWindowsTest, TheNoticeWindowLivesWithTheViewsWindow) {
  const HWND notices = view_->Notices().GetSafeHwnd();
  ASSERT_NE(notices, nullptr);
  EXPECT_EQ(ClassOf(notices), L"KLUOVERLAYNOTIFYWND");
  view_->DestroyWindow();
  EXPECT_EQ(view_->Notices().GetSafeHwnd(), nullptr);
  EXPECT_FALSE(IsWindow(notices));
}

TEST_F(EditorViewWindowsTest, HistogramFollowsItsCommandAndHoldsBackDuringAStroke) {
  EXPECT_EQ(view_->QueryCommandState(IDM_GLOBAL_SHOWHISTOGRAM), 0);
  view_->OnCmdMsg(IDM_GLOBAL_SHOWHISTOGRAM, 0, nullptr, nullptr);
  EXPECT_FALSE(view_->IsHistogramVisible());  // nothing without a document
  EXPECT_EQ(view_->HistogramWindow().GetSafeHwnd(), nullptr);

  Open("xc:white", "300x200");
  EXPECT_EQ(view_->QueryCommandState(IDM_GLOBAL_SHOWHISTOGRAM), 1);
  EXPECT_EQ(view_->QueryCommandCheck(IDM_GLOBAL_SHOWHISTOGRAM), 0);
  view_->OnCmdMsg(IDM_GLOBAL_SHOWHISTOGRAM, 0, nullptr, nullptr);
  null_host::PumpMessages();
  CExtHistogramWnd& histogram = view_->HistogramWindow();
  ASSERT_NE(histogram.GetSafeHwnd(), nullptr);
  EXPECT_EQ(GetParent(histogram.GetSafeHwnd()), view_->GetSafeHwnd());
  EXPECT_TRUE(IsWindowVisible(histogram.GetSafeHwnd()));
  EXPECT_EQ(view_->QueryCommandCheck(IDM_GLOBAL_SHOWHISTOGRAM), 1);
  ASSERT_TRUE(histogram.HasHistogram());
  const std::vector<uint8_t> white = PictureBytes(histogram);
  ASSERT_FALSE(white.empty());

  // A stroke holds refreshes back: the black picture's changes wait for its end.
  view_->BeginHistogramSuspension();
  view_->BeginHistogramSuspension();
  Open("xc:black", "300x200");
  view_->RequestHistogramRefresh(1);
  EXPECT_EQ(PictureBytes(histogram), white);
  view_->EndHistogramSuspension();
  EXPECT_EQ(PictureBytes(histogram), white);
  view_->EndHistogramSuspension();
  const std::vector<uint8_t> black = PictureBytes(histogram);
  EXPECT_NE(black, white);
  // Without a hold, the document's next blend brings the picture up to date.
  Open("xc:white", "300x200");
  EXPECT_EQ(PictureBytes(histogram), white);

  // The window's own hide.
  SendMessageW(view_->GetSafeHwnd(), WM_HISTOGRAM_HIDE, 0, 0);
  EXPECT_FALSE(view_->IsHistogramVisible());
  EXPECT_EQ(histogram.GetSafeHwnd(), nullptr);
  EXPECT_EQ(view_->QueryCommandCheck(IDM_GLOBAL_SHOWHISTOGRAM), 0);
}

TEST_F(EditorViewWindowsTest, AViewStartsWithTheHistogramItsLastOneShowed) {
  Open("xc:white", "300x200");
  view_->ShowHistogram(true);
  view_.reset();
  EXPECT_EQ(KbaLoadRegBOOLW(L"Preferences\\Editor", L"HistogramVisible", 0, 0), 1);
  MakeView();
  EXPECT_TRUE(view_->IsHistogramVisible());
  ASSERT_NE(view_->HistogramWindow().GetSafeHwnd(), nullptr);
  EXPECT_TRUE(IsWindowVisible(view_->HistogramWindow().GetSafeHwnd()));
  EXPECT_FALSE(view_->HistogramWindow().HasHistogram());  // no document yet
}

// A brush shows its outline at the pointer in place of a cursor, and the idle cross where the
// outline would be too small to see.
TEST_F(EditorViewWindowsTest, PickingShowsThePipetteAndBrushesTheirOutlineOrTheIdleCross) {
  const HCURSOR pipette = LoadLanguageCursor(20247, nullptr);
  const HCURSOR cross = LoadLanguageCursor(21566, nullptr);
  ASSERT_NE(pipette, nullptr);
  ASSERT_NE(cross, nullptr);
  kp::ui::CursorImage image;
  ASSERT_TRUE(kp::ui::GetCursorImage(pipette, &image));
  EXPECT_EQ(image.hotspot.x, 1);  // the pipette's tip
  EXPECT_EQ(image.hotspot.y, 30);

  Open("xc:#336699", "300x200");
  const HWND view = view_->GetSafeHwnd();
  view_->SetColorPicking(true, false);
  SetCursorInClient(view);
  EXPECT_EQ(GetCursor(), pipette);
  view_->SetColorPicking(false, false);
  SendMessageW(view, WM_COMMAND, IDM_EDITOR_ZOOM_100, 0);
  ASSERT_EQ(view_->SelectTool(kSolidBrush, kSelectNormal), 1);
  auto* brush = static_cast<CKluEditorToolBrush*>(view_->CurrentTool());
  brush->SetDiameterValue(40);
  SetCursorInClient(view);
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_TRUE(brush->CursorOverlaysShown());
  brush->SetDiameterValue(5);
  SetCursorInClient(view);
  EXPECT_EQ(GetCursor(), cross);
  EXPECT_FALSE(brush->CursorOverlaysShown());
}

}  // namespace
