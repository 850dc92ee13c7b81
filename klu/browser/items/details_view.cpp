// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/items/details_view.h"

#include <algorithm>
#include <cstdlib>

#include "kba/compositing.h"
#include "kba/folder_api.h"
#include "klu/browser/thumbs/browser_columns.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace klu::browser {
namespace {

// Lays out and paints a row per entry as a small icon, a name and text cells placed under the
// columns of the control's header. LayoutParts turns the column widths into parts and stores the
// column position in part.data; painting reads that position back to fetch the text, so a changed
// header needs a new layout before the next paint. DrawPart handles the text cells and the type
// tint itself and passes the rest to its base class. Text that is still being fetched travels back
// through DrawPart as E_PENDING.
constexpr float kTypeTintOpacity = 0.5f;
constexpr int kCellTextMargin = 11;
constexpr int kNameIconMargin = 14;

// The image types the folder reports and their row tints.
COLORREF TypeTint(int32_t image_type) {
  switch (image_type) {
    case 1:  // bitmap
    case 3:  // animated image
      return RGB(249, 185, 185);
    case 2:  // vector drawing
      return RGB(185, 249, 185);
    case 4:  // animated image of the second kind
    case 6:  // video
      return RGB(185, 185, 249);
    case 5:  // audio
      return RGB(255, 255, 185);
    default:
      return CLR_INVALID;
  }
}

// A column's alignment flags as a text part's alignment; 0 draws nothing.
uint32_t TextAlignOf(const SBrowserColumnDef& def) {
  switch (def.flags & kColumnAlignMask) {
    case kColumnAlignLeft:
      return kTextAlignLeft;
    case kColumnAlignRight:
      return kTextAlignRight;
    case kColumnAlignCenter:
      return kTextAlignCentre;
    default:
      return 0;
  }
}

SIZE SmallIconSize() { return IconSizeOf(KdaFolderGetSmallImageList()); }

}  // namespace

void SetColumnsCompact(CKluBrowserThumbCtrl* control, bool compact) {
  if (!control) return;
  if (compact)
    control->GetColumns().EnableCompactMode();
  else
    control->GetColumns().DisableCompactMode();
}

CKluBrowserItem_Details::CKluBrowserItem_Details(const CKluBrowserColumnArray& columns) : columns_(columns) {}

void CKluBrowserItem_Details::LayoutParts() {
  SetColumnsCompact(control, false);
  ClearParts();
  const SIZE icon = SmallIconSize();
  const int last = columns_.GetCount() - 1;
  int width = 0;
  for (int i = 0; i <= last; ++i) {
    const SBrowserColumn& column = columns_[i];
    int start = i == 0 ? width + 4 : width + 1;
    int end = width + column.width - 7;
    if (i == last) end -= 3;
    // With widths 200 and 100, the second column starts at 201 and ends at 293, so its cell
    // becomes 93 wide once the pixel below is added. Raising end to start keeps a very narrow
    // column from giving a negative difference.
    int length = std::abs(std::max(end, start) - start);
    const uint32_t align = TextAlignOf(*column.def);
    int kind = kPartColumnValue;
    // The icon takes its room out of the name's cell. With a 16 pixel icon in a first column of
    // 200, the picture stands at 5 and the label runs from 23 for 171 pixels, up to the same right
    // edge at 193 that a plain cell would have.
    if (column.def->kind == kColumnDisplayName) {
      AddPart(start + 1, 1, icon.cx, icon.cy, kPartPicture, kPictureIconOnly);
      start += icon.cx + 3;
      length -= icon.cx + 2;
      kind = kPartLabel;
    } else {
      length += 1;
    }
    AddPart(start, 1, length, icon.cy + 1, kind, align, static_cast<uintptr_t>(i));
    width += column.width;
  }
  // The background goes to the front because DrawItem paints the parts in list order, and the
  // blending would otherwise cover the icon and the text.
  AddPartAtFront(3, 0, width - 6, icon.cy + 3, kPartBackground, 0);
  AddPart(4, 1, width - 8, icon.cy + 1, kPartFocusRect, 0);
  SetCell(width, icon.cy + 3, 0, 1);
  // The shape takes its size from the background part, so it is rebuilt after that part has been
  // added.
  RebuildSelectionShape();
}

int CKluBrowserItem_Details::OnColumnsChanged() {
  LayoutParts();
  return 0;
}

void CKluBrowserItem_Details::AdjustLabelEditRect(RECT& rect) const {
  rect.left -= 5;
  rect.right += 5;
  rect.top -= 1;
  rect.bottom += 1;
}

int CKluBrowserItem_Details::GetInsertMarkRect(int after, RECT& rect) const {
  return RowInsertMarkRect(after, rect);
}

void CKluBrowserItem_Details::DrawTypeTint(const BrowserItemPart& part, const BrowserCellDrawing& cell) const {
  // Without a coordinator, with the tint switched off or without an item, the row stays untinted;
  // the same holds when the item cannot give its image information.
  if (!coordinator || !coordinator->GetEnableHilite() || !cell.item) return;
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t preview = 0;
  if (FAILED(cell.item->GetImageInfo(&type, &width, &height, &bits, &preview))) return;
  const COLORREF tint = TypeTint(type);
  if (tint == CLR_INVALID) return;
  Kba::InplaceAlphaCompositeColorC(cell.back_buffer, cell.cell_x + part.x, cell.cell_y + part.y, part.width,
                                   part.height, tint, kTypeTintOpacity);
}

HRESULT CKluBrowserItem_Details::DrawColumnText(const BrowserItemPart& part, const BrowserCellDrawing& cell) const {
  // LayoutParts put the column position here, and it indexes columns_ directly.
  const int position = static_cast<int>(part.data);
  std::wstring text;
  BOOL pending = FALSE;
  // No text ends the cell here, but a pending fetch is still reported. Text that arrives together
  // with the pending mark is drawn below and reported as E_PENDING too.
  if (!columns_.GetCellText(position, cell.item, &text, &pending) || text.empty()) return pending ? E_PENDING : S_OK;
  const int x = cell.cell_x + part.x;
  const int y = cell.cell_y + part.y;
  const RECT box{x, y, x + part.width - 1, y + part.height - 1};
  // Highlight columns hold markup and go through the HTML painter, one pixel lower than plain
  // text. Pending text takes the plain path.
  if (columns_.IsHighlightColumn(position) && !pending) {
    const RECT lower{box.left, box.top + 1, box.right, box.bottom + 1};
    DrawHtmlText(cell.dc, lower, text.c_str(), part.parameter, cell.state, 0, nullptr, nullptr);
  } else {
    DrawLabelText(cell.dc, box, text.c_str(), part.parameter, cell.state);
  }
  return pending ? E_PENDING : S_OK;
}

HRESULT CKluBrowserItem_Details::DrawPart(const BrowserItemPart& part, const BrowserCellDrawing& cell) {
  switch (part.kind) {
    // The name is read through its column like the other cells, not through the base class, which
    // would ask the item for its display name.
    case kPartLabel:
    case kPartColumnValue:
      return DrawColumnText(part, cell);
    case kPartBackground:
      // The tint has to come before the base class blends the selection over it. It does not
      // depend on the cell's state, while the base class leaves cells that are neither selected
      // nor hot unpainted.
      DrawTypeTint(part, cell);
      return CKluBrowserItem_AreoVisualsBase::DrawPart(part, cell);
    default:
      return CKluBrowserItem_AreoVisualsBase::DrawPart(part, cell);
  }
}

int CKluBrowserItem_Details::DrawBackground(HDC dc, HIMAGE /*image*/, const RECT& view, const RECT& clip,
                                            bool /*focus_within*/) {
  // The content's origin in the view: the scroll positions taken off.
  POINT origin{0, 0};
  if (control) control->ConvertPoint(&origin, kThumbSpaceContent, kThumbSpaceView, nullptr);
  const int left = std::max(view.left, clip.left);
  const int right = std::min(view.right - 1, clip.right);
  const int top = std::max(view.top, clip.top);
  const int bottom = std::min(view.bottom - 2, clip.bottom);
  // An empty intersection of view and clip returns 1 before a pen is created; 0 means the lines
  // were gone through.
  if (left > right || top > bottom) return 1;
  const int scheme = theThemeManager.GetScheme(use_theme_colors);
  const HPEN pen = ::CreatePen(PS_SOLID, 1, theThemeManager.GetSysColor(COLOR_3DLIGHT, scheme));
  // The previous object is kept so that it can go back into the DC before the pen is deleted.
  const HGDIOBJ old = ::SelectObject(dc, pen);
  int edge = origin.x;
  for (int i = 0; i < columns_.GetCount(); ++i) {
    edge += columns_[i].width;
    // The line takes the column's last pixel. Widths 200 and 100 give lines at 199 and 299, or at
    // 149 and 249 when the content is scrolled by 50.
    const int x = edge - 1;
    if (x <= left || x >= right) continue;
    ::MoveToEx(dc, x, top, nullptr);
    ::LineTo(dc, x, bottom + 1);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  return 0;
}

int CKluBrowserItem_Details::MeasureCellText(HDC dc, int position, IKdaItem* item) const {
  std::wstring text;
  BOOL pending = FALSE;
  if (!dc || !item || !columns_.GetCellText(position, item, &text, &pending) || text.empty()) return -1;
  RECT box{0, 0, 0, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_BOTTOM);
  // The margin covers what LayoutParts takes off a column. A text of 80 pixels asks for 91, which
  // gives a cell of 84 pixels after the first column, or 81 when the column is the last one.
  const int margin = columns_[position].def->kind == kColumnDisplayName ? SmallIconSize().cx + kNameIconMargin
                                                                         : kCellTextMargin;
  return box.right - box.left + margin;
}

void CKluBrowserItem_Details::OnPartOptionsChanged(BrowserItemPart& part, uint32_t change_mask) {
  CKluBrowserItem_AreoVisualsBase::OnPartOptionsChanged(part, change_mask);
  // Testing for the background part asks for one redraw instead of one for each part that hears of
  // the change.
  if (part.kind == kPartBackground && (change_mask & kOptionsTypeTint) && folder() && control) control->PostRedraw();
}

}  // namespace klu::browser
