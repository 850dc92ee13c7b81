// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_list_box.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/control_painting.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/user.h"

void CThemeListBox::PaintBorder() {
  PaintNonClientArea(m_hWnd, [](HDC dc, RECT& window) {
    const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
    FillRect3D(dc, window, scheme->clrShadow, scheme->clrHighlight, scheme->clrWindow);
    ::InflateRect(&window, -1, -1);
    Draw3DFrame(dc, window, scheme->clrDarkShadow, scheme->clrDarkShadow);
  });
}

LRESULT CThemeListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCPAINT) {
    PaintBorder();
    return 0;
  }
  return CListBox::WindowProc(message, wParam, lParam);
}
