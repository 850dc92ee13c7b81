// SPDX-License-Identifier: GPL-3.0-or-later
// The token tree of the template dialog. It paints its rows itself, flat and without
// indentation: a category is a raised row with an open or closed mark in a glyph column, a
// token a plain row beneath it. A double click anywhere on the selected row acts on it, and
// the pointer keeps the shape it had when it entered the tree.
#pragma once

#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/afx/afxtree.h"

class CExifTree : public CTreeCtrl {
 public:
  // The width of the glyph column in front of every row's text.
  static constexpr int kGlyphColumn = 4 + 12;
  static constexpr int kGlyphHeight = 16;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPaint();
  // The visible rows from the first visible one, into the memory context.
  void DrawItems(CDC& dc);
  void DrawItem(CDC& dc, HTREEITEM item, const RECT& row, BOOL focused);
  void DrawGlyph(CDC& dc, const RECT& row, BOOL expanded, COLORREF colour);
  LPARAM DoubleClickPoint(LPARAM lParam) const;
  void MeasurePaintedArea();

  CRect client;
  // The painted area: horizontal scroll offset and width, vertical offset and height.
  int scrollX = 0, areaWidth = 0;
  int scrollY = 0, areaHeight = 0;
};
