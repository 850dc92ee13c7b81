// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/gradual_filter_presets_combo.h"

#include "platform/ui/user.h"

BOOL CGradualFilterPresetsComboBox::Create(CWnd* parent, UINT id, int width, int listHeight, HFONT font) {
  if (!CThemeComboBox::Create(kStyle, RECT{0, 0, width, listHeight}, parent, id)) return FALSE;
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  return TRUE;
}
