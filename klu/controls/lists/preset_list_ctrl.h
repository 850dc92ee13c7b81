// SPDX-License-Identifier: GPL-3.0-or-later
// The two-level check list of the filter preset dialogs: group heads with their entries,
// where a head's check follows its entries and checking a head checks them all.
#pragma once

#include "klu/controls/lists/ext_list_ctrl.h"

// Filled a group head first (level 0, head flag), then its entries (level 1).
class CPresetListCtrl : public CExtListCtrl {
 public:
  CPresetListCtrl();

  // Every head takes 0 when none of its entries is checked (or it has none), 1 when all
  // are, else 2; a head is enabled exactly when its state is not 0.
  void UpdateGroupChecks();
  // The check box of row `index` was clicked: unchecked becomes checked, checked or mixed
  // becomes unchecked; a head passes it to its entries, an entry updates its head.
  void ToggleCheck(int index) override;

 protected:
  // The window colour with a band two items wide at the left, shaded darker towards the edge.
  void DrawBackground(HDC dc) override;
  // The row's text beside its check box: heads in bold, three item widths and 3 pixels in,
  // entries two item widths past their level; grey when the row or the list is disabled.
  void DrawLabel(HDC dc, int index, BOOL selected, const RECT* rect) override;
};

// The page list of the preferences sheet: the base list with keyboard handling.
class CPreferencesList : public CExtListCtrl {
 public:
  CPreferencesList() { EnableKeyboardFocus(TRUE); }
};
