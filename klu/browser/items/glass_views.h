// SPDX-License-Identifier: GPL-3.0-or-later
// The cell layouts drawn with a soft selection shape: the icon views of every size with the
// list view, and the tiles view (picture on the left, name and information on the right).
#pragma once

#include "klu/browser/items/browser_item.h"
#include "platform/ui/image_list.h"

namespace klu::browser {

class CKluBrowserItem_AreoVisualsBase : public CKluBrowserItem {
 public:
  ~CKluBrowserItem_AreoVisualsBase() override;

  HRESULT Initialize() override;
  HRESULT OnColorsChanged() override;
  int GetItemWidth() const override { return width_; }
  int GetItemHeight() const override { return height_; }
  int GetSpacingX() const override { return gap_x_; }
  int GetSpacingY() const override { return gap_y_; }
  // The background blends a selection colour through the shape; other parts as the base.
  HRESULT DrawPart(const BrowserItemPart& part, const BrowserCellDrawing& cell) override;
  // The 8-bit shape blended under selected and hot cells, of the background's size.
  HIMAGE selection_shape() const { return selection_shape_; }
  COLORREF active_selection_color() const { return active_color_; }
  COLORREF inactive_selection_color() const { return inactive_color_; }

 protected:
  virtual void LayoutParts() {}
  void SetCell(int width, int height, int gap_x, int gap_y);
  void RebuildSelectionShape();
  // The insertion mark of views with one cell per row: the gap above or below the cell.
  int RowInsertMarkRect(int after, RECT& rect) const;
  // The height of a text line of the theme's font, stretched by `factor` and rounded.
  static int LineHeight(double factor);

 private:
  HIMAGE selection_shape_ = 0;
  COLORREF active_color_ = 0;
  COLORREF inactive_color_ = 0;
  int width_ = 0;
  int height_ = 0;
  int gap_x_ = 0;
  int gap_y_ = 0;
};

// Icon views: kind 0 small icons, 1 medium, 2 large, 3 extra large, 6 icons of a custom size,
// 8 the list (small icons flowing in columns).
class CKluBrowserItem_Icons final : public CKluBrowserItem_AreoVisualsBase {
 public:
  CKluBrowserItem_Icons(int icon_kind, int custom_size);

  int GetLayoutKind() const override { return layout_kind_; }
  void AdjustLabelEditRect(RECT& rect) const override;
  int GetInsertMarkRect(int after, RECT& rect) const override;
  HIMAGELIST image_list() const { return image_list_; }

 protected:
  void LayoutParts() override;

 private:
  bool SmallLayout() const { return icon_kind_ == 0 || icon_kind_ == 8; }

  int icon_kind_;
  int custom_size_;
  HIMAGELIST image_list_ = nullptr;
  int layout_kind_ = kLayoutRows;
  int line_height_ = 0;
};

// Tiles: a picture of `picture_size` on the left, the name and the information text beside it;
// tiles share the view's width evenly once the control has told it.
class CKluBrowserItem_ExtraTiles final : public CKluBrowserItem_AreoVisualsBase {
 public:
  CKluBrowserItem_ExtraTiles(int nominal_width, int picture_size);

  int GetLayoutKind() const override { return kLayoutRows; }
  int GetColumnWidth() const override { return nominal_width_; }
  int SetViewSize(int cx, int cy) override;
  void AdjustLabelEditRect(RECT& rect) const override;
  int GetInsertMarkRect(int after, RECT& rect) const override;
  std::wstring GetInfoTemplate() const override;
  void OnOptionsChanged(uint32_t change_mask) override;

 protected:
  void LayoutParts() override;

 private:
  int nominal_width_;
  int picture_size_;
  HIMAGELIST image_list_ = nullptr;
  int view_width_ = -1;
  int view_height_ = -1;
  int line_height_ = 0;
};

// The largest system image list whose icons fit into width by height (extra large, large,
// medium, small), or null when even the small icons are larger.
HIMAGELIST BestImageListFor(int width, int height);
// The icon size of a list, 0 by 0 for none.
SIZE IconSizeOf(HIMAGELIST list);

}  // namespace klu::browser
