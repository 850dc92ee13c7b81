// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/slide_show_thumb_list.h"

#include <algorithm>
#include <cmath>

#include "kba/file_previews.h"
#include "kba/kim_drawing.h"
#include "kba/media_events.h"
#include "klu/viewer/slide_show_wnd.h"
#include "klu/viewer/viewer_image_list.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

// Keeps a band of photo cells in step with a photo list and lets painting drive the thumbnail
// work. Attach stores the context and list, then Fill builds matching columns, entries and tips. A
// paint works out the columns in view, asks for their thumbnails, draws what has arrived and drops
// thumbnails further away. Finished requests come back through OnMediaEvent, which finds the entry
// by its request, stores the image and refits the column. Positions count live entries and must
// equal the list control's column numbers, so removal has to change both together.
void ThumbStripEntry::DropThumbnail() {
  if (thumbnail && ownsThumbnail) KIMDeleteImage(thumbnail);
  thumbnail = 0;
  ownsThumbnail = 0;
}

// The entries live in a std::list, so the returned reference and other held entry pointers stay
// valid while entries are added or others are erased.
ThumbStripEntry& ThumbStripList::Append(std::wstring path, IKluPath* pathObject, int toolId) {
  ++liveCount;
  return entries.emplace_back(std::move(path), pathObject, toolId);
}

ThumbStripEntry* ThumbStripList::At(int position) {
  if (position < 0) return nullptr;
  for (ThumbStripEntry& entry : entries) {
    // The position counts down on live entries alone, because the flag test short-circuits the
    // decrement. With entries A, B (marked removed) and C, position 1 gives C.
    if ((entry.flags & kThumbStripRemoved) == 0 && position-- == 0) return &entry;
  }
  return nullptr;
}

ThumbStripEntry* ThumbStripList::FindRequest(const KdaOperation* request) {
  // Idle entries hold a null request, so without this test a null argument would match the first
  // of them.
  if (!request) return nullptr;
  for (ThumbStripEntry& entry : entries) {
    if (entry.request == request) return &entry;
  }
  return nullptr;
}

void ThumbStripList::Remove(ThumbStripEntry* entry) {
  if (!entry) return;
  // An entry already marked must not be counted out twice, as may happen when it is removed again
  // under a lock.
  if ((entry->flags & kThumbStripRemoved) == 0) --liveCount;
  entry->flags |= kThumbStripRemoved;
  entry->DropThumbnail();
  entry->pathObject = nullptr;
  hasRemoved = 1;
  // Without a lock the entry is destroyed here, and the caller's pointer dangles from then on.
  if (lockCount == 0) DropMarked();
}

void ThumbStripList::RemoveAll() {
  // The lock keeps Remove from erasing the node the loop stands on. The entries go at Unlock, or
  // at the outermost Unlock if the caller holds a lock too.
  Lock();
  for (ThumbStripEntry& entry : entries) Remove(&entry);
  Unlock();
}

void ThumbStripList::Unlock() {
  if (lockCount > 0 && --lockCount == 0 && hasRemoved) DropMarked();
}

int ThumbStripList::PositionOf(const ThumbStripEntry* entry) const {
  int column = 0;
  for (const ThumbStripEntry& candidate : entries) {
    if (candidate.flags & kThumbStripRemoved) continue;
    if (&candidate == entry) return column;
    ++column;
  }
  return -1;
}

void ThumbStripList::DropMarked() {
  entries.remove_if([](const ThumbStripEntry& entry) { return (entry.flags & kThumbStripRemoved) != 0; });
  hasRemoved = 0;
}

namespace thumb_strip {

namespace {

// a * b / c rounded to the nearest whole number, in 64 bits.
LONG Scaled(LONG a, LONG b, LONG c) {
  // The product is formed in double, so it cannot overflow a LONG. Halves round away from zero.
  // The divisor must not be zero, which both callers check first.
  return static_cast<LONG>(std::llround(static_cast<double>(a) * b / c));
}

}  // namespace

// With a margin of 3 and a client height of 106, 100 pixels are usable: a 160x120 thumbnail scales
// to 133 wide and gets a column of 143, while an 80x60 one keeps its width and gets 90. A client
// lower than its margins leaves just the padding.
int ColumnWidth(int thumbWidth, int thumbHeight, int clientHeight, int margin) {
  const int usable = clientHeight - 2 * margin;
  if (thumbHeight < usable || thumbHeight <= 0) return thumbWidth + kColumnPadding;
  return static_cast<int>(Scaled(thumbWidth, std::max(usable, 0), thumbHeight)) + kColumnPadding;
}

VisibleRange FindVisibleColumns(const std::vector<LONG>& lefts, LONG clientRight) {
  const int count = static_cast<int>(lefts.size());
  if (count == 0) return {};
  // This is only a starting guess, as if the columns had their default width; the two loops below
  // correct it either way. With left edges -150, -50, 50, 150 and a right edge of 120, the guess
  // is 1, the walk goes on to 3 and back to 2, and the first column becomes 1.
  int column = std::clamp(static_cast<int>(-lefts[0] / kDefaultColumnWidth), 0, count - 1);
  while (column < count - 1 && lefts[column] < clientRight) ++column;
  while (column > 0 && lefts[column] >= clientRight) --column;
  VisibleRange range;
  range.last = column;
  while (column > 0 && lefts[column] >= 0) --column;
  range.first = column;
  return range;
}

// In a cell of 143x106 at the origin with a margin of 3, the area is 137x100. A 160x120 thumbnail
// is bound by the height, becomes 133x100 and lands at left 5, top 3.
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
    // The right edge is exclusive, so an x on the border of two cells belongs to the right one.
    if (x >= cells[column].left && x < cells[column].right) return column;
  }
  return -1;
}

LONG SelectScroll(const RECT& cell, int position, int oldCurrent, LONG parentWidth) {
  const LONG width = cell.right - cell.left;
  // For a cell from 300 to 400 and a parent 400 wide, dx is 300 - 200 = 100. Coming from an
  // earlier column this scrolls by 100; coming from a later one it gives 0, since dx is not
  // negative and the cell starts within the parent.
  const LONG dx = ((cell.left + cell.right) / 2 - width / 2) - parentWidth / 2;
  const bool scroll = position < oldCurrent ? (dx < 0 || cell.left > parentWidth) : (dx > 0 || cell.right < 0);
  return scroll ? dx : 0;
}

bool KeepsThumbnail(int column, VisibleRange visible) {
  // With columns 4 to 8 in view, 3 to 9 keep theirs. A range without columns keeps none.
  return visible.first >= 0 && column >= visible.first - 1 && column <= visible.last + 1;
}

}  // namespace thumb_strip

// ---- The strip window ----

CKluSlideShowThumbList::~CKluSlideShowThumbList() {
  // Requests are cancelled and forgotten before the notification handle they report to is closed.
  entries.ForEachColumn([](int, ThumbStripEntry& entry) {
    if (entry.request) KdaNotifyCancelOperation(entry.request);
    entry.request = nullptr;
  });
  if (notify) KdaNotifyClose(notify);
  entries.RemoveAll();
}

void CKluSlideShowThumbList::Attach(tagKdaContext* context, ViewerImageList* list) {
  mediaContext = context;
  imageList = list;
  filled = 0;
  SetBkColor(0);
  // The handle carries this object as the callback's user pointer, so it has to be closed before
  // the object goes. It is created once and kept over later calls.
  if (!notify) notify = KdaNotifyCreateFromCallback(context, &CKluSlideShowThumbList::OnMediaEvent, this);
  if (!toolTip.m_hWnd) toolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX);
  toolTip.SetDelayTime(kToolTipDelay);
  toolTip.Activate(TRUE);
}

void CKluSlideShowThumbList::Fill() {
  // Attach clears the flag, so that the next call builds the strip anew.
  if (filled || !imageList) return;
  // A strip filled for an earlier list lets its columns, tips and entries go first.
  entries.ForEachColumn([this](int, ThumbStripEntry& entry) { toolTip.DelTool(this, entry.toolId); });
  placedTools.clear();
  DeleteAllItems();
  while (DeleteColumn(0)) {
  }
  int position = 0;
  for (ViewerImageNode* node = imageList->first; node; node = node->next) {
    if ((node->flags & kViewerNodeRemoved) == 0)
      InsertColumn(position++, L"", LVCFMT_CENTER, thumb_strip::kDefaultColumnWidth);
  }
  InsertItem(0, L"");
  entries.RemoveAll();
  // The entry found last went with the others.
  cachedEntry = nullptr;
  cachedIndex = -1;
  position = 0;
  const RECT nowhere{};
  for (ViewerImageNode* node = imageList->first; node; node = node->next) {
    if (node->flags & kViewerNodeRemoved) continue;
    // The tool id starts at 1 and stays with the entry when earlier columns are removed, so it
    // must not be used as a position afterwards.
    const ThumbStripEntry& entry = entries.Append(node->entry.path, node->entry.pathObject, position + 1);
    // The tip starts with an empty rectangle and cannot show until a paint places it over its
    // cell.
    toolTip.AddTool(this, entry.path.c_str(), &nowhere, entry.toolId);
    SetItemText(0, position, entry.path.c_str());
    ++position;
  }
  filled = 1;
}

void CKluSlideShowThumbList::Detach() {
  if (detached) return;
  detached = 1;
  imageList = nullptr;
}

BOOL CKluSlideShowThumbList::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style |= WS_CHILD;
  return CListCtrlWithCustomDraw::PreCreateWindow(cs);
}

BOOL CKluSlideShowThumbList::PreTranslateMessage(MSG* message) {
  if (toolTip.m_hWnd && message->message >= WM_MOUSEFIRST && message->message <= WM_XBUTTONDBLCLK) {
    // Select and a click switch the tip off; the next mouse message brings it back here.
    toolTip.Activate(TRUE);
    toolTip.RelayEvent(message);
  }
  return CListCtrlWithCustomDraw::PreTranslateMessage(message);
}

LRESULT CKluSlideShowThumbList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const int position = static_cast<int>(wParam);
  switch (message) {
    case kSelectMessage:
      return Select(position);
    case kRemoveMessage:
      return Remove(position);
    case kRenamedMessage:
      return Rename(position, reinterpret_cast<const ViewerImageNode*>(lParam));
    case kChangedMessage:
      return Changed(position);
    case WM_ERASEBKGND:
      // DrawItems covers the whole client area from its bitmap, so erasing first would only add
      // flicker.
      return 1;
    case WM_LBUTTONDOWN:
      OnLeftButtonDown(GET_X_LPARAM(lParam));
      // The base class does not see the click, which keeps the list control from starting its own
      // selection or drag.
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) OnEscape();
      break;
    default:
      break;
  }
  return CListCtrlWithCustomDraw::WindowProc(message, wParam, lParam);
}

// ---- Thumbnails ----

HRESULT CKluSlideShowThumbList::OnMediaEvent(void* user, tagKdaContext*, int32_t event, KdaOperation* request,
                                             void* data) {
  auto* strip = static_cast<CKluSlideShowThumbList*>(user);
  if (event == KDA_EVENT_THUMBNAIL && request) {
    strip->OnThumbnail(request, KdaOpaquePreview(reinterpret_cast<HIMAGE>(data)));
  } else if (event == KDA_EVENT_ABANDONED) {
    // The handle goes with the request: the entry may ask again.
    if (ThumbStripEntry* entry = strip->entries.FindRequest(request)) entry->request = nullptr;
  }
  return 0;
}

void CKluSlideShowThumbList::OnThumbnail(KdaOperation* request, HIMAGE image) {
  ThumbStripEntry* entry = entries.FindRequest(request);
  if (!entry) {
    // The strip owns the delivered image, so one whose entry has gone in the meantime must be
    // freed here.
    if (image) KIMDeleteImage(image);
    return;
  }
  entry->request = nullptr;
  entry->DropThumbnail();
  entry->thumbnail = image;
  entry->ownsThumbnail = image != 0;
  // Remembering an empty answer keeps later paints from asking again; Changed clears the mark.
  entry->noThumbnail = image == 0;
  FitColumn(entries.PositionOf(entry));
}

void CKluSlideShowThumbList::RequestThumbnails(int last, int count) {
  for (int column = last; column > last - count && column >= 0; --column) {
    ThumbStripEntry* entry = EntryAt(column);
    if (!entry || entry->thumbnail || entry->noThumbnail || entry->request || !entry->pathObject) continue;
    kp::ComPtr<IKdaItem> item;
    // A failure here ends the asking for this paint, but leaves the entries unmarked, so a later
    // paint tries them again.
    if (FAILED(entry->pathObject->CreateItem(mediaContext, item.Put(), 0, nullptr)) || !item) break;
    KdaOperation* request = nullptr;
    // An item that cannot give a thumbnail is not asked again.
    if (item->RequestImage(mediaContext, kThumbnailRequestKind, notify, &request) != S_OK || !request) {
      entry->noThumbnail = 1;
      continue;
    }
    entry->request = request;
  }
  // Delivery can run OnThumbnail and FitColumn, which may make the control paint at once. The flag
  // makes DrawItem skip that nested paint while DrawItems is still at work.
  painting = 1;
  KdaCheckForPreviewEvents(0);
  painting = 0;
}

void CKluSlideShowThumbList::FitColumn(int position) {
  const ThumbStripEntry* entry = EntryAt(position);
  if (!entry || !entry->thumbnail || !m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int width = thumb_strip::ColumnWidth(KIMWidth(entry->thumbnail), KIMHeight(entry->thumbnail),
                                             client.bottom - client.top, margin);
  SendMessage(WM_SETREDRAW, FALSE);
  // The width first, so that a strip scrolled to its end may scroll on by what it gained.
  const int gained = width - GetColumnWidth(position);
  SetColumnWidth(position, width);
  // A column left of the view pushes the visible cells along when it grows. If column 2 goes from
  // 100 to 143 while column 5 is the first in view, scrolling by 43 puts them back.
  if (position < firstVisibleIndex) Scroll(SIZE{gained, 0});
  SendMessage(WM_SETREDRAW, TRUE);
  const RECT cell = CellRect(position);
  RECT shown{};
  if (::IntersectRect(&shown, &cell, &client)) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  } else {
    ::ValidateRect(m_hWnd, nullptr);
  }
}

// ---- Drawing ----

RECT CKluSlideShowThumbList::CellRect(int column) const {
  RECT cell{};
  // An empty rectangle for a position out of range lets InvalidateCurrent skip it, for example
  // while nothing is highlighted yet.
  if (column < 0 || column >= entries.Count()) return cell;
  GetSubItemRect(0, column, LVIR_BOUNDS, cell);
  // Column 0 answers the whole row.
  if (column == 0) cell.right = cell.left + GetColumnWidth(0);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  cell.top = client.top;
  cell.bottom = client.bottom;
  return cell;
}

// The cells follow one another from the row's left edge, so one pass over the column widths
// gives them all: asking the list for each rectangle would cost a walk of the columns apiece.
std::vector<RECT> CKluSlideShowThumbList::CellRects() const {
  std::vector<RECT> cells;
  const int count = entries.Count();
  if (count == 0) return cells;
  RECT row{};
  GetSubItemRect(0, 0, LVIR_BOUNDS, row);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  cells.reserve(static_cast<size_t>(count));
  LONG left = row.left;
  for (int column = 0; column < count; ++column) {
    const LONG right = left + GetColumnWidth(column);
    cells.push_back(RECT{left, client.top, right, client.bottom});
    left = right;
  }
  return cells;
}

ThumbStripEntry* CKluSlideShowThumbList::EntryAt(int position) {
  // At walks the list, so the last hit is kept. Code that removes entries must reset the cached
  // pointer and index, because the entry may be freed and the positions after it shift.
  if (position != cachedIndex || !cachedEntry) {
    cachedEntry = entries.At(position);
    cachedIndex = cachedEntry ? position : -1;
  }
  return cachedEntry;
}

BOOL CKluSlideShowThumbList::DrawItem(CDC* dc, int item, UINT, LPARAM) {
  // The strip is the single row 0, so one item notification paints all the columns.
  if (item == 0 && !painting && ::IsWindowVisible(m_hWnd)) DrawItems(dc->m_hDC);
  return TRUE;
}

void CKluSlideShowThumbList::DrawItems(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int count = entries.Count();
  if (count == 0) {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return;
  }
  const HDC memory = CreateCompatibleDC(dc);
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, client.right, client.bottom, BLACKNESS);
  const HGDIOBJ oldFont = SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
  ::SetTextColor(memory, RGB(255, 255, 255));
  ::SetBkColor(memory, RGB(0, 0, 0));

  const std::vector<RECT> cells = CellRects();
  std::vector<LONG> lefts;
  for (const RECT& cell : cells) lefts.push_back(cell.left);
  const thumb_strip::VisibleRange visible = thumb_strip::FindVisibleColumns(lefts, client.right);
  // Only the tips the last paint placed lie over a cell; every other one is nowhere already.
  const RECT nowhere{};
  for (const int toolId : placedTools) toolTip.SetToolRect(this, toolId, &nowhere);
  placedTools.clear();
  RequestThumbnails(visible.last, visible.last - visible.first + 1);
  // Thumbnails delivered just now may have refitted their columns.
  const std::vector<RECT> drawn = CellRects();
  // DrawCell works on pointers into the list, and the lock keeps those entries alive until the
  // loop is done.
  entries.Lock();
  for (int column = visible.last; column >= visible.first; --column) {
    const RECT& cell = drawn[column];
    if (cell.right < client.left) break;
    const ThumbStripEntry* entry = EntryAt(column);
    if (!entry) continue;
    toolTip.SetToolRect(this, entry->toolId, &cell);
    placedTools.push_back(entry->toolId);
    // The loop runs leftwards, so the value that remains is the leftmost column drawn. FitColumn
    // compares against it.
    firstVisibleIndex = column;
    DrawCell(memory, column, cell, *entry);
  }
  entries.Unlock();
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  entries.ForEachColumn([&](int column, ThumbStripEntry& entry) {
    // Dropping leaves noThumbnail alone, so the column asks again once it is back in view. Its
    // width stays as fitted.
    if (!thumb_strip::KeepsThumbnail(column, visible)) entry.DropThumbnail();
  });
  // The old objects go back first, since a bitmap still selected into a device context cannot be
  // deleted.
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

void CKluSlideShowThumbList::DrawCell(HDC dc, int column, const RECT& cell, const ThumbStripEntry& entry) {
  if (column == currentIndex) {
    // The edge sits one pixel inside the cell and is two pixels thick, which just fills the
    // default margin of 3 and leaves the thumbnail uncovered.
    RECT edge{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
    DrawEdge(dc, &edge, EDGE_BUMP, BF_RECT);
    highlightedIndex = column;
  }
  if (entry.thumbnail) {
    const int width = KIMWidth(entry.thumbnail), height = KIMHeight(entry.thumbnail);
    RECT place = thumb_strip::ThumbnailRect(cell, width, height, margin);
    if (place.right - place.left == width && place.bottom - place.top == height) {
      KIMBitBlt(dc, &place, entry.thumbnail, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    } else {
      KIMStretchBlt(dc, &place, entry.thumbnail, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    }
    return;
  }
  CString text;
  // The text also stands in while a request is still under way.
  text.LoadStringW(kNoPreviewText);
  RECT area = cell;
  DrawTextW(dc, text.GetString(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CKluSlideShowThumbList::InvalidateCurrent() {
  if (!m_hWnd) return;
  // Once a paint has already highlighted the new current column, the cell that had the edge before
  // is no longer known, so the whole strip is redrawn. Otherwise the old and new cells are enough.
  if (highlightedIndex == currentIndex) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return;
  }
  for (int column : {highlightedIndex, currentIndex}) {
    const RECT cell = CellRect(column);
    if (!::IsRectEmpty(&cell)) ::InvalidateRect(m_hWnd, &cell, FALSE);
  }
}

// ---- Messages ----

LRESULT CKluSlideShowThumbList::Select(int position) {
  if (!EntryAt(position)) return -1;
  // SelectScroll needs the previous position to tell whether the show went forward or back.
  const int oldCurrent = currentIndex;
  currentIndex = position;
  RECT parent{};
  if (const HWND owner = ::GetParent(m_hWnd)) ::GetClientRect(owner, &parent);
  if (const LONG dx = thumb_strip::SelectScroll(CellRect(position), position, oldCurrent, parent.right)) {
    Scroll(SIZE{dx, 0});
  }
  toolTip.Activate(FALSE);
  toolTip.Update();
  InvalidateCurrent();
  return 0;
}

LRESULT CKluSlideShowThumbList::Remove(int position) {
  if (ThumbStripEntry* entry = EntryAt(position)) {
    // When the current photo is the last column, the one before it becomes current; removing the
    // sole photo leaves -1. The test must run before the removal shifts the positions.
    if (position == currentIndex && !entries.At(position + 1)) --currentIndex;
    // The tool id is read from the entry, so the tip has to go before entries.Remove frees it.
    toolTip.DelTool(this, entry->toolId);
    cachedEntry = nullptr;
    entries.Remove(entry);
    DeleteColumn(position);
  }
  cachedIndex = -1;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return 0;
}

LRESULT CKluSlideShowThumbList::Rename(int position, const ViewerImageNode* node) {
  ThumbStripEntry* entry = EntryAt(position);
  // The node is read when the message is handled, not when it is posted, so it must still exist by
  // then.
  if (!entry || !node) return 0;
  entry->path = node->entry.path;
  entry->pathObject = kp::ComPtr<IKluPath>(node->entry.pathObject);
  toolTip.UpdateTipText(entry->path.c_str(), this, entry->toolId);
  SetItemText(0, position, entry->path.c_str());
  return 0;
}

// The file's new picture is asked for when the cell is painted next, also after an earlier
// request found no picture in it.
LRESULT CKluSlideShowThumbList::Changed(int position) {
  ThumbStripEntry* entry = EntryAt(position);
  if (!entry) return 0;
  entry->DropThumbnail();
  // Both the image and the mark have to be cleared, or RequestThumbnails would pass over the
  // entry.
  entry->noThumbnail = 0;
  if (m_hWnd) {
    const RECT cell = CellRect(position);
    ::InvalidateRect(m_hWnd, &cell, FALSE);
  }
  return 0;
}

void CKluSlideShowThumbList::OnLeftButtonDown(LONG x) {
  ::SetFocus(m_hWnd);
  const int column = thumb_strip::HitColumn(CellRects(), x);
  if (column < 0) return;
  currentIndex = column;
  // FromHandlePermanent yields null for a window without a permanent wrapper, and the cast does
  // for another class. The click then moves the highlight alone.
  auto* show = dynamic_cast<CKluSlideShow*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
  if (show) {
    show->GoTo(column, FALSE);
    ::SetFocus(show->m_hWnd);
  }
  toolTip.Activate(FALSE);
  InvalidateCurrent();
  toolTip.Update();
}

void CKluSlideShowThumbList::OnEscape() {
  if (auto* show = dynamic_cast<CKluSlideShow*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)))) show->CloseFromStrip();
}
