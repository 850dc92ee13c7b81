// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail view's cell layout: the skin sizes the cell and paints its frame, when the first
// cell is drawn, into an image that is copied under every cell; the name and the information text lie below the
// picture, and the selection is a highlight blended over the whole cell.
#pragma once

#include <memory>

#include "klu/browser/items/browser_item.h"
#include "klu/browser/thumbs/thumbnail_skins.h"

namespace klu::browser {

class CKluBrowserItem_Thumbnail final : public CKluBrowserItem {
 public:
  CKluBrowserItem_Thumbnail() = default;
  ~CKluBrowserItem_Thumbnail() override;

  HRESULT Initialize() override;
  void ReleaseResources();
  // Paints the frame image again (after a colour change): S_OK, E_UNEXPECTED without a skin,
  // E_OUTOFMEMORY when the context or image cannot be made.
  HRESULT OnColorsChanged() override;
  int GetLayoutKind() const override { return kLayoutRows; }
  int GetItemWidth() const override { return width_; }
  int GetItemHeight() const override { return height_; }
  int GetSpacingX() const override { return gap_x_; }
  int GetSpacingY() const override { return gap_y_; }
  void AdjustLabelEditRect(RECT& rect) const override;
  int GetInsertMarkRect(int after, RECT& rect) const override;
  void OnOptionsChanged(uint32_t change_mask) override;
  HRESULT DrawPart(const BrowserItemPart& part, const BrowserCellDrawing& cell) override;
  // The painted frame; 0 until a cell's background was drawn.
  HIMAGE frame_image() const { return frame_image_; }

 private:
  HRESULT RenderFrame();
  void FreeFrame();
  void LayoutCell();

  std::unique_ptr<CKluBrowserThumbnailSkin> skin_;
  bool framed_skin_ = false;
  int width_ = 0;
  int height_ = 0;
  int gap_x_ = 0;
  int gap_y_ = 0;
  HDC frame_dc_ = nullptr;
  HIMAGE frame_image_ = 0;
  HGDIOBJ frame_old_bitmap_ = nullptr;
};

}  // namespace klu::browser
