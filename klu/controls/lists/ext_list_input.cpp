// SPDX-License-Identifier: GPL-3.0-or-later
// The list's mouse and keyboard: selection, the current row, Shift ranges, check boxes,
// group expansion, hot tracking and the navigation keys.
#include <algorithm>

#include "klu/controls/lists/ext_list_ctrl.h"
#include "platform/gdi/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool KeyHeld(int key) { return GetKeyState(key) < 0; }

}  // namespace

// ---- Mouse ----

void CExtListCtrl::OnLButtonDown(UINT flags, POINT point) {
  if (keyboard) ::SetFocus(m_hWnd);
  if (rows.empty()) {
    CWnd::WindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    return;
  }
  const int i = HitTest(point, FALSE);
  ::SetCapture(m_hWnd);
  mouseDownPoint = point;
  if (checkBoxes && i != -1 && Inside(GetCheckBoxRect(i), point)) {
    ToggleCheck(i);
    if (multiSelect && rows[i]->selected) return;
  }
  const bool ctrl = flags & MK_CONTROL, shift = flags & MK_SHIFT;
  if (multiSelect) {
    bool ctrlApplied = false;
    if (ctrl && i != -1) {
      rows[i]->selected = !rows[i]->selected;
      const int previous = std::exchange(current, i);
      RedrawWnd(this);
      Notify(kExtListCurrentChanged, previous);
      ctrlApplied = true;
    }
    if (!shift) {
      shiftAnchor = -1;
    } else if (shiftAnchor == -1) {
      shiftAnchor = current;
    }
    if (shift && i != -1) {
      const int low = std::min(shiftAnchor, i), high = std::max(shiftAnchor, i);
      for (int k = 0; k < GetItemCount(); ++k) rows[k]->selected = k >= low && k <= high;
      const int previous = std::exchange(current, i);
      if (previous != i) Notify(kExtListCurrentChanged, previous);
      RedrawWnd(this);
    } else if (!ctrlApplied) {
      if (dragItems && i != -1 && rows[i]->selected) {
        deferredClick = TRUE;
      } else {
        SetOnlySelected(i);
        const int previous = std::exchange(current, i);
        RedrawWnd(this);
        Notify(kExtListCurrentChanged, previous);
      }
      mouseDown = TRUE;
    }
  } else if (i != -1) {
    if (i != current) {
      const int previous = std::exchange(current, i);
      RedrawWnd(this);
      Notify(kExtListCurrentChanged, previous);
    }
    mouseDown = TRUE;
  }
  if (groupMode && i != -1 && Inside(GetExpandGlyphRect(i), point)) {
    ToggleExpand(i);
    return;
  }
  CWnd::WindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CExtListCtrl::OnLButtonDblClk(UINT flags, POINT point) {
  const int i = HitTest(point, FALSE);
  dblClkIndex = i;
  const bool inBox = checkBoxes && i != -1 && Inside(GetCheckBoxRect(i), point);
  if (!groupMode || i == -1) {
    if (inBox) {
      ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
      return;
    }
    Notify(kExtListDoubleClick, i);
    CWnd::WindowProc(WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
    return;
  }
  if (inBox) {
    ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(point.x, point.y));
  } else {
    ToggleExpand(i);
  }
}

void CExtListCtrl::OnMouseMove(UINT /*flags*/, POINT point) {
  if (dragging) return OnDragMove(point);
  if (mouseDown && dragItems) {
    const int dx = std::abs(point.x - mouseDownPoint.x), dy = std::abs(point.y - mouseDownPoint.y);
    if (dx <= GetSystemMetrics(SM_CXDRAG) && dy <= GetSystemMetrics(SM_CYDRAG)) return;
    if (current != -1) {
      BeginDrag(current);
      deferredClick = FALSE;
    }
    if (dragging) OnDragMove(point);
    return;
  }
  if (mouseDown) return;
  const int hit = HitTest(point, FALSE);
  if (hit != hotIndex) {
    const int old = std::exchange(hotIndex, hit);
    RedrawItem(old);
    RedrawItem(hit);
  }
  if (hotIndex != -1 && !tracking) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    tracking = ::TrackMouseEvent(&track);
  }
}

void CExtListCtrl::OnMouseLeave() {
  tracking = FALSE;
  const int old = std::exchange(hotIndex, -1);
  RedrawItem(old);
}

// ---- Check boxes ----

void CExtListCtrl::ToggleCheck(int index) {
  ExtListItem* item = GetItem(index);
  if (!item) return;
  const int state = item->check == 1 ? 0 : 1;
  if (multiSelect && item->selected) {
    for (ExtListItem* row : rows) {
      if (!row->selected) continue;
      row->check = state;
      row->enabled = state;
    }
    RedrawWnd(this);
    Notify(kExtListCheckToggled, -1);
    return;
  }
  item->check = state;
  item->enabled = state;
  RedrawItem(index);
  Notify(kExtListCheckToggled, index);
}

// ---- Keyboard ----

BOOL CExtListCtrl::PreTranslateMessage(MSG* msg) {
  if (keyboard && msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && OnKeyDown(static_cast<UINT>(msg->wParam))) {
    return TRUE;
  }
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST && ::IsWindow(toolTip.m_hWnd)) {
    toolTip.RelayEvent(msg);
    toolTip.Activate(TRUE);
  }
  return FALSE;
}

BOOL CExtListCtrl::OnKeyDown(UINT key) {
  if (dragging) {
    if (key == VK_ESCAPE) {
      CancelDrag();
      ::ReleaseCapture();
      mouseDown = deferredClick = FALSE;
      RedrawWnd(this);
    }
    return TRUE;
  }
  if (!(keyOptions & 2) && (key == VK_ADD || key == VK_SUBTRACT)) {
    key == VK_ADD ? OnKeyExpand() : OnKeyCollapse();
    return TRUE;
  }
  if (!(keyOptions & 1) && (key == VK_INSERT || key == VK_DELETE)) {
    key == VK_INSERT ? Notify(kExtListInsertKey, current) : Notify(kExtListDeleteKey, 0);
    if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
    return TRUE;
  }
  if (multiSelect && key == 'A' && KeyHeld(VK_CONTROL)) {
    for (ExtListItem* row : rows) row->selected = 1;
    const int previous = current;
    if (current == -1 && !rows.empty()) current = 0;
    Notify(kExtListCurrentChanged, previous);
    RedrawWnd(this);
    return TRUE;
  }
  if (key == VK_SPACE && checkBoxes && current != -1) {
    ToggleCheck(current);
    return TRUE;
  }
  if (key == VK_TAB) {
    const HWND parent = ::GetParent(m_hWnd);
    if (const HWND next = ::GetNextDlgTabItem(parent, m_hWnd, KeyHeld(VK_SHIFT))) ::SetFocus(next);
    return TRUE;
  }
  return OnNavigationKey(key);
}

BOOL CExtListCtrl::OnNavigationKey(UINT key) {
  if (key < VK_PRIOR || key > VK_DOWN) return FALSE;
  const int n = GetItemCount();
  if (n < 2) return TRUE;
  const int c = current, v = visibleRows, cols = std::max(1, columns), rpc = rowsPerColumn;
  const bool grid = viewMode == kExtListGrid, cols_mode = viewMode == kExtListColumns;
  int target = c;
  switch (key) {
    case VK_PRIOR:
      if (cols_mode) return TRUE;
      target = grid ? c - (v - 1) * cols : c - v + 1;
      break;
    case VK_NEXT:
      if (cols_mode) return TRUE;
      target = grid ? c + (v - 1) * cols : c + v - 1;
      break;
    case VK_END:
      target = n - 1;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_LEFT:
      if (cols_mode && c < rpc) return TRUE;
      target = cols_mode ? c - rpc : c - 1;
      break;
    case VK_UP:
      if (grid && c < cols) return TRUE;
      target = grid ? c - cols : c - 1;
      break;
    case VK_RIGHT:
      if (cols_mode && c >= n - rpc) return TRUE;
      target = cols_mode ? c + rpc : c + 1;
      break;
    default:  // VK_DOWN
      if (grid && c >= n - cols) return TRUE;
      target = grid ? c + cols : c + 1;
      break;
  }
  target = std::clamp(target, 0, n - 1);
  if (target != c) MoveCurrentByKey(target);
  return TRUE;
}

void CExtListCtrl::MoveCurrentByKey(int target) {
  const int c = current;
  if (multiSelect) {
    const bool shift = KeyHeld(VK_SHIFT);
    if (!shift) {
      shiftAnchor = -1;
    } else if (shiftAnchor == -1) {
      shiftAnchor = c;
    }
    const int low = shift ? std::min(shiftAnchor, target) : target;
    const int high = shift ? std::max(shiftAnchor, target) : target;
    for (int k = 0; k < GetItemCount(); ++k) rows[k]->selected = k >= low && k <= high;
  }
  current = target;
  Notify(kExtListCurrentChanged, c);
  if (!EnsureVisible(target)) {
    if (multiSelect) {
      RedrawWnd(this);
    } else {
      if (c != -1) RepaintRowNow(c, FALSE);
      RepaintRowNow(target, TRUE);
    }
  }
  if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
}

BOOL CExtListCtrl::EnsureVisible(int index) {
  const RECT area = GetListRect();
  const RECT r = GetItemRect(index);
  if (index < 0 || index >= GetItemCount() || (r.top >= area.top && r.bottom <= area.bottom && r.right > r.left)) {
    return FALSE;
  }
  const int v = visibleRows, cols = std::max(1, columns);
  const bool above = area.bottom >= r.bottom;
  int row = 0;
  if (viewMode == kExtListRows) row = above ? index : index - v + 2;
  if (viewMode == kExtListGrid) row = above ? index / cols : index / cols - v + 2;
  ::SendMessageW(m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(std::max(0, row))), 0);
  ::SendMessageW(m_hWnd, WM_VSCROLL, SB_ENDSCROLL, 0);
  RedrawWnd(this);
  return TRUE;
}

void CExtListCtrl::RepaintRowNow(int index, BOOL selected) {
  const HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  PaintItem(dc, index, selected, TRUE);
  ::ReleaseDC(m_hWnd, dc);
}
