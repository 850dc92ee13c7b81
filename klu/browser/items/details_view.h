// SPDX-License-Identifier: GPL-3.0-or-later
// The details view: one row per entry, one cell per shown column of the control's column
// header, in header order and at the header's widths.
#pragma once

#include "klu/browser/items/glass_views.h"

class CKluBrowserColumnArray;

namespace klu::browser {

// The change mask bit of the coordinator for the type tint.
constexpr uint32_t kOptionsTypeTint = 0x2;

class CKluBrowserItem_Details final : public CKluBrowserItem_AreoVisualsBase {
 public:
  // The columns belong to the control; they must outlive the view.
  explicit CKluBrowserItem_Details(const CKluBrowserColumnArray& columns);

  int GetLayoutKind() const override { return kLayoutSingleColumn; }
  void AdjustLabelEditRect(RECT& rect) const override;
  int GetInsertMarkRect(int after, RECT& rect) const override;
  HRESULT DrawPart(const BrowserItemPart& part, const BrowserCellDrawing& cell) override;
  // A light line at the right edge of every column, over the rows of the clip rectangle.
  int DrawBackground(HDC dc, HIMAGE image, const RECT& view, const RECT& clip, bool focus_within) override;
  // The header changed: the cells follow its columns.
  int OnColumnsChanged() override;

  // The width the text of the column at the position needs for the item (the DC holds the
  // font); -1 without a DC, item or text.
  int MeasureCellText(HDC dc, int position, IKdaItem* item) const;

 protected:
  void LayoutParts() override;
  void OnPartOptionsChanged(BrowserItemPart& part, uint32_t change_mask) override;

 private:
  // The type tint of the entry's row under the selection blending.
  void DrawTypeTint(const BrowserItemPart& part, const BrowserCellDrawing& cell) const;
  HRESULT DrawColumnText(const BrowserItemPart& part, const BrowserCellDrawing& cell) const;

  const CKluBrowserColumnArray& columns_;
};

// Switches the control's column header between the compact sort bar of the other views and
// the resizable header of the details view; nothing without a control.
void SetColumnsCompact(CKluBrowserThumbCtrl* control, bool compact);

}  // namespace klu::browser
