// SPDX-License-Identifier: GPL-3.0-or-later
// A small owner-drawn button with a 3 by 3 grid of anchor points of a rectangle in a frame:
// one point is picked (single choice) or several are switched on and off (multiple choice).
// Changes go to the parent as WM_COMMAND with EN_CHANGE, as an edit would send them.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdd.h"

class CQuarterControl : public CButton {
 public:
  // The values of the cells in reading order; the top left has no bit of its own.
  static constexpr int kCellValues[9] = {0, 1, 2, 4, 8, 16, 32, 64, 128};
  static constexpr int kAllCells = 0xFFF;

  void SetSelection(int value);
  void SetMask(int mask);
  void SetStyle(int style) { multiple = style == 1 ? 1 : 0; }
  int GetSelection() const { return selection; }
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // One mark in the single choice, one per set bit in the multiple choice.
  void DrawMarks(HDC dc, int value, bool erase) const;
  void Click(POINT point);

  int selection = 0;
  int mask = kAllCells;
  int multiple = 0;
};

// Dialog data exchange of the value; nothing without a window.
void DDX_QuarterControl(CDataExchange* dx, CQuarterControl& control, int& value);
