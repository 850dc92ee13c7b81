// SPDX-License-Identifier: GPL-3.0-or-later
// The edit that lies over the location chooser's selection field while a location is typed:
// Enter commits and Escape cancels, both by handing the focus back to the combo; losing the
// focus commits.
#pragma once

#include "klu/controls/themed/theme_edit.h"

class CDriveComboBoxCtl;

class CDriveComboEditCtl : public CThemeEdit {
 public:
  static constexpr UINT kId = 103;

  explicit CDriveComboEditCtl(CDriveComboBoxCtl* owningCombo) : combo(owningCombo) {}

  // Set while the combo destroys the edit, so that the focus loss of the destruction commits
  // nothing again.
  BOOL beingDestroyed = FALSE;
  BOOL cancelled = FALSE;

 protected:
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Enter (commit) or Escape (cancel): true when the key was one of them.
  bool HandleKey(WPARAM key);

  CDriveComboBoxCtl* const combo;
};
