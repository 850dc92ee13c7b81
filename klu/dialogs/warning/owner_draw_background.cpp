// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/warning/owner_draw_background.h"

#include "platform/gdi/draw.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

LRESULT COwnerDrawBackground::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_PAINT: {
      // Painting validates the area without drawing: the background erased on the way is all.
      PAINTSTRUCT paint{};
      ::BeginPaint(m_hWnd, &paint);
      ::EndPaint(m_hWnd, &paint);
      return 0;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL COwnerDrawBackground::OnEraseBkgnd(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  return TRUE;
}
