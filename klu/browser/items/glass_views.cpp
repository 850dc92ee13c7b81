// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/items/glass_views.h"

#include "klu/browser/items/details_view.h"

#include <algorithm>
#include <cstdlib>

#include "kba/compositing.h"
#include "kba/folder_api.h"
#include "kba/kim.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace klu::browser {
namespace {

// Computes the cell geometry of the icon, list and tile views and blends the selection colour
// under their cells. Initialize fetches the theme colours and then runs the view's own
// LayoutParts, which sets the cell size, places the parts and ends by rebuilding the selection
// shape from the background part. DrawPart later blends a colour through that shape. A new view
// size or changed text options run the tiles' layout again, so the parts and the shape have to
// change together.
constexpr int kMinPictureSize = 32;
constexpr int kMaxPictureSize = 256;
constexpr int kGlassGap = 14;
constexpr int kSmallCellWidth = 243;

int ClampPicture(int size) { return std::clamp(size, kMinPictureSize, kMaxPictureSize); }

HIMAGELIST IconListOfKind(int kind, int custom_size) {
  switch (kind) {
    case 1:
      return KdaFolderGetMediumImageList();
    case 2:
      return KdaFolderGetLargeImageList();
    case 3:
      return KdaFolderGetExtraLargeImageList();
    case 6:
      // Custom sizes take the largest system list that fits; kinds 0 and 8 fall through to the
      // small icons.
      return BestImageListFor(custom_size, custom_size);
    default:
      return KdaFolderGetSmallImageList();
  }
}

}  // namespace

SIZE IconSizeOf(HIMAGELIST list) {
  int cx = 0;
  int cy = 0;
  // A null list and a failed query both give 0 by 0, so callers can test the size instead of the
  // call.
  if (!list || !ImageList_GetIconSize(list, &cx, &cy)) return SIZE{0, 0};
  return SIZE{cx, cy};
}

HIMAGELIST BestImageListFor(int width, int height) {
  for (HIMAGELIST list : {KdaFolderGetExtraLargeImageList(), KdaFolderGetLargeImageList(),
                          KdaFolderGetMediumImageList(), KdaFolderGetSmallImageList()}) {
    const SIZE size = IconSizeOf(list);
    // The lists are tried from the largest down, so the first fit is the best one. If they hold
    // 256, 48, 32 and 16 pixel icons, a room of 40 by 40 gets the 32 pixel list. The null test is
    // needed because a missing list measures 0 by 0 and would fit anywhere.
    if (list && size.cx <= width && size.cy <= height) return list;
  }
  return nullptr;
}

// --- the glass views' common part ---

CKluBrowserItem_AreoVisualsBase::~CKluBrowserItem_AreoVisualsBase() {
  // The view owns the shape image and frees it here and at each rebuild.
  if (selection_shape_) KIMDeleteImage(selection_shape_);
}

HRESULT CKluBrowserItem_AreoVisualsBase::Initialize() {
  OnColorsChanged();
  // Layout runs here and not in a constructor, where the virtual call would not reach the derived
  // view.
  LayoutParts();
  return S_OK;
}

HRESULT CKluBrowserItem_AreoVisualsBase::OnColorsChanged() {
  active_color_ = theThemeManager.GetHeaderAccentColor(nullptr, TRUE);
  inactive_color_ = theThemeManager.GetHeaderAccentColor(nullptr, FALSE);
  return S_OK;
}

void CKluBrowserItem_AreoVisualsBase::SetCell(int width, int height, int gap_x, int gap_y) {
  width_ = width;
  height_ = height;
  gap_x_ = gap_x;
  gap_y_ = gap_y;
}

void CKluBrowserItem_AreoVisualsBase::RebuildSelectionShape() {
  if (selection_shape_) KIMDeleteImage(selection_shape_);
  // Cleared before the early return below, so that a view without a background part does not keep
  // a handle that was already freed.
  selection_shape_ = 0;
  RECT background{};
  if (!GetPartRect(kPartBackground, background)) return;
  // The part's rectangle includes its right and bottom pixels: a background 74 wide gives a
  // difference of 73, and the added 1 restores the width.
  selection_shape_ = KIMCreateImage(background.right - background.left + 1, background.bottom - background.top + 1, 8);
  if (selection_shape_) Kba::GenerateGradientSlelectorToImage(selection_shape_);
}

HRESULT CKluBrowserItem_AreoVisualsBase::DrawPart(const BrowserItemPart& part, const BrowserCellDrawing& cell) {
  if (part.kind != kPartBackground) return CKluBrowserItem::DrawPart(part, cell);
  const bool selected = (cell.state & kItemStateSelected) != 0;
  const bool hot = (cell.state & kItemStateHot) != 0;
  // A plain cell shows no blending unless its background asks for a constant tint, as the tiles
  // do.
  if (!selected && !hot && !(part.parameter & kBackgroundAlwaysTinted)) return S_OK;
  COLORREF colour = active_color_;
  float factor = 1;
  // Colour and factor depend on both states. Selected alone uses 2 and follows the control's
  // focus, hot alone uses the active colour with 5, both together keep the active colour with 1,
  // and a constantly tinted tile at rest uses the inactive colour with 5.
  if (selected && !hot) {
    colour = cell.control_focused ? active_color_ : inactive_color_;
    factor = 2;
  } else if (hot && !selected) {
    factor = 5;
  } else if (!selected && !hot) {
    colour = inactive_color_;
    factor = 5;
  }
  Kba::InplaceAlphaCompositeColor(cell.back_buffer, cell.cell_x + part.x, cell.cell_y + part.y, part.width,
                                  part.height, colour, selection_shape_, 0, 0, factor);
  return S_OK;
}

int CKluBrowserItem_AreoVisualsBase::RowInsertMarkRect(int after, RECT& rect) const {
  const int width = GetItemWidth();
  const int height = GetItemHeight();
  const int gap = GetSpacingY();
  // With a height of 19 and a gap of 1 the mark covers 19 to 20 after the cell and -1 to 0 before
  // it.
  rect = after ? RECT{0, height, width - 1, height + gap} : RECT{0, -gap, width - 1, 0};
  return 1;
}

int CKluBrowserItem_AreoVisualsBase::LineHeight(double factor) {
  // Adding 0.5 before the cut rounds to the nearest pixel: a character height of 13 stretched by
  // 1.5 gives 19.5 and becomes 20.
  return static_cast<int>(theThemeManager.GetMessageFontCharHeight() * factor + 0.5);
}

// --- icon views ---

CKluBrowserItem_Icons::CKluBrowserItem_Icons(int icon_kind, int custom_size)
    : icon_kind_(icon_kind), custom_size_(ClampPicture(custom_size)) {
  // Reads the size already clamped by the initialiser, so a custom size of 20 looks for a list
  // that fits into 32.
  image_list_ = IconListOfKind(icon_kind_, custom_size_);
  layout_kind_ = icon_kind_ == 8 ? kLayoutColumns : kLayoutRows;
  line_height_ = LineHeight(1.5);
}

void CKluBrowserItem_Icons::LayoutParts() {
  SetColumnsCompact(control, true);
  ClearParts();
  if (SmallLayout()) {
    const SIZE icon = IconSizeOf(image_list_);
    // With 16 pixel icons the cell is 243 by 19, and the label starts at 19 and is 224 wide, which
    // reaches the cell's right edge.
    SetCell(kSmallCellWidth, icon.cy + 3, 6, 1);
    AddPart(1, 1, icon.cx, icon.cy, kPartPicture, kPictureIconOnly);
    AddPart(icon.cx + 3, 1, kSmallCellWidth - icon.cx - 3, icon.cy, kPartLabel, kTextAlignLeft);
    AddPartAtFront(0, 0, kSmallCellWidth, icon.cy + 3, kPartBackground, 0);
    AddPart(1, 1, kSmallCellWidth - 2, icon.cy + 1, kPartFocusRect, 0);
  } else {
    // Custom views reserve the requested size, since the list found for it may hold smaller icons.
    // A 48 pixel icon with a line height of 20 gives a cell of 74 by 74, with the picture at 13
    // and the label from 51 down.
    const SIZE icon = icon_kind_ == 6 ? SIZE{custom_size_, custom_size_} : IconSizeOf(image_list_);
    const int width = icon.cx + line_height_ + 6;
    const int height = icon.cy + line_height_ + 6;
    SetCell(width, height, kGlassGap, kGlassGap);
    AddPart(0, 0, width, height, kPartBackground, 0);
    AddPart(1, 1, width - 2, height - 2, kPartFocusRect, 0);
    AddPart((width - icon.cx) / 2, 2, icon.cx + 1, icon.cy + 1, kPartPicture, kPictureFramedGlow | kPictureAlignBottom);
    AddPart(3, icon.cy + 3, width - 5, height - icon.cy - 5, kPartLabel, kTextAlignCentre);
  }
  RebuildSelectionShape();
}

void CKluBrowserItem_Icons::AdjustLabelEditRect(RECT& rect) const {
  if (SmallLayout()) {
    rect.left -= 5;
    rect.top -= 2;
  } else {
    rect.left -= 1;
    rect.top += 6;
  }
  rect.bottom += 1;
}

int CKluBrowserItem_Icons::GetInsertMarkRect(int after, RECT& rect) const {
  const int width = GetItemWidth();
  const int gap = GetSpacingX();
  // The mark stands in the gap beside the cell: for a width of 74 and a gap of 14, from 74 to 87
  // after it or from -14 to -1 before it.
  rect = after ? RECT{width, 0, width + gap - 1, GetItemHeight() - 1} : RECT{-gap, 0, -1, GetItemHeight() - 1};
  return 1;
}

// --- tiles ---

CKluBrowserItem_ExtraTiles::CKluBrowserItem_ExtraTiles(int nominal_width, int picture_size)
    : nominal_width_(nominal_width), picture_size_(ClampPicture(picture_size)) {
  image_list_ = BestImageListFor(picture_size_, picture_size_);
  line_height_ = LineHeight(1.2);
}

int CKluBrowserItem_ExtraTiles::SetViewSize(int cx, int cy) {
  view_width_ = cx;
  view_height_ = cy;
  LayoutParts();
  return 0;
}

void CKluBrowserItem_ExtraTiles::LayoutParts() {
  SetColumnsCompact(control, true);
  const int height = picture_size_ + 6;
  int width = nominal_width_;
  // A value of -1 means that the control has not told the view's size yet, and the tile then keeps
  // at least its nominal width.
  if (view_width_ == -1 || view_height_ == -1) {
    width = std::max(nominal_width_, view_width_ - kGlassGap);
  } else if (const int per_row = view_width_ / (kGlassGap + nominal_width_); per_row > 0) {
    // A view of 1000 with a nominal width of 250 holds 1000 / 264 = 3 tiles, each 333 - 14 = 319
    // wide. When not even one tile fits, the nominal width stays and the division by zero is
    // avoided.
    width = view_width_ / per_row - kGlassGap;
  }
  SetCell(width, height, kGlassGap, kGlassGap);
  SetPart(kPartBackground, 0, 0, width, height, kBackgroundAlwaysTinted);
  SetPart(kPartFocusRect, 1, 1, width - 2, height - 2, 0);
  SetPart(kPartPicture, 3, 3, height - 6, height - 6, kPictureFramedGlow);
  AddMarkRow(RECT{3, 3, height - 4, height - 4}, true, IconSizeOf(KdaFolderGetSmallImageList()));

  const int text_x = height + 11;
  const int text_width = std::abs(width - height - 14);
  int text_top = 3;
  // Without a coordinator the name is shown but no separator. When the name is hidden, the
  // information text moves up to 3 and takes over its room.
  if (!coordinator || coordinator->GetShowFileName()) {
    SetPart(kPartLabel, text_x, 3, text_width + 1, line_height_ + 1, kTextAlignLeft);
    if (coordinator && coordinator->GetTilesShowFileNameSeparator())
      SetPart(kPartSeparator, text_x, line_height_ + 4, text_width, 0, 0);
    text_top = line_height_ + 6;
  }
  SetPart(kPartInfoText, text_x, text_top, text_width + 1, std::abs(height - 3 - text_top) + 1, kTextAlignLeft);
  RebuildSelectionShape();
}

void CKluBrowserItem_ExtraTiles::AdjustLabelEditRect(RECT& rect) const {
  rect.left -= 5;
  rect.top += 1;
  rect.bottom += 1;
}

int CKluBrowserItem_ExtraTiles::GetInsertMarkRect(int after, RECT& rect) const {
  return RowInsertMarkRect(after, rect);
}

std::wstring CKluBrowserItem_ExtraTiles::GetInfoTemplate() const {
  return coordinator ? coordinator->GetTilesFormatString() : std::wstring();
}

void CKluBrowserItem_ExtraTiles::OnOptionsChanged(uint32_t change_mask) {
  CKluBrowserItem::OnOptionsChanged(change_mask);
  // Other option changes do not affect the tiles' layout and end here.
  if (!(change_mask & kOptionsThumbnailTexts)) return;
  IKdaFolder* attached = folder();
  // The folder is detached while the parts are replaced, and the same folder is attached again
  // once the new ones stand.
  if (attached) DetachFolder(attached);
  // Parts that the new options no longer show (the name, the separator) must not stay.
  ClearParts();
  LayoutParts();
  if (attached) AttachFolder(attached);
}

}  // namespace klu::browser
