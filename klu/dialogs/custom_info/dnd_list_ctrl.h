// SPDX-License-Identifier: GPL-3.0-or-later
// A report list whose rows the user reorders by dragging them with the left button: while a
// row is dragged a red bar with two arrowheads marks the place it will go, between rows or
// after the last one.
#pragma once

#include "klu/controls/lists/adv_header_ctrl.h"
#include "platform/ui/afx/afxlist.h"

class CDNDListCtrl : public CListCtrl {
 public:
  // The colour of the drop marker.
  static constexpr COLORREF kMarkerColour = RGB(220, 51, 0);

  // Moves row `from` (every column) to the place before row `to` (the row count: after the
  // last). Nothing when the move would change nothing or an index lies outside 0..count.
  void MoveRow(int from, int to);
  int DraggedRow() const { return dragRow; }
  int DropPlace() const { return dropPlace; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnLButtonDown(WPARAM keys, LPARAM point);
  void OnMouseMove(WPARAM keys, POINT point);
  void OnLButtonUp();
  int HotRow(POINT point) const;
  // The drop place under the point: the hot row, or before the first or after the last row.
  int PlaceAt(POINT point) const;
  void CancelDrag();
  void EraseMarker(int place);
  void DrawMarker(int place);
  int MarkerY(int place) const;
  int ColumnCount() const;

  int dragRow = -1;
  int dropPlace = -1;
};

// The list of the custom information editor: the reorderable list whose header tells it when
// a column's divider has been dragged.
class CXListCtrl : public CDNDListCtrl {
 public:
  CAdvHeaderCtrl header;

 protected:
  void PreSubclassWindow() override;
};
