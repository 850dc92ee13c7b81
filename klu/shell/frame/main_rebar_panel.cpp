// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/frame/main_rebar_panel.h"

#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/module_tab_set.h"
#include "platform/ui/messages.h"
#include "platform/ui/rebar.h"

namespace {

// The module rebars whose height changes lay the frame out again.
bool IsModuleReBar(UINT_PTR id) { return id == 1023 || id == 1024 || id == 1025 || id == 1027; }

}  // namespace

BOOL CMainReBarPanel::Create(CWnd* frame, UINT_PTR id) {
  // The panel starts without a size until MoveTo gives it one. For a child window the menu
  // argument carries the control id.
  return CreateEx(0, kExtPanelClass, L"MainReBarPanel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  frame->GetSafeHwnd(), reinterpret_cast<HMENU>(id));
}

void CMainReBarPanel::MoveTo(int x, int y, int width, int height) {
  ::SetWindowPos(m_hWnd, nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
  // SetReBar only stores the handle, so a newly set rebar gets its size here even when the panel's
  // own size stays the same and no WM_SIZE arrives.
  if (::IsWindow(m_hReBar)) ::MoveWindow(m_hReBar, 0, 0, width, height, TRUE);
}

int CMainReBarPanel::GetReBarHeight() const {
  // The test covers both no rebar and a handle whose window has since been destroyed.
  if (!::IsWindow(m_hReBar)) return 0;
  return static_cast<int>(::SendMessageW(m_hReBar, RB_GETBARHEIGHT, 0, 0));
}

LRESULT CMainReBarPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    // Nothing is drawn here; validating clears the update region, without which Windows would keep
    // sending WM_PAINT.
    case WM_PAINT:
      ::ValidateRect(m_hWnd, nullptr);
      return 0;
    case WM_SIZE:
      if (::IsWindow(m_hReBar)) ::MoveWindow(m_hReBar, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Other notifications, and height changes from other ids, go on to CWnd.
      if (header != nullptr && header->code == RBN_HEIGHTCHANGE && IsModuleReBar(header->idFrom)) {
        theModuleTabSet.OnRebarHeightChange(this);
        return 0;
      }
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
