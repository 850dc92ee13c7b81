// SPDX-License-Identifier: GPL-3.0-or-later
// CWnd's members that walk the window tree: the frames above a window and the windows below it.
#include <vector>

#include "platform/ui/afx/afxframe.h"
#include "platform/ui/afx/afxwnd.h"

namespace {

// The children of a window, listed before any of them gets a message, so that a handler
// that destroys or adds windows does not break the walk.
std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

void SendToDescendants(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL only_permanent) {
  for (HWND child : ChildrenOf(parent)) {
    if (!IsWindow(child)) continue;
    if (!only_permanent) {
      SendMessageW(child, message, wParam, lParam);
    } else if (CWnd* wnd = CWnd::FromHandlePermanent(child)) {
      AfxCallWndProc(wnd, child, message, wParam, lParam);
    }
    if (deep && IsWindow(child)) SendToDescendants(child, message, wParam, lParam, deep, only_permanent);
  }
}

// The object of a window when it is a frame.
CFrameWnd* FrameOf(HWND hwnd) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  return wnd != nullptr && wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(wnd) : nullptr;
}

}  // namespace

CFrameWnd* CWnd::GetParentFrame() const {
  if (m_hWnd == nullptr) return nullptr;
  for (HWND hwnd = ::GetParent(m_hWnd); hwnd != nullptr; hwnd = ::GetParent(hwnd)) {
    if (CFrameWnd* frame = FrameOf(hwnd)) return frame;
  }
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  CFrameWnd* frame = FrameOf(m_hWnd);
  if (frame == nullptr) frame = GetParentFrame();
  if (frame == nullptr) return nullptr;
  while (CFrameWnd* above = frame->GetParentFrame()) frame = above;
  return frame;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) const {
  if (m_hWnd == nullptr) return;
  SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}
