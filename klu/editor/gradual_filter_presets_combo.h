// SPDX-License-Identifier: GPL-3.0-or-later
// The combo box of the gradual filter's named presets on the editor's option bar: an owner-drawn
// fixed drop-down list with strings. It starts empty; the gradual filter tool fills and selects it.
#pragma once

#include "klu/controls/themed/theme_combo_box.h"

class CGradualFilterPresetsComboBox : public CThemeComboBox {
 public:
  static constexpr DWORD kStyle = WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;

  // The box under the parent with that id and width, and the list's height.
  BOOL Create(CWnd* parent, UINT id, int width, int listHeight, HFONT font);
};
