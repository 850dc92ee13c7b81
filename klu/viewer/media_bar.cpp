// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/media_bar.h"

#include "klu/utils/control_window.h"

// Creates the bar's window through CreateControlWindow, under kClassName and with no class styles.
BOOL CKluMediaBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControlWindow(*this, kClassName, 0, style, rect, parent, id);
}
