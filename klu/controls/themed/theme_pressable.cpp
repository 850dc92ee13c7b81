// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_pressable.h"

#include "klu/utils/control_messages.h"
#include "klu/utils/control_window.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

void RegisterThemedControlClass(const wchar_t* name, UINT extraStyles) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(nullptr, name, &wc)) return;
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW | extraStyles;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

BOOL CThemePressable::CreateChild(const wchar_t* className, CWnd* parent, const CString& caption, const RECT& rect,
                                  UINT id, DWORD style) {
  return CreateEx(0, className, caption, WS_CHILD | style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CThemePressable::Repaint() {
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CThemePressable::TrackMove(POINT point) {
  if (::GetCapture() == m_hWnd) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int inside = ::PtInRect(&client, point) ? 1 : 0;
    if (inside != hot) {
      hot = inside;
      Repaint();
    }
    return;
  }
  if (hot) return;
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, HOVER_DEFAULT};
  ::TrackMouseEvent(&track);
  hot = 1;
  Repaint();
}

void CThemePressable::PressStart() {
  pressed = 1;
  Repaint();
  ::SetCapture(m_hWnd);
}

bool CThemePressable::PressEnd(bool giveFocus) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (giveFocus && focusWindow) ::SetFocus(focusWindow);
  if (!pressed) return false;
  const bool click = hot != 0;
  pressed = 0;
  if (!click) Repaint();
  return click;
}

HWND NotificationTarget(HWND control) {
  const HWND owner = ::GetWindow(control, GW_OWNER);
  return owner ? owner : ::GetParent(control);
}

void CThemePressable::NotifyClick() {
  ::SendMessageW(NotificationTarget(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), 0),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

void CThemePressable::CompleteClick(bool giveFocus) {
  if (!PressEnd(giveFocus)) return;
  Repaint();
  NotifyClick();
}

void CThemePressable::RunDropDown(bool setPressed) {
  if (setPressed) pressed = 1;
  dropDownRunning = 1;
  Repaint();
  const HWND self = m_hWnd;
  const int chosen = dropDown(self, dropDownContext);
  dropDownRunning = 0;
  pressed = 0;
  Repaint();
  if (chosen) return;
  RECT window{};
  ::GetWindowRect(self, &window);
  SwallowClosingPress(self, window);
}

bool SwallowClosingPress(HWND button, const RECT& zone) {
  MSG waiting{};
  bool removed = false;
  // A quick second press on a class with double clicks arrives as WM_LBUTTONDBLCLK.
  while (::PeekMessageW(&waiting, button, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE)) {
    if (waiting.message == WM_LBUTTONUP || !::PtInRect(&zone, waiting.pt)) break;
    if (!TakeQueuedMessage(button, waiting.message, waiting.message, &waiting)) break;
    removed = true;
  }
  return removed;
}

bool CThemePressable::HandleCommon(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_ERASEBKGND: *result = 1; return true;
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); });
    case WM_MOUSEMOVE: TrackMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}); return true;
    case WM_MOUSELEAVE:
      hot = 0;
      Repaint();
      return true;
    case WM_ENABLE: Repaint(); return true;
    default: return false;
  }
}
