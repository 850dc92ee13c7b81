// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/viewer_fs_bar.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/viewer/viewer_bar_routing.h"
#include "klu/viewer/viewer_commands.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/user.h"

namespace {

namespace cmd = viewer_command;

// Puts a popup strip of three tool bars over the viewer, with groups at the left, centre and
// right. Create makes the window first and then the bars as its children, and fills them from the
// tables below. A changed icon size or a WM_SIZE leads to RecalcLayout, which measures the groups
// again and places them. The strip carries out no command itself: messages are offered to
// notifyWindow first, and command routing goes to the target that viewer_bars finds.
constexpr wchar_t kClassName[] = L"WND_KLUVIEWERFSBAR";
constexpr wchar_t kWindowName[] = L"KluViewerFSBar";
constexpr int kBarWidth = 500;
// The gradient of the face runs this much lighter at the top and darker at the bottom.
constexpr int kFaceGradient = 15;

// AddButtons receives no count, so each table must end with the -1 row.
constexpr SExtToolBarEntry kLeftButtons[] = {
    {1, cmd::kShowInBrowser, TBI_BUTTONTEXT}, {1, cmd::kEdit, TBI_BUTTONTEXT}, {-1, 0, 0}};
// The frame's ShowPlayButton swaps the image on the kPlayPause entry while its id stays the same,
// so a press sends kPlayPause in both states.
constexpr SExtToolBarEntry kCentreButtons[] = {
    {1, cmd::kPrevious, TBI_BUTTON},
    {1, cmd::kNext, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},
    {1, cmd::kPlayPause, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},
    {1, cmd::kOpen, TBI_BUTTON},
    {1, cmd::kCopyToClipboard, TBI_BUTTON},
    {1, cmd::kDelete, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},
    {1, CViewerFSBar::kTurnLabel, TBI_TEXT},
    {1, cmd::kTurnLeft, TBI_BUTTON},
    {1, cmd::kTurnRight, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},
    {1, CViewerFSBar::kShowLabel, TBI_TEXT},
    {1, cmd::kThumbnailStrip, TBI_BUTTON},
    {1, cmd::kInfoPanel, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},
    {1, cmd::kImageProperties, TBI_BUTTON},
    {1, cmd::kGpsPosition, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},
    {1, cmd::kZoomIn, TBI_BUTTON},
    {1, cmd::kZoomOut, TBI_BUTTON},
    {1, cmd::kRealSize, TBI_BUTTON},
    {1, cmd::kFitToWindow, TBI_BUTTON},
    {1, cmd::kZoomLock, TBI_BUTTON},
    {-1, 0, 0}};
constexpr SExtToolBarEntry kRightButtons[] = {{1, cmd::kClose, TBI_BUTTONTEXT}, {-1, 0, 0}};

// Adding 0.5 before the cast rounds an odd remainder up: 31 and 24 leave 7, giving 4. An item
// larger than its space gets a negative offset, so 20 and 30 give -4.
int Centred(int space, int size) { return static_cast<int>((space - size) * 0.5 + 0.5); }

void Place(CExtToolBarCtrl& bar, int x, int y, int width, int height) {
  if (bar.GetSafeHwnd() != nullptr) {
    ::SetWindowPos(bar.m_hWnd, nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
  }
}

}  // namespace

// The window goes while the tool bars are still whole.
CViewerFSBar::~CViewerFSBar() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

// As a popup the window takes rect in screen coordinates, and the owner may be null. It is created
// hidden, and the tool bars stay at the origin until a layout runs. WS_CLIPCHILDREN keeps the
// background painting off them.
BOOL CViewerFSBar::Create(CWnd* owner, const RECT& rect) {
  if (!RegisterControlClass(kClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  if (!CreateEx(0, kClassName, kWindowName, WS_POPUP | WS_CLIPCHILDREN, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, owner != nullptr ? owner->GetSafeHwnd() : nullptr, nullptr)) {
    return FALSE;
  }
  // Set only once the window exists, so messages sent during CreateEx are not yet passed to this
  // owner.
  notifyWindow = owner;
  SetWindowTransparency(m_hWnd, TRUE, kAlpha);
  CreateToolBar(leftToolBar, kLeftButtons, &leftWidth, FALSE);
  CreateToolBar(centreToolBar, kCentreButtons, &centreWidth, TRUE);
  CreateToolBar(rightToolBar, kRightButtons, &rightWidth, FALSE);
  return TRUE;
}

void CViewerFSBar::CreateToolBar(CExtToolBarCtrl& bar, const SExtToolBarEntry* buttons, int* width, BOOL labels) {
  bar.SetIconSize(largeIcons);
  bar.bUseScheme = colourScheme;
  const RECT place{0, 0, kBarWidth, buttonHeight};
  // The rectangle is provisional; RecalcLayout later gives the bar its measured width.
  bar.Create(this, &place);
  bar.bDrawSeparators = TRUE;
  // The text items come first, so that the buttons' table only places them.
  if (labels) {
    bar.AddText(kTurnLabel, LoadText(kTurnLabelText).c_str());
    bar.AddText(kShowLabel, LoadText(kShowLabelText).c_str());
  }
  bar.AddButtons(buttons);
  bar.SelectItemGroup(1);
  *width = bar.CalcGroupWidth(-1);
}

void CViewerFSBar::SetIconSize(int newLargeIcons) {
  // Measured before the early return, so both heights are refreshed even when the size stays the
  // same.
  CThemeManager::GetToolButtonSize(newLargeIcons == 1, &iconSize, &buttonHeight);
  // The 10 extra pixels are split by Centred: a 24-pixel button in a 34-pixel bar starts at y 5.
  barHeight = buttonHeight + 10;
  if (newLargeIcons == largeIcons) return;
  largeIcons = newLargeIcons;
  for (CExtToolBarCtrl* bar : {&leftToolBar, &centreToolBar, &rightToolBar}) {
    // A bar not created yet picks up largeIcons in CreateToolBar.
    if (bar->GetSafeHwnd() != nullptr) bar->SetIconSize(largeIcons);
  }
  if (m_hWnd != nullptr) RecalcLayout();
}

// Needs an existing window. In a client 1000 wide, a centre group of 400 starts at x 300.
void CViewerFSBar::RecalcLayout() {
  leftWidth = leftToolBar.CalcGroupWidth(-1);
  centreWidth = centreToolBar.CalcGroupWidth(-1);
  rightWidth = rightToolBar.CalcGroupWidth(-1);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int y = client.top + Centred(client.bottom - client.top, buttonHeight);
  Place(leftToolBar, client.left + kSideMargin, y, leftWidth, buttonHeight);
  Place(centreToolBar, client.left + Centred(client.right - client.left, centreWidth), y, centreWidth, buttonHeight);
  Place(rightToolBar, client.right - rightWidth - kSideMargin, y, rightWidth, buttonHeight);
}

void CViewerFSBar::EraseBackground(HDC dc) const {
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(colourScheme);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  GradientFillVFromColor(dc, client, scheme.clrFace, kFaceGradient);
  // Two lines on the edge that faces the image: a face and a shadow line over the image below
  // the bar, a shadow and a light line over the image above it.
  if (lineAtBottom) {
    // The client's bottom edge is exclusive, so at height 34 the lines fall on rows 32 and 33.
    DrawSolidLine(dc, client.left, client.bottom - 2, client.right, client.bottom - 2, scheme.clrFace);
    DrawSolidLine(dc, client.left, client.bottom - 1, client.right, client.bottom - 1, scheme.clrShadow);
  } else {
    DrawSolidLine(dc, client.left, client.top, client.right, client.top, scheme.clrShadow);
    DrawSolidLine(dc, client.left, client.top + 1, client.right, client.top + 1, scheme.clrLight);
  }
}

BOOL CViewerFSBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The tool bars ask the bar, their parent, for their buttons' states: the viewer answers.
  if (CWnd* target = viewer_bars::UpdateTarget(notifyWindow, this)) {
    // The target's answer is final: even a FALSE does not fall back to CWnd.
    return target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CViewerFSBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A message taken here never reaches the switch below.
  if (LRESULT result = 0; viewer_bars::PassOn(notifyWindow, message, wParam, lParam, &result)) return result;
  switch (message) {
    // Returning 1 tells Windows the background is done, so the default erase is skipped.
    case WM_ERASEBKGND: EraseBackground(reinterpret_cast<HDC>(wParam)); return 1;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // WM_SIZE can arrive while CreateEx is still running, before there are bars to measure.
      if (centreToolBar.GetSafeHwnd() != nullptr && centreWidth != 0) RecalcLayout();
      return result;
    }
    case WM_DESTROY:
      // A parent gets WM_DESTROY before its children are destroyed, so the bars' windows still
      // exist here.
      for (CExtToolBarCtrl* bar : {&leftToolBar, &centreToolBar, &rightToolBar}) {
        if (bar->GetSafeHwnd() != nullptr) bar->DestroyWindow();
      }
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
