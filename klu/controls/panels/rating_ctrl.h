// SPDX-License-Identifier: GPL-3.0-or-later
// The rating of a photo as a row of six small icons (no rating, then one to five stars): the
// chosen one in colour, the others in grey, faded while the control is disabled. A click
// picks a cell and tells the parent, which may refuse it; in the multiple-choice mode every
// cell is toggled on its own, as a filter condition.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxwnd.h"

// Sent to the parent on a pick: wParam the control id (low word) and the cell (high word),
// lParam the control's window; in the single-choice mode a nonzero answer refuses the pick.
constexpr UINT WM_EXT_RATINGPICKED = 0x808D;

class CExtRatingCtrl : public CWnd {
 public:
  static constexpr int kCells = 6;
  static constexpr int kCellSize = 14;
  static constexpr int kFirstIcon = 9;

  CExtRatingCtrl();
  ~CExtRatingCtrl() override;

  // FALSE when the window class or the window cannot be made.
  BOOL Create(CWnd* parent, const RECT& rect, int rating, UINT id, BOOL visible, BOOL transparent);
  // Takes the place and id of the dialog's control; nothing when there is none.
  BOOL CreateFromPlaceholder(CWnd* dialog, UINT id, int rating, BOOL visible, BOOL transparent);
  void SetRating(int rating);
  int GetRating() const { return nRating; }
  void SetBkColor(COLORREF colour) { clrBack = colour; }
  static SIZE GetIdealSize() { return SIZE{kCells * kCellSize, kCellSize}; }
  // The cell's square in client coordinates.
  RECT CellRect(int cell) const;

  CWnd* pNotifyWnd = nullptr;
  int nRating = 0;
  BOOL bTransparent = TRUE;
  COLORREF clrBack;
  BOOL bMultiSelect = FALSE;
  int abSelected[kCells] = {};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target);
  void Repaint();
  void Pick(POINT point);

  HIMAGE hColorStrip = 0;
  HIMAGE hGreyStrip = 0;
  HIMAGE hDisabledStrip = 0;
};

// Only while the control's window exists.
void DDX_ExtRatingCtrl(CDataExchange* pDX, CExtRatingCtrl& control, int& value);
