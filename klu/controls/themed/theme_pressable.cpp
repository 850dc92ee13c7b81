// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_pressable.h"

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

bool CThemePressable::PressEnd() {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (focusWindow) ::SetFocus(focusWindow);
  if (!pressed) return false;
  const bool click = hot != 0;
  pressed = 0;
  if (!click) Repaint();
  return click;
}

void CThemePressable::NotifyClick() {
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  if (!owner) owner = ::GetParent(m_hWnd);
  const int id = ::GetDlgCtrlID(m_hWnd);
  ::SendMessageW(owner, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(m_hWnd));
}

bool CThemePressable::HandleCommon(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_ERASEBKGND: *result = 1; return true;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      const HDC dc = ::BeginPaint(m_hWnd, &ps);
      if (dc) Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return true;
    }
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wParam)); return true;
    case WM_MOUSEMOVE: TrackMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}); return true;
    case WM_MOUSELEAVE:
      hot = 0;
      Repaint();
      return true;
    case WM_ENABLE: Repaint(); return true;
    default: return false;
  }
}
