// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_list_box.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/region.h"
#include "platform/ui/user.h"

void CThemeListBox::PaintBorder() {
  RECT window{}, client{};
  ::GetWindowRect(m_hWnd, &window);
  ::GetClientRect(m_hWnd, &client);
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  ::OffsetRect(&client, -window.left, -window.top);
  ::OffsetRect(&window, -window.left, -window.top);
  const HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  FillRect3D(dc, window, scheme->clrShadow, scheme->clrHighlight, scheme->clrWindow);
  ::InflateRect(&window, -1, -1);
  Draw3DFrame(dc, window, scheme->clrDarkShadow, scheme->clrDarkShadow);
  ::ReleaseDC(m_hWnd, dc);
}

LRESULT CThemeListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCPAINT) {
    PaintBorder();
    return 0;
  }
  return CListBox::WindowProc(message, wParam, lParam);
}
