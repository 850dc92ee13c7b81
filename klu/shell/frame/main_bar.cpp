// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/frame/main_bar.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/master_tab_bar.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/messages.h"
#include "platform/ui/rebar.h"

namespace {

constexpr int kCreateWidth = 500;
constexpr int kMenuMetric = 8;

}  // namespace

// ---- The main bar ----

BOOL CMainBar::Create(CWnd* frame) {
  if (!CreateEx(0, kExtPanelClass, L"MainBar", WS_CHILD | WS_CLIPCHILDREN, 0, 0, kCreateWidth, GetFullHeight(),
                frame->GetSafeHwnd(), reinterpret_cast<HMENU>(1))) {
    return FALSE;
  }
  if (!m_tabs.Create(this)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

int CMainBar::GetFullHeight() const {
  const int metric = theThemeManager.GetMenuMetric(kMenuMetric);
  const int lower = metric < 25 ? 28 : metric + 4;
  return kUpperRowHeight + lower;
}

void CMainBar::ShowModuleTools(const CMasterTabBar* bar, HWND tool) {
  if (m_hShownTool != nullptr && m_hShownTool != tool && ::IsWindow(m_hShownTool)) ::ShowWindow(m_hShownTool, SW_HIDE);
  m_hShownTool = nullptr;
  if (bar == nullptr || bar->GetModuleType() != CMasterTabBar::kRaw || !::IsWindow(tool)) return;
  m_hShownTool = tool;
  ::ShowWindow(tool, SW_SHOWNA);
}

void CMainBar::Relayout() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (m_tabs.GetSafeHwnd() != nullptr) ::MoveWindow(m_tabs.GetSafeHwnd(), 0, 0, client.right, kUpperRowHeight, TRUE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CMainBar::RefreshButtonGroups() { ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN); }

LRESULT CMainBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDBLCLK:
      // A double click on the bar switches full screen.
      if (CMainFrame* frame = theModuleTabSet.GetFrame()) frame->SwitchFullScreen();
      return 0;
    case WM_SIZE:
      Relayout();
      break;
    default:
      if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CMainBar::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const ScopedMemDCBuffer buffer(target, client);
  HDC dc = buffer.dc();
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
  const COLORREF upperColour = OffsetColor(scheme.clrFace, scheme.bDark ? -35 : -25);
  const RECT upper{client.left, client.top, client.right, client.top + kUpperRowHeight};
  DrawGlossyGradient(dc, upper, upperColour);
  const COLORREF outline = OffsetColor(upperColour, -25);
  Draw3DFrame(dc, upper, outline, outline);
  const RECT lower{client.left, upper.bottom, client.right - 1, client.bottom - 1};
  FillRect3DInclusive(dc, lower, scheme.clrHighlight, scheme.clrShadow, scheme.clrFace);
}

// ---- The rebar panel ----

BOOL CMainReBarPanel::Create(CWnd* frame) {
  return CreateEx(0, kExtPanelClass, L"MainReBarPanel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  frame->GetSafeHwnd(), reinterpret_cast<HMENU>(2));
}

void CMainReBarPanel::MoveTo(int x, int y, int width, int height) {
  ::SetWindowPos(m_hWnd, nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
  if (::IsWindow(m_hReBar)) ::MoveWindow(m_hReBar, 0, 0, width, height, TRUE);
}

int CMainReBarPanel::GetReBarHeight() const {
  if (!::IsWindow(m_hReBar)) return 0;
  return static_cast<int>(::SendMessageW(m_hReBar, RB_GETBARHEIGHT, 0, 0));
}

LRESULT CMainReBarPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      ::ValidateRect(m_hWnd, nullptr);
      return 0;
    case WM_SIZE:
      if (::IsWindow(m_hReBar)) ::MoveWindow(m_hReBar, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
