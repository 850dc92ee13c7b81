// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/items/thumbnail_view.h"

#include <algorithm>

#include "kba/compositing.h"
#include "kba/folder_api.h"
#include "kba/kim.h"
#include "klu/browser/items/details_view.h"
#include "klu/browser/items/glass_views.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace klu::browser {
namespace {

constexpr int kSkinFrames = 1;
// The one skin option whose picture part goes without kPictureFileFrame; LayoutCell treats every
// other value as framed.
constexpr int kSkinSimple = 2;
constexpr int kSkinMargin = 3;
constexpr uint32_t kOptionsFolderPreviews = 0x400;

}  // namespace

CKluBrowserItem_Thumbnail::~CKluBrowserItem_Thumbnail() { ReleaseResources(); }

// Without a skin RenderFrame answers E_UNEXPECTED and the background is drawn without its frame,
// until LayoutCell makes a new skin.
void CKluBrowserItem_Thumbnail::ReleaseResources() {
  skin_.reset();
  FreeFrame();
}

// The order matters: GDI cannot delete a bitmap that is still selected into a DC, so the old
// bitmap goes back first, then the DC is deleted, then the image. Both handles are cleared, which
// makes a second call harmless and lets RenderFrame use this to undo a half-finished frame.
void CKluBrowserItem_Thumbnail::FreeFrame() {
  if (frame_dc_) {
    SelectObject(frame_dc_, frame_old_bitmap_);
    DeleteDC(frame_dc_);
    frame_dc_ = nullptr;
  }
  if (frame_image_) KIMDeleteImage(frame_image_);
  frame_image_ = 0;
}

HRESULT CKluBrowserItem_Thumbnail::Initialize() {
  LayoutCell();
  return S_OK;
}

HRESULT CKluBrowserItem_Thumbnail::OnColorsChanged() { return RenderFrame(); }

// Paints the skin's empty cell once into a bitmap of its own, which DrawPart then copies for each
// cell. It needs the size and skin set by LayoutCell. On failure no DC is left behind, so the next
// background drawn tries again.
HRESULT CKluBrowserItem_Thumbnail::RenderFrame() {
  if (!skin_) return E_UNEXPECTED;
  FreeFrame();
  frame_image_ = KIMCreateImage(width_, height_, 24);
  frame_dc_ = frame_image_ ? CreateCompatibleDC(nullptr) : nullptr;
  if (!frame_dc_) {
    FreeFrame();
    return E_OUTOFMEMORY;
  }
  frame_old_bitmap_ = SelectObject(frame_dc_, KIMGetBitmap(frame_image_));
  skin_->DrawFrame(frame_dc_, RECT{0, 0, width_ - 1, height_ - 1});
  return S_OK;
}

// Rebuilds the skin, the cell's size and all parts from the current options. Without a coordinator
// it takes skin 0, name shown, information hidden. The skin hands out inclusive rectangles while
// AddPart takes a width and height, hence the + 1 in the conversions.
void CKluBrowserItem_Thumbnail::LayoutCell() {
  SetColumnsCompact(control, true);
  const int skin_option = coordinator ? coordinator->GetThumbSkin() : 0;
  const BOOL show_label = coordinator ? coordinator->GetShowFileName() : TRUE;
  const BOOL show_info = coordinator ? coordinator->GetShowInfo() : FALSE;
  const std::wstring info_template = GetInfoTemplate();
  skin_ = CKluBrowserThumbnailSkin::Create(skin_option, show_label, show_info, info_template.c_str(), use_theme_colors);
  framed_skin_ = skin_option != kSkinSimple;
  int gap = 0;
  BOOL label_shown = FALSE;
  skin_->GetMetrics(&width_, &height_, &gap, &label_shown);
  gap_x_ = gap_y_ = gap;
  // The frame of this skin is painted when the first cell is drawn: a layout made at the start
  // and replaced by the stored view mode before anything shows would paint it for nothing.
  FreeFrame();

  // Parts of an earlier layout must go first, or the cell would hold them twice. The background is
  // added before the others because its blit covers the whole cell.
  ClearParts();
  const RECT cell{0, 0, width_ - 1, height_ - 1};
  RECT picture{};
  skin_->GetPictureRect(cell, &picture);
  AddPart(0, 0, width_, height_, kPartBackground, 0);
  RECT label{};
  const bool has_label = skin_->GetLabelRect(cell, &label);
  if (has_label) {
    AddPart(label.left, label.top, label.right - label.left + 1, label.bottom - label.top + 1, kPartLabel,
            kTextHighlightWhenSelected | kTextAlignCentre);
    // One pixel wider than the name on the left and one lower at the bottom; top and right edges
    // coincide. AdjustLabelEditRect grows the rename box by the same amounts, so both cover the
    // same area.
    AddPart(label.left - 1, label.top, label.right - label.left + 2, label.bottom - label.top + 2, kPartFocusRect, 0);
  } else {
    AddPart(1, 1, width_ - 2, height_ - 2, kPartFocusRect, 0);
  }
  AddPart(picture.left, picture.top, picture.right - picture.left + 1, picture.bottom - picture.top + 1, kPartPicture,
          framed_skin_ ? kPictureFileFrame | kPictureOverlayAtPart : kPictureOverlayAtPart);
  if (show_info) {
    // The information lines lie between the picture (or the name) and the cell's margin.
    const int info_height = (height_ - 1) - kSkinMargin - (has_label ? label.bottom : picture.bottom);
    // For a height of 200 and a name ending at 150, info_height is 199 - 3 - 150 = 46; the part
    // then starts at 152 and, 48 high, ends at 199, the cell's last row.
    AddPart(1, (height_ - 1) - info_height - 1, width_ - 2, info_height + 2, kPartInfoText,
            kTextHighlightWhenSelected | kTextAlignCentre);
  }
  AddMarkRow(picture, true, IconSizeOf(KdaFolderGetImageList(0)));
}

void CKluBrowserItem_Thumbnail::AdjustLabelEditRect(RECT& rect) const {
  rect.left -= 1;
  rect.bottom += 1;
}

// The mark fills the gap beside the cell, in cell coordinates. With a gap of 2 it spans -2 to -1
// before and width_ to width_ + 1 after. A gap of 0 would give a right edge left of the left one,
// so both cases fall back to a single column.
int CKluBrowserItem_Thumbnail::GetInsertMarkRect(int after, RECT& rect) const {
  rect = after ? RECT{width_, 0, width_ + std::max(gap_x_ - 1, 0), height_ - 1}
               : RECT{-gap_x_, 0, gap_x_ == 0 ? 0 : -1, height_ - 1};
  return 1;
}

// Only the two masks tested here change the cell's shape; the base class still sees every change.
// An attached folder is detached while the parts are replaced and attached again to the new ones,
// so the pointer is fetched before detaching.
void CKluBrowserItem_Thumbnail::OnOptionsChanged(uint32_t change_mask) {
  CKluBrowserItem::OnOptionsChanged(change_mask);
  if (!(change_mask & (kOptionsThumbnailTexts | kOptionsFolderPreviews))) return;
  IKdaFolder* attached = folder();
  if (attached) DetachFolder(attached);
  LayoutCell();
  if (attached) AttachFolder(attached);
}

HRESULT CKluBrowserItem_Thumbnail::DrawPart(const BrowserItemPart& part, const BrowserCellDrawing& cell) {
  if (part.kind != kPartBackground) return CKluBrowserItem::DrawPart(part, cell);
  const int x = cell.cell_x + part.x;
  const int y = cell.cell_y + part.y;
  // The frame is missing after each LayoutCell, so the first cell drawn paints it. If that fails,
  // the copy is skipped but the highlight is still applied.
  if (!frame_dc_) RenderFrame();
  if (frame_dc_) BitBlt(cell.dc, x, y, part.width, part.height, frame_dc_, 0, 0, SRCCOPY);
  const bool selected = (cell.state & kItemStateSelected) != 0;
  const bool hot = (cell.state & kItemStateHot) != 0;
  float opacity = 0;
  // This case must come first, since a cell that is both selected and hot also meets the two
  // conditions below. Focus counts only for a cell that is selected and not hot.
  if (selected && hot) {
    opacity = 1.0f;
  } else if (selected) {
    opacity = cell.control_focused ? 0.85f : 0.5f;
  } else if (hot) {
    opacity = 0.15f;
  }
  if (opacity > 0) {
    const ColorScheme* colours = theThemeManager.GetColorScheme(use_theme_colors);
    // Blends straight into the back buffer's pixels, over the frame just copied through the DC.
    // The DC must therefore draw into that same image, and the blend must follow the blit, which
    // would otherwise overwrite it.
    Kba::InplaceAlphaCompositeColorC(cell.back_buffer, x, y, part.width, part.height, colours->clrSelection, opacity);
  }
  return S_OK;
}

}  // namespace klu::browser
