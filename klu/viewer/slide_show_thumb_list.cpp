// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/slide_show_thumb_list.h"

#include <algorithm>
#include <cmath>

#include "klu/utils/control_window.h"
#include "platform/gdi/objects.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

void ThumbStripEntry::DropThumbnail() {
  if (thumbnail && ownsThumbnail) KIMDeleteImage(thumbnail);
  thumbnail = 0;
  ownsThumbnail = 0;
}

ThumbStripEntry& ThumbStripList::Append(std::wstring path, IKluPath* pathObject, int toolId) {
  return entries.emplace_back(std::move(path), pathObject, toolId);
}

ThumbStripEntry* ThumbStripList::At(int position) {
  if (position < 0) return nullptr;
  for (ThumbStripEntry& entry : entries) {
    if ((entry.flags & kThumbStripRemoved) == 0 && position-- == 0) return &entry;
  }
  return nullptr;
}

ThumbStripEntry* ThumbStripList::FindRequest(const KdaOperation* request) {
  if (!request) return nullptr;
  for (ThumbStripEntry& entry : entries) {
    if (entry.request == request) return &entry;
  }
  return nullptr;
}

void ThumbStripList::Remove(ThumbStripEntry* entry) {
  if (!entry) return;
  entry->flags |= kThumbStripRemoved;
  entry->DropThumbnail();
  entry->pathObject = nullptr;
  hasRemoved = 1;
  if (lockCount == 0) DropMarked();
}

void ThumbStripList::RemoveAll() {
  Lock();
  for (ThumbStripEntry& entry : entries) Remove(&entry);
  Unlock();
}

void ThumbStripList::Unlock() {
  if (lockCount > 0 && --lockCount == 0 && hasRemoved) DropMarked();
}

int ThumbStripList::Count() const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const ThumbStripEntry& entry) {
    return (entry.flags & kThumbStripRemoved) == 0;
  }));
}

void ThumbStripList::DropMarked() {
  entries.remove_if([](const ThumbStripEntry& entry) { return (entry.flags & kThumbStripRemoved) != 0; });
  hasRemoved = 0;
}

namespace thumb_strip {

namespace {

// a * b / c rounded to the nearest whole number, in 64 bits.
LONG Scaled(LONG a, LONG b, LONG c) {
  return static_cast<LONG>(std::llround(static_cast<double>(a) * b / c));
}

}  // namespace

int ColumnWidth(int thumbWidth, int thumbHeight, int clientHeight, int margin) {
  const int usable = clientHeight - 2 * margin;
  if (thumbHeight < usable || thumbHeight <= 0) return thumbWidth + kColumnPadding;
  return static_cast<int>(Scaled(thumbWidth, std::max(usable, 0), thumbHeight)) + kColumnPadding;
}

VisibleRange FindVisibleColumns(const std::vector<LONG>& lefts, LONG clientRight) {
  const int count = static_cast<int>(lefts.size());
  if (count == 0) return {};
  int column = std::clamp(static_cast<int>(-lefts[0] / kDefaultColumnWidth), 0, count - 1);
  while (column < count - 1 && lefts[column] < clientRight) ++column;
  while (column > 0 && lefts[column] >= clientRight) --column;
  VisibleRange range;
  range.last = column;
  while (column > 0 && lefts[column] >= 0) --column;
  range.first = column;
  return range;
}

RECT ThumbnailRect(const RECT& cell, int thumbWidth, int thumbHeight, int margin) {
  RECT area = cell;
  area.left += margin;
  area.top += margin;
  area.right -= margin;
  area.bottom -= margin;
  const LONG areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  LONG width = thumbWidth, height = thumbHeight;
  if ((thumbWidth >= areaWidth || thumbHeight >= areaHeight) && thumbWidth > 0 && thumbHeight > 0) {
    // The smaller of the two ratios, compared without division.
    if (static_cast<int64_t>(areaWidth) * thumbHeight <= static_cast<int64_t>(areaHeight) * thumbWidth) {
      width = areaWidth;
      height = Scaled(thumbHeight, areaWidth, thumbWidth);
    } else {
      height = areaHeight;
      width = Scaled(thumbWidth, areaHeight, thumbHeight);
    }
  }
  const LONG left = area.left + (areaWidth - width) / 2, top = area.top + (areaHeight - height) / 2;
  return RECT{left, top, left + width, top + height};
}

int HitColumn(const std::vector<RECT>& cells, LONG x) {
  for (int column = static_cast<int>(cells.size()) - 1; column >= 0; --column) {
    if (x >= cells[column].left && x < cells[column].right) return column;
  }
  return -1;
}

LONG SelectScroll(const RECT& cell, int position, int oldCurrent, LONG parentWidth) {
  const LONG width = cell.right - cell.left;
  const LONG dx = ((cell.left + cell.right) / 2 - width / 2) - parentWidth / 2;
  const bool scroll = position < oldCurrent ? (dx < 0 || cell.left > parentWidth) : (dx > 0 || cell.right < 0);
  return scroll ? dx : 0;
}

bool KeepsThumbnail(int column, VisibleRange visible) {
  return visible.first >= 0 && column >= visible.first - 1 && column <= visible.last + 1;
}

}  // namespace thumb_strip

BOOL CKluSlideShowThumbList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControlWindow(*this, kClassName, CS_DBLCLKS, style, rect, parent, id);
}

LRESULT CKluSlideShowThumbList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // An empty band in the face colour until the cells are drawn.
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_3DFACE));
      })) {
    return 0;
  }
  if (message == kSelectMessage) {
    selected = static_cast<int>(wParam);
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
