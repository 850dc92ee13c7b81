// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's check box: a window of its own (not a subclassed button) with unchecked,
// checked and mixed states, hot tracking and an optional bold caption, drawn by the look
// object. A completed click toggles it (mixed becomes unchecked) and sends WM_COMMAND.
#pragma once

#include "klu/controls/themed/theme_pressable.h"

class CThemeCheckBox : public CThemePressable {
 public:
  CThemeCheckBox();
  ~CThemeCheckBox() override;

  // A child window, not yet visible, with the caption.
  BOOL Create(CWnd* parent, const CString& caption, const RECT& rect, UINT id);
  void SetCheck(int state);
  int GetCheck() const { return checkState; }
  // The check-box part state handed to the look object: 1-4 unchecked normal, hot, pressed,
  // disabled; 5-8 checked; 9-12 mixed; 0 for any other check state.
  int GetPartState() const;

  int useScheme = 0;
  int bold = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target) override;

  int checkState = 0;
};
