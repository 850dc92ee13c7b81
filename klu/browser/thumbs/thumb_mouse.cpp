// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail control's mouse: which item class gets each button and move message, when a
// press changes the selection at once and when only at its release (so that dragging a
// multiple selection keeps it), the drag of the selection, the hot item, the wheel (scrolling,
// and Ctrl + wheel stepping the view mode), and the rubber band over empty space with its
// scrolling while the cursor is held outside the view.
#include <cmath>
#include <utility>

#include "kba/folder_api.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/thumbs/mouse_tools.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kAutoScrollPeriod = 62;

bool Inside(const SThumbLayoutEntry& cell, POINT content) {
  return content.x >= cell.left && content.x <= cell.right && content.y >= cell.top && content.y <= cell.bottom;
}

// The scroll amount of `delta` wheel units at `step` pixels a notch, rounded half up and then
// truncated toward zero: a notch toward the user (-120) at 75 pixels is -74.
int WheelLines(int step, int delta) {
  return static_cast<int>(static_cast<double>(step) * delta / WHEEL_DELTA + 0.5);
}

}  // namespace

// ---- Entry flags, capture and the tool ----

void CKluBrowserThumbCtrl::SetEntryFlags(KDAITEM item, uint32_t flags) {
  void* value = nullptr;
  if (!GetItemEntry(item, nullptr) || FAILED(folder_->GetSlotData(item, slot_, &value))) return;
  SThumbLayoutEntry& entry = layout_[reinterpret_cast<uintptr_t>(value) - 1];
  entry.flags = (entry.flags & 0xFFFFu) | (flags & 0xFFFF0000u);
}

uint32_t CKluBrowserThumbCtrl::GetEntryFlags(KDAITEM item) const {
  SThumbLayoutEntry entry;
  return GetItemEntry(item, &entry) ? entry.flags & 0xFFFF0000u : 0;
}

void CKluBrowserThumbCtrl::SetCapturedItem(KDAITEM item) {
  captured_ = item;
  if (item) ::SetCapture(m_hWnd);
}

void CKluBrowserThumbCtrl::ReleaseCapturedItem() {
  if (captured_ && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  captured_ = nullptr;
  pressOnItem_ = FALSE;
  leftPressed_ = rightPressed_ = middlePressed_ = FALSE;
}

void CKluBrowserThumbCtrl::CancelMouseTool() {
  if (!tool_) return;
  tool_->Cancel();
  delete std::exchange(tool_, nullptr);
  StopAutoScroll();
}

BOOL CKluBrowserThumbCtrl::PreTranslateMessage(MSG* msg) {
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  if (msg->message >= WM_MOUSEMOVE && msg->message <= WM_MOUSEHWHEEL && tooltip_.m_hWnd) tooltip_.RelayEvent(msg);
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && tool_) {
    CancelMouseTool();
    return TRUE;
  }
  return FALSE;
}

POINT CKluBrowserThumbCtrl::ClientToView(POINT client) const {
  ConvertPoint(&client, kThumbSpaceClient, kThumbSpaceView, nullptr);
  return client;
}

int CKluBrowserThumbCtrl::CallItemClass(const SThumbLayoutEntry& entry, UINT message, WPARAM keys, POINT client) {
  klu::browser::CKluBrowserItem* items = entry.itemClass;
  if (!items) return 0;
  POINT at = client;
  ConvertPoint(&at, kThumbSpaceClient, kThumbSpaceItem, entry.item);
  const UINT k = static_cast<UINT>(keys);
  const KDAITEM item = entry.item;
  const BOOL deferred = deferredSelection_, focus = focusAtPress_;
  switch (message) {
    case WM_LBUTTONDOWN:
      return items->OnLButtonDown(k, at.x, at.y, item, deferred, focus, m_hWnd);
    case WM_LBUTTONUP:
      return items->OnLButtonUp(k, at.x, at.y, item, deferred, focus, m_hWnd);
    case WM_RBUTTONDOWN:
      return items->OnRButtonDown(k, at.x, at.y, item, deferred, focus, m_hWnd);
    case WM_RBUTTONUP:
      return items->OnRButtonUp(k, at.x, at.y, item, deferred, focus, m_hWnd);
    case WM_MBUTTONDOWN:
      return items->OnMButtonDown(k, at.x, at.y, item, deferred, focus, m_hWnd);
    case WM_MBUTTONUP:
      return items->OnMButtonUp(k, at.x, at.y, item, deferred, focus, m_hWnd);
    case WM_LBUTTONDBLCLK:
      return items->OnLButtonDblClk(k, at.x, at.y, item, m_hWnd);
    case WM_RBUTTONDBLCLK:
      return items->OnRButtonDblClk(k, at.x, at.y, item, m_hWnd);
    case WM_MBUTTONDBLCLK:
      return items->OnMButtonDblClk(k, at.x, at.y, item, m_hWnd);
    case WM_MOUSEMOVE:
      return items->OnMouseMove(k, at.x, at.y, item, m_hWnd);
    default:
      return 0;
  }
}

// ---- Dispatch ----

BOOL CKluBrowserThumbCtrl::OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  const POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_MOUSEWHEEL:
      OnMouseWheel(wParam);
      return TRUE;
    case WM_MOUSEHWHEEL:
      OnHorizontalWheel(wParam);
      return FALSE;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return TRUE;
    case WM_SETCURSOR:
      if (!OnSetCursor()) return FALSE;
      *result = TRUE;
      return TRUE;
    default:
      break;
  }
  if (!folder_ || !browser_) return FALSE;
  if (captured_) return OnCapturedMessage(message, wParam, client, result);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return OnPress(message, wParam, client);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return OnRelease(message, wParam, client);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      return OnDoubleClick(message, wParam, client);
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, client);
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL CKluBrowserThumbCtrl::OnCapturedMessage(UINT message, WPARAM keys, POINT client, LRESULT* result) {
  SThumbLayoutEntry entry;
  if (!GetItemEntry(captured_, &entry)) return TRUE;
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
    focusAtPress_ = IsFocusWithin();
    deferredSelection_ = folder_->IsItemSelected(captured_) == S_OK;
  }
  *result = CallItemClass(entry, message, keys, client);
  return TRUE;
}

// ---- Buttons ----

// A press of any button: the item under it is selected at once unless it already was (then the
// selection waits for the release); a right press on a selected item only moves the focus. A
// left press on empty space starts the rubber band. One press is tracked at a time.
BOOL CKluBrowserThumbCtrl::OnPress(UINT message, WPARAM keys, POINT client) {
  OnButtonDown();
  focusAtPress_ = IsFocusWithin();
  const bool left = message == WM_LBUTTONDOWN, right = message == WM_RBUTTONDOWN;
  const BOOL busy = left ? (rightPressed_ || middlePressed_) : right ? (leftPressed_ || middlePressed_)
                                                                     : (leftPressed_ || rightPressed_);
  if (busy) return FALSE;
  SetFocus();
  ::SetCapture(m_hWnd);
  (left ? leftPressed_ : right ? rightPressed_ : middlePressed_) = TRUE;
  pressedEntry_ = SThumbLayoutEntry{};
  pressOnItem_ = HitTest(client, kThumbSpaceClient, &pressedEntry_);
  if (pressOnItem_) {
    const KDAITEM item = pressedEntry_.item;
    deferredSelection_ = folder_->IsItemSelected(item) == S_OK;
    if (right && deferredSelection_)
      browser_->SelectItem(item);
    else if (right || !deferredSelection_)
      browser_->ClickItem(item, !right && (keys & MK_SHIFT), !right && (keys & MK_CONTROL), TRUE);
    return CallItemClass(pressedEntry_, message, keys, client) != 0;
  }
  if (!left) return FALSE;
  if (!tool_) tool_ = CKluBrowserTool_MouseSelect::Create(browser_, this);
  return tool_ && tool_->OnLButtonDown(ClientToView(client)) != 0;
}

// The release: the band adds its items, a press on an item gets its deferred selection, and a
// plain release over empty space clears the selection.
BOOL CKluBrowserThumbCtrl::OnRelease(UINT message, WPARAM keys, POINT client) {
  const bool left = message == WM_LBUTTONUP, right = message == WM_RBUTTONUP;
  BOOL& pressed = left ? leftPressed_ : right ? rightPressed_ : middlePressed_;
  if (!pressed) return FALSE;
  int answer = 0;
  if (left && tool_) {
    answer = tool_->OnLButtonUp(ClientToView(client));
    delete std::exchange(tool_, nullptr);
    StopAutoScroll();
  } else if (pressOnItem_) {
    if (!right && deferredSelection_)
      browser_->ClickItem(pressedEntry_.item, (keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0, TRUE);
    SThumbLayoutEntry entry;
    if (GetItemEntry(pressedEntry_.item, &entry)) answer = CallItemClass(entry, message, keys, client);
    pressOnItem_ = FALSE;
  } else if (!(keys & (MK_SHIFT | MK_CONTROL))) {
    browser_->ClickItem(nullptr, FALSE, FALSE, TRUE);
  }
  pressed = FALSE;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  return answer != 0;
}

BOOL CKluBrowserThumbCtrl::OnDoubleClick(UINT message, WPARAM keys, POINT client) {
  OnButtonDown();
  SThumbLayoutEntry entry;
  return HitTest(client, kThumbSpaceClient, &entry) && CallItemClass(entry, message, keys, client) != 0;
}

// ---- Move, leave and cursor ----

void CKluBrowserThumbCtrl::OnMouseMove(WPARAM keys, POINT client) {
  if (!leaveTracking_) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    leaveTracking_ = ::TrackMouseEvent(&track);
  }
  // A release this control never saw (a drag's own loop took it) ends the press.
  if ((leftPressed_ && !(keys & MK_LBUTTON)) || (rightPressed_ && !(keys & MK_RBUTTON))) {
    leftPressed_ = rightPressed_ = FALSE;
    pressOnItem_ = FALSE;
  }
  if (tool_) {
    const POINT view = ClientToView(client);
    tool_->OnMouseMove(view);
    const RECT area = GetViewRect();
    const bool inside =
        view.x >= 0 && view.y >= 0 && view.x < area.right - area.left && view.y < area.bottom - area.top;
    if (inside)
      StopAutoScroll();
    else if (!autoScrollTimer_)
      autoScrollTimer_ = SetTimer(kThumbTimerAutoScroll, kAutoScrollPeriod, nullptr) != 0;
  } else if ((leftPressed_ || rightPressed_) && pressOnItem_) {
    POINT content = client;
    ConvertPoint(&content, kThumbSpaceClient, kThumbSpaceContent, nullptr);
    if (!Inside(pressedEntry_, content)) {
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      BeginSelectionDrag();
    }
  }
  folder_->LockChangeNotify(TRUE, FALSE);
  SThumbLayoutEntry entry;
  if (HitTest(client, kThumbSpaceClient, &entry)) {
    SetHotItem(entry.item);
    CallItemClass(entry, WM_MOUSEMOVE, keys, client);
  } else {
    SetHotItem(nullptr);
  }
  folder_->LockChangeNotify(FALSE, TRUE);
  UpdateTooltipHover(client, kThumbSpaceClient);
}

// The cursor going onto the tooltip keeps the hot item.
void CKluBrowserThumbCtrl::OnMouseLeave() {
  if (!IsCursorOnToolTip()) SetHotItem(nullptr);
  leaveTracking_ = FALSE;
}

BOOL CKluBrowserThumbCtrl::OnSetCursor() {
  const DWORD at = ::GetMessagePos();
  POINT client{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  ConvertPoint(&client, kThumbSpaceScreen, kThumbSpaceClient, nullptr);
  SThumbLayoutEntry entry;
  if (!folder_ || !HitTest(client, kThumbSpaceClient, &entry) || !entry.itemClass) return FALSE;
  POINT item = client;
  ConvertPoint(&item, kThumbSpaceClient, kThumbSpaceItem, entry.item);
  return entry.itemClass->OnSetCursor(item.x, item.y, entry.item, m_hWnd) != 0;
}

// ---- Wheel ----

void CKluBrowserThumbCtrl::StartWheelTimer() {
  lastWheel_ = static_cast<DWORD>(::GetMessageTime());
  if (!wheelTimer_) wheelTimer_ = SetTimer(kThumbTimerWheel, kThumbWheelPeriod, nullptr) != 0;
}

// Ctrl + wheel steps the view mode; otherwise (Shift alone included) the view scrolls by line
// steps, drawing cheaply until timer 1 renders in full once the wheel has been quiet.
void CKluBrowserThumbCtrl::OnMouseWheel(WPARAM wParam) {
  const WPARAM keys = LOWORD(wParam);
  const int delta = static_cast<short>(HIWORD(wParam));
  if ((keys & MK_SHIFT) && (keys & MK_CONTROL)) return;
  if (keys & MK_CONTROL) {
    if (!browser_) return;
    const bool extraLarge = KdaFolderGetExtraLargeImageList() != nullptr;
    const int mode = browser_->GetListMode();
    browser_->SetListMode(delta >= 0 ? CKluBrowser::ViewModeForWheelUp(mode, extraLarge)
                                     : CKluBrowser::ViewModeForWheelDown(mode, extraLarge));
    return;
  }
  if (!vBar_) return;
  ScrollTo(-1, ScrollPositions().y - WheelLines(kThumbLineStep, delta), FALSE);
  StartWheelTimer();
}

void CKluBrowserThumbCtrl::OnHorizontalWheel(WPARAM wParam) {
  const WPARAM keys = LOWORD(wParam);
  if ((keys & (MK_SHIFT | MK_CONTROL)) || !hBar_) return;
  const int delta = static_cast<short>(HIWORD(wParam));
  ScrollTo(ScrollPositions().x + WheelLines(kThumbLineStep, delta), -1, FALSE);
  StartWheelTimer();
}

// ---- Scrolling while a tool's cursor is outside the view ----

void CKluBrowserThumbCtrl::StopAutoScroll() {
  if (autoScrollTimer_) KillTimer(kThumbTimerAutoScroll);
  autoScrollTimer_ = FALSE;
}

// A line step per tick toward the cursor along each axis whose bar is not at that end yet, sent
// as the bars' own line and end requests with redrawing off; the band then grows to the cursor.
void CKluBrowserThumbCtrl::OnAutoScrollTimer() {
  if (!tool_) return StopAutoScroll();
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ConvertPoint(&cursor, kThumbSpaceScreen, kThumbSpaceView, nullptr);
  const RECT area = GetViewRect();
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (cursor.x >= 0 && cursor.y >= 0 && cursor.x < width && cursor.y < height) return StopAutoScroll();
  const auto direction = [&](int bar, BOOL shown, int along, int size) {
    const int wanted = along >= size ? 1 : along < 0 ? -1 : 0;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
    if (!wanted || !shown || !::GetScrollInfo(m_hWnd, bar, &info)) return 0;
    if ((wanted > 0 && info.nPos >= info.nMax) || (wanted < 0 && info.nPos <= info.nMin)) return 0;
    return wanted;
  };
  const int dx = direction(SB_HORZ, hBar_, cursor.x, width), dy = direction(SB_VERT, vBar_, cursor.y, height);
  if (!dx && !dy) return;
  SendMessage(WM_SETREDRAW, FALSE);
  if (dx) {
    SendMessage(WM_HSCROLL, dx > 0 ? SB_LINERIGHT : SB_LINELEFT);
    SendMessage(WM_HSCROLL, SB_ENDSCROLL);
  }
  if (dy) {
    SendMessage(WM_VSCROLL, dy > 0 ? SB_LINEDOWN : SB_LINEUP);
    SendMessage(WM_VSCROLL, SB_ENDSCROLL);
  }
  tool_->OnMouseMove(cursor);
  SendMessage(WM_SETREDRAW, TRUE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}
