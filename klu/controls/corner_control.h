// SPDX-License-Identifier: GPL-3.0-or-later
// Picks one of nine anchor positions of a rectangle (corners, edge middles, centre),
// numbered row by row from 0 top left to 8 bottom right, among those the owner allows.
// A change goes to the parent as WM_COMMAND with EN_CHANGE, as an edit would send it.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdd.h"

class CCornerControl : public CButton {
 public:
  static constexpr int kCorners = 0x145;
  static constexpr int kAllButCentre = 0xFEF;
  static constexpr int kAll = 0xFFF;

  // Moves the mark at once when the window exists; stores the position in any case.
  void SetCorner(int position);
  int GetCorner() const { return corner; }
  // Takes effect for clicks at once, for the boxes at the next painting.
  void SetCornerMask(int value);
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Clears the mark of `from` and draws the mark of `to` on the window.
  void MoveMark(int from, int to);

  int corner = 0;
  int mask = kAll;
};

// Dialog data exchange of the position; nothing without a window.
void DDX_CornerControl(CDataExchange* dx, CCornerControl& control, int& value);
