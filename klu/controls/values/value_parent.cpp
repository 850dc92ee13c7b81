// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/values/value_parent.h"

#include <cmath>

#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/user.h"

namespace {

// Keeps a value control and its buddy field in step and delays the EN_CHANGE that goes to the
// dialog. A change made in the buddy moves the control at once and leaves the value pending on a
// timer; when it fires, WindowProc syncs the buddy, notifies and clears the pending value. Two
// flags break the loop between the windows: inUpdate ignores buddy changes made by SyncBuddy, and
// skipNextBuddyUpdate spares the text the user is typing.
constexpr UINT_PTR kNotifyTimer = 1;

}  // namespace

int ValueNotifyDelay() { return theThemeManager.GetFilterPreviewTimer(); }

void PassFocusToBuddy(CExtSliderSpin* buddy, HWND previous) {
  if (buddy) {
    buddy->FocusWithSelection();
  } else if (previous) {
    ::SetFocus(previous);
  }
}

void ValidatePaint(HWND hwnd) {
  // Without the BeginPaint and EndPaint pair the window would stay invalid and WM_PAINT would keep
  // coming.
  PAINTSTRUCT ps{};
  ::BeginPaint(hwnd, &ps);
  ::EndPaint(hwnd, &ps);
}

void CExtValueParent::SyncBuddy(float value) {
  if (!buddy) return;
  inUpdate = 1;
  if (skipNextBuddyUpdate) {
    skipNextBuddyUpdate = 0;
  } else {
    buddy->SetValue(value);
    const HWND focus = ::GetFocus();
    if (focus && (focus == buddy->m_hWnd || focus == ControlWindow())) buddy->FocusWithSelection();
  }
  inUpdate = 0;
}

void CExtValueParent::SendChange() {
  ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE),
                 reinterpret_cast<LPARAM>(ControlWindow()));
}

void CExtValueParent::NotifyChange(float value) {
  // After 1.0 was told, 1.0005 is dropped and 1.002 is sent. The FLT_MAX start value lets the
  // first ordinary value through.
  if (std::fabs(lastNotified - value) < 0.001f) return;
  lastNotified = value;
  SendChange();
}

void CExtValueParent::HoldBack(float value) {
  // CancelPending also resets pendingValue, so the new value is stored only after it.
  CancelPending();
  timer = ::SetTimer(m_hWnd, kNotifyTimer, static_cast<UINT>(ValueNotifyDelay()), nullptr);
  pendingValue = value;
}

void CExtValueParent::CancelPending() {
  if (timer) ::KillTimer(m_hWnd, kNotifyTimer);
  timer = 0;
  pendingValue = FLT_MAX;
}

void CExtValueParent::OnBuddyChange() {
  if (!buddy || !ControlWindow() || inUpdate) return;
  const int reason = buddy->GetChangeReason();
  // Only a drag, a spin or typing in the buddy counts; other reasons start no delay.
  if (reason != SCR_DRAG && reason != SCR_SPIN && reason != SCR_TYPING) return;
  const float value = buddy->GetValue();
  skipNextBuddyUpdate = 1;
  HoldBack(value);
  ShowInControl(value);
}

LRESULT CExtValueParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) != kValueEditId || HIWORD(wParam) != EN_CHANGE) break;
      OnBuddyChange();
      return 0;
    case WM_TIMER:
      if (wParam != kNotifyTimer) break;
      if (timer) {
        const float value = pendingValue;
        SyncBuddy(value);
        NotifyChange(value);
        CancelPending();
      }
      return 0;
    case WM_EXT_FLUSHCHANGE:
      if (timer) {
        // A flush skips the 0.001 test, so the dialog is told even of an unchanged value.
        lastNotified = pendingValue;
        SendChange();
        CancelPending();
      }
      return 0;
    case WM_SETFOCUS:
      if (buddy) buddy->FocusWithSelection();
      return 0;
    case WM_ENABLE: EnableParts(static_cast<BOOL>(wParam)); return 0;
    case WM_PAINT: ValidatePaint(m_hWnd); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_DESTROY: CancelPending(); break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
