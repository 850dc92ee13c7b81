// SPDX-License-Identifier: GPL-3.0-or-later
// The background of the real-window programs' dialogs: the whole client area, edges included,
// in the current colour scheme's face colour.
#pragma once

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/user.h"

// Answers WM_ERASEBKGND: 1, the background erased.
inline LRESULT EraseInSchemeFace(HWND window, HDC dc) {
  RECT client{};
  ::GetClientRect(window, &client);
  FillSolidRect(dc, RECT{0, 0, client.right + 1, client.bottom + 1}, theThemeManager.GetColorScheme(TRUE)->clrFace);
  return 1;
}
