// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail control as the source of drags of the browser's selection, and the insertion
// mark that shows, while the browser lists its folder in the user's own order, where the
// control's own dragged items would go; their drop there moves them in that order.
#include <cstdlib>
#include <limits>
#include <optional>
#include <unordered_set>
#include <vector>

#include "kba/folder_api.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/drop/own_drag_block.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/browser/thumbs/thumb_drop_target.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/com/unknown.h"
#include "platform/ui/user.h"

namespace {

// The sort order in which the user places the items by hand.
constexpr int kUserSortOrder = 7;

// An item handle as the drag's marks and blocks carry it.
KDAITEM AsItem(uint64_t handle) { return reinterpret_cast<KDAITEM>(static_cast<uintptr_t>(handle)); }
constexpr int kBarThickness = 3;
constexpr COLORREF kInsertMarkColour = RGB(255, 0, 0);

int32_t KindOfItem(IKdaFolder* folder, KDAITEM item) {
  kp::ComPtr<IKdaItem> object;
  int32_t kind = 0;
  if (FAILED(folder->GetItem(item, object.Put(), 5)) || !object || FAILED(object->GetKind(&kind))) return 0;
  return kind;
}

// The cell shrunk where the class leaves less than 3 pixels between cells, so that the edges
// between two cells stay insertion places.
RECT FolderHitCell(RECT cell, const klu::browser::CKluBrowserItem& itemClass) {
  const int spacingX = itemClass.GetSpacingX();
  const int spacingY = itemClass.GetSpacingY();
  if (spacingX < kBarThickness && cell.right - cell.left > 2 * kBarThickness) {
    cell.left += kBarThickness - spacingX;
    cell.right -= kBarThickness - spacingX;
  }
  if (spacingY < kBarThickness && cell.bottom - cell.top > 2 * kBarThickness) {
    cell.top += kBarThickness - spacingY;
    cell.bottom -= kBarThickness - spacingY;
  }
  return cell;
}

}  // namespace

BOOL CKluBrowserThumbCtrl::BeginSelectionDrag() {
  if (!browser_) return FALSE;
  ReleaseCapturedItem();  // the drag takes the press: its release goes to the drag
  return browser_->BeginDrag(dropTarget_ ? dropTarget_->OwnDragField() : nullptr);
}

BOOL CKluBrowserThumbCtrl::FindInsertPosition(POINT point, int space, KDAITEM* before, KDAITEM* after) const {
  *before = *after = nullptr;
  if (!folder_) return FALSE;
  const ThumbSpaceOrigins origins = Origins();
  double nearest = std::numeric_limits<double>::infinity();
  KDAITEM winner = nullptr;
  int winnerSide = 0;
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  while (folder_->GetNextItem(&item, &position, KDA_LIST_ITEM_DATA) == S_OK && item) {
    SThumbLayoutEntry entry;
    if (!GetItemEntry(item, &entry) || !entry.itemClass) continue;
    const int32_t kind = KindOfItem(folder_, item);
    if (!kind) continue;
    for (int side = 0; side < 2; ++side) {
      RECT mark{};
      if (!entry.itemClass->GetInsertMarkRect(side, mark)) continue;
      if (!ConvertThumbRect(origins, &mark, kThumbSpaceItem, space, &entry)) continue;
      const double dx = (mark.left + mark.right) / 2 - point.x;
      const double dy = (mark.top + mark.bottom) / 2 - point.y;
      const double distance = dx * dx + dy * dy;
      if (distance < nearest) {
        nearest = distance;
        winner = item;
        winnerSide = side;
      }
    }
    if (kind == KDA_KIND_FOLDER) {
      RECT cell{entry.left, entry.top, entry.right, entry.bottom};
      if (!ConvertThumbRect(origins, &cell, kThumbSpaceContent, space, nullptr)) continue;
      const RECT hit = FolderHitCell(cell, *entry.itemClass);
      if (::PtInRect(&hit, point)) return FALSE;
    }
  }
  if (!winner) return FALSE;
  (winnerSide ? *after : *before) = winner;
  return TRUE;
}

BOOL CKluBrowserThumbCtrl::HitTestInsert(POINT client, KDAITEM* before, KDAITEM* after) const {
  *before = *after = nullptr;
  if (!browser_ || std::abs(browser_->GetSortOrder()) != kUserSortOrder) return FALSE;
  return FindInsertPosition(client, kThumbSpaceClient, before, after);
}

int CKluBrowserThumbCtrl::ShowInsertMark(KDAITEM item, int side, BOOL updateNow) {
  if (insertShown_ && item == insertItem_ && side == insertSide_) return side;
  insertShown_ = item != nullptr;
  insertItem_ = item;
  insertSide_ = item ? side : 0;
  if (item) SetHotItem(nullptr);
  if (m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (updateNow) ::UpdateWindow(m_hWnd);
  }
  return side;
}

void CKluBrowserThumbCtrl::HideInsertMark(BOOL updateNow) {
  if (!insertShown_) return;
  ShowInsertMark(nullptr, 0, updateNow);
}

void CKluBrowserThumbCtrl::DrawInsertMark(HDC dc, int space) const {
  SThumbLayoutEntry entry;
  if (!insertShown_ || !GetItemEntry(insertItem_, &entry) || !entry.itemClass) return;
  RECT bar{};
  if (!entry.itemClass->GetInsertMarkRect(insertSide_, bar)) return;
  if (!ConvertThumbRect(Origins(), &bar, kThumbSpaceItem, space, &entry)) return;
  bar.right += 2;
  bar.bottom += 2;
  const int width = bar.right - bar.left;
  const int height = bar.bottom - bar.top;
  if (width < height) {
    if (width > kBarThickness) {
      bar.left += (width - kBarThickness) / 2;
      bar.right = bar.left + kBarThickness;
    }
  } else if (height > kBarThickness) {
    bar.top += (height - kBarThickness) / 2;
    bar.bottom = bar.top + kBarThickness;
  }
  FillSolidRect(dc, bar, kInsertMarkColour);
}

BOOL CThumbCtrlDropTarget::HitTestInternalTarget(POINT client, uint64_t target[2], DWORD /*source*/) {
  KDAITEM before = nullptr, after = nullptr;
  if (!control_ || !control_->HitTestInsert(client, &before, &after)) return FALSE;
  target[0] = reinterpret_cast<uintptr_t>(before);
  target[1] = reinterpret_cast<uintptr_t>(after);
  return TRUE;
}

void CThumbCtrlDropTarget::ShowInternalTarget(const uint64_t target[2], BOOL updateNow) {
  if (!control_) return;
  // Before the item after the place, or else after the item before it.
  const uint64_t handle = target[1] ? target[1] : target[0];
  if (handle) control_->ShowInsertMark(AsItem(handle), target[1] ? 1 : 0, updateNow);
}

void CThumbCtrlDropTarget::HideInternalTarget(const uint64_t /*target*/[2], BOOL updateNow) {
  if (control_) control_->HideInsertMark(updateNow);
}

BOOL CThumbCtrlDropTarget::DropInternal(const uint64_t target[2], HGLOBAL ownDragData) {
  IKdaFolder* folder = control_ ? control_->GetFolder() : nullptr;
  const std::optional<OwnDragBlock> block = ReadOwnDragBlock(ownDragData);
  if (!folder || !block) return FALSE;
  // Only handles the folder still holds are moved: the block's own are never taken on trust.
  std::unordered_set<uint64_t> held;
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  while (folder->GetNextItem(&item, &position, KDA_LIST_ITEMS) == S_OK && item) {
    held.insert(reinterpret_cast<uintptr_t>(item));
  }
  std::vector<KDAITEM> moved;
  for (uint64_t handle : block->items) {
    if (held.count(handle)) moved.push_back(AsItem(handle));
  }
  if (moved.empty()) return FALSE;
  KDAITEM anchor = AsItem(target[1]);
  if (!anchor && target[0]) anchor = KdaFolderGetPrevItem(folder, AsItem(target[0]));
  folder->SortMoveItemsAfter(moved.data(), static_cast<int32_t>(moved.size()), anchor);
  return TRUE;
}
