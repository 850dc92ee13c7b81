// SPDX-License-Identifier: GPL-3.0-or-later
// The scroll bar class's wrappers that fill in the structures' sizes. They call no other
// member of the class, since the object may be a plain CWnd of the handle map.
#include <algorithm>

#include "platform/ui/afx/afxctl.h"

namespace {

BOOL GetBarInfo(HWND bar, LPSCROLLINFO info, UINT mask) {
  if (info == nullptr) return FALSE;
  info->cbSize = sizeof(SCROLLINFO);
  info->fMask = mask;
  return ::GetScrollInfo(bar, SB_CTL, info);
}

}  // namespace

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
  if (lpScrollInfo == nullptr) return FALSE;
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw);
  return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) const {
  return GetBarInfo(m_hWnd, lpScrollInfo, nMask);
}

// A page of n positions leaves the thumb n - 1 short of the range's end; no page leaves it
// at the end.
int CScrollBar::GetScrollLimit() const {
  SCROLLINFO info{};
  if (!GetBarInfo(m_hWnd, &info, SIF_RANGE | SIF_PAGE)) return 0;
  return info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
}

BOOL CScrollBar::GetScrollBarInfo(PSCROLLBARINFO pScrollInfo) const {
  if (pScrollInfo == nullptr) return FALSE;
  pScrollInfo->cbSize = sizeof(SCROLLBARINFO);
  return ::GetScrollBarInfo(m_hWnd, OBJID_CLIENT, pScrollInfo);
}
