// SPDX-License-Identifier: GPL-3.0-or-later
// The tip class's tool wrappers: a tool is named by the window that owns it and its id.
#include "platform/ui/afx/afxctl.h"
#include "platform/win/resource.h"

namespace {

// A whole-window tool (id 0) belongs to the window's parent, which hears its notifications,
// and is named by the window's handle; a window without a parent owns its tool itself.
TTTOOLINFOW ToolInfo(HWND window, UINT_PTR id) {
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  if (id != 0) {
    info.hwnd = window;
    info.uId = id;
    return info;
  }
  HWND parent = ::GetParent(window);
  info.hwnd = parent != nullptr ? parent : window;
  info.uId = reinterpret_cast<UINT_PTR>(window);
  info.uFlags = TTF_IDISHWND;
  return info;
}

}  // namespace

BOOL CToolTipCtrl::SendToolMessage(UINT message, CWnd* pWnd, UINT_PTR nIDTool, LPCWSTR lpszText, LPCRECT lpRectTool) {
  if (pWnd == nullptr || pWnd->m_hWnd == nullptr) return FALSE;
  TTTOOLINFOW info = ToolInfo(pWnd->m_hWnd, nIDTool);
  if (lpRectTool != nullptr) info.rect = *lpRectTool;
  // hinst stays null: string resource ids are loaded from the program's own resources.
  info.lpszText = const_cast<LPWSTR>(lpszText);
  return static_cast<BOOL>(SendMessage(message, 0, reinterpret_cast<LPARAM>(&info)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  return SendToolMessage(TTM_ADDTOOLW, pWnd, nIDTool, lpszText, lpRectTool);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  return AddTool(pWnd, MAKEINTRESOURCEW(nIDText), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) { SendToolMessage(TTM_DELTOOLW, pWnd, nIDTool, nullptr); }

void CToolTipCtrl::UpdateTipText(LPCWSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  SendToolMessage(TTM_UPDATETIPTEXTW, pWnd, nIDTool, lpszText);
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  UpdateTipText(MAKEINTRESOURCEW(nIDText), pWnd, nIDTool);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  SendToolMessage(TTM_NEWTOOLRECTW, pWnd, nIDTool, nullptr, lpRect);
}
