// SPDX-License-Identifier: GPL-3.0-or-later
// The list's data model, layout, scrolling, items, groups, tips and notifications.
#include "klu/controls/lists/ext_list_ctrl.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "kba/media_events.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_pressable.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/include/platform/ui/notify.h"
#include "platform/ui/cursor.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// Keeps an array of item records and turns it into a scrolled layout of rows, fixed columns or
// grid cells. In group mode allItems owns the records and rows is the visible part of them,
// rebuilt when a head opens or closes; otherwise rows is the store itself, and ItemStore picks
// between the two. Changes of size, items or groups lead to RecalcLayout, which settles the row
// and column counts, the scroll bar and topIndex. GetItemRect derives rectangles from that state,
// and hit tests and tips rely on it. The parent hears of changes through Notify, a synchronous
// send whose reply also decides some questions.
constexpr wchar_t kClassName[] = L"ExtListCtrl";
constexpr wchar_t kMeasureText[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr UINT kScrollInfoSize = 28;
constexpr UINT kScrollBarId = 1;

// The height of the measuring text in the look object's dialog font.
int DialogTextHeight() {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, theThemeManager.GetDialogFont());
  SIZE size{};
  GetTextExtentPoint32W(dc, kMeasureText, static_cast<int>(std::wcslen(kMeasureText)), &size);
  SelectObject(dc, previous);
  DeleteDC(dc);
  return size.cy;
}

// Rounds up, so a row cut off at the bottom counts as visible: height 100 with step 30 gives 4.
// The scroll limits allow for this by adding 1.
int CeilingRows(int height, int step) {
  return static_cast<int>(std::ceil(static_cast<double>(height) / static_cast<double>(step)));
}

int CeilingItems(int count, int perRow) {
  return static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(perRow)));
}

// Right and bottom edges are outside, so cells that touch never both contain a point.
bool RectContains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

ExtListItem* NewExtListItem(const wchar_t* text) {
  auto* item = new ExtListItem{};
  item->enabled = 1;
  item->check = 1;
  item->thumbnailWanted = 1;
  // A text of 259 or more characters is copied without a terminator; the zeroed last element of
  // the 260 then ends it.
  if (text) std::wcsncpy(item->text, text, 259);
  return item;
}

void RedrawWnd(CWnd* window) {
  if (window && ::IsWindow(window->m_hWnd)) {
    ::RedrawWindow(window->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  }
}

// ---- Construction and options ----

CExtListCtrl::CExtListCtrl() {
  cellWidth = rowHeight = DialogTextHeight() + 5;
  scrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);
  // Only the object exists from here on; its window is made in WM_CREATE, which is why the layout
  // tests the bar's handle first.
  scrollBar = new CThemeScrollBar;
  // Without CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK to the list.
  RegisterThemedControlClass(kClassName, CS_DBLCLKS);
}

CExtListCtrl::~CExtListCtrl() {
  // The window goes first, while the records, the scroll bar and the drag state that its last
  // messages may use still exist.
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  delete scrollBar;
  // Only the owning store is walked: in group mode rows holds the same pointers as allItems, and
  // freeing both would free records twice.
  for (ExtListItem* item : ItemStore()) FreeItem(item);
  rows.clear();
  allItems.clear();
  if (mediaNotify) KdaNotifyClose(mediaNotify);
  if (glyphFont) DeleteObject(glyphFont);
  if (paintBitmap) DeleteObject(paintBitmap);
  CancelDrag();
}

// The bottom band takes precedence over the border: with it on, border is ignored and child
// windows are clipped out of the painting instead.
BOOL CExtListCtrl::Create(const RECT& rect, CWnd* parent, UINT id, BOOL border) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  DWORD exStyle = 0;
  if (bottomBand) {
    style |= WS_CLIPCHILDREN;
  } else if (border) {
    style |= WS_BORDER;
    exStyle = WS_EX_CLIENTEDGE;
  }
  const BOOL created = CreateEx(exStyle, kClassName, kClassName, style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
  // The hook runs once the window exists, so an override can create children in it.
  if (created && bottomBand) OnCreateBottomBar();
  return created;
}

// Puts the list where a dialog template has a placeholder control, under the same id. Without such
// a control nothing is created.
void CExtListCtrl::CreateFromPlaceholder(CWnd* parent, UINT id, BOOL border) {
  const HWND placeholder = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  if (!placeholder) return;
  RECT rect{};
  ::GetClientRect(placeholder, &rect);
  ::MapWindowPoints(placeholder, parent->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  ::DestroyWindow(placeholder);
  // The rectangle is the placeholder's client area in the parent's coordinates. The placeholder is
  // already destroyed, so the id is not used twice.
  Create(rect, parent, id, border);
}

void CExtListCtrl::SetAdjustedIcons(int value, BOOL repaint) {
  adjustedIcons = value;
  if (repaint) RedrawWnd(this);
}

void CExtListCtrl::SetCacheOnlyPreviews(BOOL on) {
  cacheOnly = on;
  if (!on) RedrawWnd(this);
}

void CExtListCtrl::EnableGroups(BOOL on) {
  // This switches which vector owns the records, so it belongs before the first item: records
  // already in rows would not be in allItems, and RebuildRows would drop them.
  groupMode = on;
  if (glyphFont) DeleteObject(glyphFont);
  // The glyph size comes from the row height at this moment; later size changes do not rebuild the
  // font.
  glyphFont =
      CreateFontW(rowHeight - 2, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, 0, 0, 0, 0, L"Marlett");
}

void CExtListCtrl::SetLargeIcons(BOOL large) {
  largeIcons = large;
  iconSize = large ? 24 : 16;
  // With a font height of 15, large icons give max(19, 24) + 4 = 28 and small ones max(19, 16) + 4
  // = 23; 22 is the least.
  cellWidth = rowHeight = std::max(std::max(theThemeManager.GetDialogFontHeight() + 4, iconSize) + 4, 22);
  if (::IsWindow(m_hWnd)) {
    RecalcLayout();
    RedrawWnd(this);
  }
}

void CExtListCtrl::SetItemSize(int cx, int cy) {
  cellWidth = cx;
  rowHeight = cy;
  if (::IsWindow(m_hWnd)) RecalcLayout();
}

// Leaves out the bottom band but not the scroll bar, whose width callers subtract themselves when
// it is visible.
RECT CExtListCtrl::GetListRect() const {
  RECT rect{};
  ::GetClientRect(m_hWnd, &rect);
  if (bottomBand) rect.bottom -= bottomBandHeight;
  return rect;
}

void CExtListCtrl::EnableFileDrop(BOOL enabled, int imageClass, BOOL resolve, const wchar_t* extensions) {
  fileDrop = enabled;
  fileDropClass = imageClass;
  resolveLinks = resolve;
  // A null list is stored as an empty one. The drop target is registered in WM_CREATE, so a later
  // change of enabled does not register it.
  extensionList = extensions ? extensions : L"";
}

LRESULT CExtListCtrl::Notify(int code, LPARAM lParam) const {
  const HWND parent = ::GetParent(m_hWnd);
  // Without a parent the answer is 0, which the Can and Query methods read as permission.
  if (!parent) return 0;
  const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(m_hWnd)), static_cast<WORD>(code));
  return ::SendMessageW(parent, WM_EXTLIST_NOTIFY, wParam, lParam);
}

// ---- Items ----

void CExtListCtrl::FreeItem(ExtListItem* item) {
  if (!item) return;
  delete item->file;
  // Has to precede the delete, since it works on the record.
  ReleaseThumbnail(*item);
  // The data pointer is not freed; what it points to stays with whoever set it.
  delete item;
}

void CExtListCtrl::AddItem(ExtListItem* item, BOOL makeCurrent, BOOL relayout) {
  if (!item) return;
  if (groupMode) {
    allItems.push_back(item);
    // A record below a collapsed head is stored but gets no row.
    RebuildRows();
  } else {
    rows.push_back(item);
  }
  if (makeCurrent) {
    const int previous = current;
    current = GetItemCount() - 1;
    if (current != previous) Notify(kExtListCurrentChanged, previous);
  }
  if (relayout && ::IsWindow(m_hWnd)) RecalcLayout();
}

void CExtListCtrl::InsertItem(ExtListItem* item, int index) {
  if (!item) return;
  // An index outside the present rows, such as -1 or the count, appends.
  if (index < 0 || index >= GetItemCount()) {
    rows.push_back(item);
  } else {
    rows.insert(rows.begin() + index, item);
  }
  if (::IsWindow(m_hWnd)) RecalcLayout();
}

void CExtListCtrl::DeleteItem(int index, BOOL repaint, BOOL notify, BOOL relayout) {
  if (index < 0 || index >= GetItemCount() || rows.empty()) return;
  // Sent while the record is still in place, so the parent can read its text and data.
  if (notify) Notify(kExtListDeleting, index);
  std::vector<ExtListItem*>& store = ItemStore();
  // Tested again because the parent's handler has run since the first check and may have changed
  // the list.
  if (index >= static_cast<int>(store.size())) return;
  FreeItem(store[index]);
  store.erase(store.begin() + index);
  if (groupMode) RebuildRows();
  if (!multiSelect) {
    const int previous = current;
    if (!rows.empty()) {
      // The row that moved into the gap becomes current, or the new last one: after deleting index
      // 4 of 5 rows, current is 3.
      current = index < GetItemCount() ? index : index - 1;
      if (notify) Notify(kExtListCurrentChanged, previous);
    } else {
      current = -1;
      // Emptying the list is reported even when notify is off, provided there was a current item.
      if (previous != -1) Notify(kExtListCurrentChanged, previous);
    }
  }
  if (relayout && ::IsWindow(m_hWnd)) RecalcLayout();
  if (repaint) RedrawWnd(this);
}

// With single selection this deletes the current item. With multiple selection DeleteItem leaves
// current alone, so it is settled here after the loop.
void CExtListCtrl::DeleteSelectedItems(BOOL repaint, BOOL notify) {
  if (!multiSelect) {
    if (current != -1) DeleteItem(current, repaint, notify, TRUE);
    return;
  }
  const int old = current;
  // Runs backwards so that a deletion does not shift the rows still to be examined.
  for (int i = GetItemCount() - 1; i >= 0; --i) {
    if (rows[i]->selected) DeleteItem(i, FALSE, notify, TRUE);
  }
  if (!rows.empty() && old != -1) {
    const int count = GetItemCount();
    // Example: 5 rows with current 4 and one row deleted leave a count of 4, so next is 3 and the
    // parent is told that 4 was the previous index.
    const int next = old == count ? old - 1 : old;
    if (next < count) {
      SetOnlySelected(next);
      current = next;
      if (next != old) Notify(kExtListCurrentChanged, old);
    }
  } else if (rows.empty() && old != -1) {
    current = -1;
    Notify(kExtListCurrentChanged, old);
  }
  if (repaint) RedrawWnd(this);
}

void CExtListCtrl::DeleteAllItems() {
  for (ExtListItem* item : ItemStore()) FreeItem(item);
  rows.clear();
  allItems.clear();
  const int previous = current;
  // Reset before the notice, so a handler that asks for the current item gets -1.
  current = -1;
  if (previous != -1) Notify(kExtListCurrentChanged, previous);
  if (::IsWindow(m_hWnd)) RecalcLayout();
  RedrawWnd(this);
}

void CExtListCtrl::MoveItemUp(int index) {
  if (index <= 0 || index >= GetItemCount()) return;
  std::swap(rows[index], rows[index - 1]);
  // The current index follows the moved item. The selected flag needs no care, as it travels in
  // the record.
  SetCurrent(index - 1, TRUE, FALSE, FALSE);
  RedrawWnd(this);
}

void CExtListCtrl::MoveItemDown(int index) {
  if (index < 0 || index >= GetItemCount() - 1) return;
  std::swap(rows[index], rows[index + 1]);
  SetCurrent(index + 1, TRUE, FALSE, FALSE);
  RedrawWnd(this);
}

// Moves a record to stand before the row that has index before in the order prior to the move.
// Current, layout and repainting are left to the caller.
void CExtListCtrl::MoveItem(int from, int before) {
  const int count = GetItemCount();
  if (from < 0 || from >= count) return;
  ExtListItem* item = rows[from];
  rows.erase(rows.begin() + from);
  if (before < 0 || before > count) {
    rows.push_back(item);
    return;
  }
  // Removing the record shifts later rows down by one: moving 1 before 4 inserts at 3, moving 4
  // before 1 inserts at 1.
  const int at = before > from ? before - 1 : before;
  rows.insert(rows.begin() + std::min(at, static_cast<int>(rows.size())), item);
}

// Oldest first. Records with equal times may change places, and current keeps its number, so it
// can denote another item afterwards.
void CExtListCtrl::SortItems() {
  std::sort(rows.begin(), rows.end(),
            [](const ExtListItem* a, const ExtListItem* b) { return CompareFileTime(&a->time, &b->time) < 0; });
}

ExtListItem* CExtListCtrl::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? rows[index] : nullptr;
}

ExtListItem* CExtListCtrl::GetAllItem(int index) const {
  return index >= 0 && index < GetAllItemCount() ? allItems[index] : nullptr;
}

void* CExtListCtrl::GetItemData(int index) const {
  const ExtListItem* item = GetItem(index);
  return item ? item->data : nullptr;
}

// Returns the former pointer so the caller can release it. Null can mean a bad index as well as no
// earlier data.
void* CExtListCtrl::SetItemData(int index, void* data) {
  ExtListItem* item = GetItem(index);
  if (!item) return nullptr;
  return std::exchange(item->data, data);
}

int CExtListCtrl::GetItemIcon(int index) const {
  const ExtListItem* item = GetItem(index);
  return item ? item->icon : 0;
}

int CExtListCtrl::FindItemByIcon(int icon) const {
  if (icon < 0 || !::IsWindow(m_hWnd)) return -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (rows[i]->icon == icon) return i;
  }
  return -1;
}

const wchar_t* CExtListCtrl::GetItemText(int index) const {
  const ExtListItem* item = GetItem(index);
  return item ? item->text : L"";
}

int CExtListCtrl::FindItemByPath(const wchar_t* path) const {
  if (!path) return -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (kp::EqualsNoCase(rows[i]->text, path)) return i;
  }
  return -1;
}

// Tells two cases apart: an empty string for an index without a row, null for a row that has no
// file string.
const wchar_t* CExtListCtrl::GetItemFile(int index) const {
  const ExtListItem* item = GetItem(index);
  if (!item) return L"";
  return item->file ? static_cast<const wchar_t*>(*item->file) : nullptr;
}

void CExtListCtrl::SetItemFile(int index, const wchar_t* text) {
  ExtListItem* item = GetItem(index);
  if (!item) return;
  delete item->file;
  // The text is copied, and null is stored as an empty string, so GetItemFile no longer returns
  // null for this row.
  item->file = new CString(text ? text : L"");
}

// Returns the file strings one after another, each with its terminator and one more at the end.
// The caller owns the block and frees it with delete[]; an empty list gives null.
wchar_t* CExtListCtrl::GetItemFileList() const {
  if (rows.empty() || !::IsWindow(m_hWnd)) return nullptr;
  // The 1 is for the closing terminator: two strings of 5 characters need 1 + 6 + 6 = 13.
  size_t length = 1;
  for (const ExtListItem* item : rows) {
    if (item->file) length += static_cast<size_t>(item->file->GetLength()) + 1;
  }
  auto* list = new wchar_t[length];
  wchar_t* at = list;
  for (const ExtListItem* item : rows) {
    if (!item->file) continue;
    const int n = item->file->GetLength();
    std::wmemcpy(at, static_cast<const wchar_t*>(*item->file), static_cast<size_t>(n));
    at += n;
    *at++ = L'\0';
  }
  *at = L'\0';
  return list;
}

void CExtListCtrl::SetItemEnabled(int index, int value) {
  if (ExtListItem* item = GetItem(index)) item->enabled = value;
}

void CExtListCtrl::SetItemCheck(int index, int state) {
  if (ExtListItem* item = GetItem(index)) item->check = state;
}

int CExtListCtrl::GetItemCheck(int index) const {
  const ExtListItem* item = GetItem(index);
  return item ? item->check : 0;
}

int CExtListCtrl::GetCheckedCount() const {
  // Only state 1 counts as checked; other non-zero states are left out.
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const ExtListItem* i) { return i->check == 1; }));
}

void CExtListCtrl::CheckAll(int state) {
  if (!checkBoxes) return;
  // Walks the store rather than the rows, so items under collapsed heads change too.
  for (ExtListItem* item : ItemStore()) {
    item->check = state;
    item->enabled = state != 0;
  }
  RedrawWnd(this);
}

// With multiple selection the record's own flag decides; otherwise the flags are not consulted and
// the current row is the selected one.
BOOL CExtListCtrl::RowSelected(int index) const {
  if (multiSelect) return index >= 0 && index < GetItemCount() && rows[index]->selected;
  return index == current;
}

BOOL CExtListCtrl::IsItemSelected(int index) const { return RowSelected(index); }

void CExtListCtrl::SetItemSelected(int index, BOOL selected) {
  if (multiSelect && index >= 0 && index < GetItemCount()) rows[index]->selected = selected ? 1 : 0;
}

int CExtListCtrl::GetSelectedCount() const {
  if (!multiSelect) return current != -1 ? 1 : 0;
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const ExtListItem* i) { return i->selected; }));
}

// An index without a row, such as -1, clears the flags of all rows.
void CExtListCtrl::SetOnlySelected(int index) {
  for (int i = 0; i < GetItemCount(); ++i) rows[i]->selected = i == index;
}

// ---- Current item ----

void CExtListCtrl::SetCurSel(int index, BOOL notify, BOOL repaint) {
  // -1 is allowed and means no current item; the flags of a multiple selection then stay as they
  // are.
  if (index != -1 && (index < 0 || index >= GetItemCount())) return;
  const int previous = current;
  if (index != -1 && multiSelect) SetOnlySelected(index);
  current = index;
  if (repaint) RedrawWnd(this);
  if (notify && current != previous) Notify(kExtListCurrentChanged, previous);
}

// Unlike SetCurSel this neither checks the range nor touches the selected flags. With force the
// notice goes out even if the index stays the same. Returns the previous index.
int CExtListCtrl::SetCurrent(int index, BOOL notify, BOOL force, BOOL repaint) {
  const int previous = current;
  current = index;
  if (repaint) RedrawWnd(this);
  if (notify && (index != previous || force)) Notify(kExtListCurrentChanged, previous);
  return previous;
}

// Includes a row that is partly cut off. Top index 6 with 3 columns and 4 visible rows gives 17,
// capped at the last item. An empty list gives 0, not -1, so callers must handle it separately.
int CExtListCtrl::GetLastVisibleIndex() const {
  int last = 0;
  switch (viewMode) {
    case kExtListRows:
      last = topIndex + visibleRows - 1;
      break;
    case kExtListGrid:
      last = topIndex + columns * visibleRows - 1;
      break;
    default:
      last = GetItemCount();
      break;
  }
  return std::max(0, std::min(last, GetItemCount() - 1));
}

// Restores a remembered position using the column count of the last layout: top 7 with 3 columns
// becomes row 2 and topIndex 6. It sends no notice and does not repaint.
void CExtListCtrl::RestoreView(int top, int currentIndex) {
  const int cols = std::max(1, columns);
  int topRow = top / cols;
  // The 1 lets the last row scroll fully into view: of 10 rows with 4 visible, the fourth cut off,
  // the highest top row is 7, which shows 7, 8 and 9 whole.
  const int limit = std::max(0, totalRows - visibleRows + 1);
  if (topRow > limit) {
    topRow = limit;
    --currentIndex;
  }
  topIndex = cols * topRow;
  RecalcLayout();
  currentIndex = rows.empty() ? -1 : std::clamp(currentIndex, 0, GetItemCount() - 1);
  if (multiSelect && currentIndex != -1) SetOnlySelected(currentIndex);
  current = currentIndex;
}

// ---- Layout ----

void CExtListCtrl::LayOutGrid(int width, int height) {
  const int count = GetItemCount();
  const int step = vGap + rowHeight;
  // The width passed in already lacks the bar, so the full width is tried first and kept if all
  // rows fit without it. With width 280, a bar of 17, gap 3 and cells of 92 that means 3 columns
  // instead of 2.
  if (scrollBarVisible) {
    columns = std::max(1, (width + scrollBarWidth - hGap) / (hGap + cellWidth));
    totalRows = std::max(1, CeilingItems(count, columns));
    // The same condition as needed in RecalcLayout, which therefore hides the bar after this early
    // return.
    if (totalRows * step <= height - vGap) {
      visibleRows = CeilingRows(height - vGap, step);
      return;
    }
  }
  columns = std::max(1, (width - hGap) / (hGap + cellWidth));
  totalRows = std::max(1, CeilingItems(count, columns));
  visibleRows = CeilingRows(height - vGap, step);
}

void CExtListCtrl::LayOut(const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  switch (viewMode) {
    case kExtListRows:
      columns = 1;
      visibleRows = CeilingRows(height - vGap, rowHeight + vGap);
      totalRows = GetItemCount();
      break;
    case kExtListColumns:
      // Fixed columns do not scroll, so the view starts at the first item.
      topIndex = 0;
      // At least 1, because GetItemRect divides by it.
      rowsPerColumn = std::max(1, height / std::max(1, rowHeight));
      visibleRows = totalRows = rowsPerColumn;
      columns = std::max(1, GetItemCount() / rowsPerColumn);
      break;
    default:
      LayOutGrid(width, height);
      break;
  }
}

// Has to run after changes to the item count, the sizes or the client area, because the rectangles
// and scroll limits come from what it stores.
void CExtListCtrl::RecalcLayout() {
  if (!::IsWindow(m_hWnd)) return;
  RECT area = GetListRect();
  if (::IsWindow(scrollBar->m_hWnd)) {
    ::SetWindowPos(scrollBar->m_hWnd, nullptr, area.right - scrollBarWidth, area.top, scrollBarWidth,
                   area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (scrollBarVisible) area.right -= scrollBarWidth;
  // An empty grid or column list keeps its former counts; an empty row list is laid out, which
  // also takes away its bar.
  const bool keepsLayout = viewMode != kExtListRows && rows.empty();
  if (!keepsLayout) {
    LayOut(area);
    // Captures by reference, so each call sees the row count of the latest LayOut.
    const auto needed = [&] { return (vGap + rowHeight) * totalRows > area.bottom - vGap - area.top; };
    if (viewMode != kExtListColumns) {
      if (scrollBarVisible && !needed()) {
        scrollBarVisible = FALSE;
        ::ShowWindow(scrollBar->m_hWnd, SW_HIDE);
        area.right += scrollBarWidth;
        // Showing or hiding the bar changes the width and with it the grid's columns, so the
        // counts are worked out again.
        LayOut(area);
      } else if (!scrollBarVisible && needed()) {
        scrollBarVisible = TRUE;
        ::ShowWindow(scrollBar->m_hWnd, SW_SHOW);
        area.right -= scrollBarWidth;
        LayOut(area);
      }
    }
    const int cols = std::max(1, columns);
    // Pulls the view back when items were removed or the window grew, and rounds the top index to
    // the start of a grid row.
    const int topRow = std::min(topIndex / cols, std::max(0, totalRows - visibleRows + 1));
    topIndex = topRow * cols;
    // With this range and page, the usual Windows maximum of nMax - nPage + 1 equals the limit
    // used for topRow.
    SCROLLINFO info{
        kScrollInfoSize, SIF_RANGE | SIF_PAGE | SIF_POS, 0, totalRows, static_cast<UINT>(visibleRows), topRow, 0};
    if (viewMode == kExtListColumns) {
      scrollBarVisible = FALSE;
      info.nMax = 0;
      info.nPage = 0;
      info.nPos = 0;
    }
    scrollBar->SetBarInfo(&info, TRUE);
  }
  // The tools hold fixed rectangles, which the new layout may have made stale.
  UpdateToolTips();
}

// Gives client coordinates relative to the scrolled view, and an empty rectangle for an index
// without a row.
RECT CExtListCtrl::GetItemRect(int index) const {
  if (index < 0 || index >= GetItemCount()) return RECT{};
  RECT r{};
  const int cols = std::max(1, columns);
  switch (viewMode) {
    case kExtListRows: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      const int row = (index - topIndex) / cols;
      r.left = hGap;
      r.top = vGap + row * (rowHeight + vGap);
      r.right = client.right - (scrollBarVisible ? scrollBarWidth : 0) - hGap;
      r.bottom = r.top + rowHeight;
      break;
    }
    case kExtListColumns: {
      // Items run down each column: with 10 rows per column, item 25 is in column 2, row 5. The
      // gaps are not used here.
      const int c = index / rowsPerColumn, row = index % rowsPerColumn;
      r = RECT{c * cellWidth, row * rowHeight, c * cellWidth + cellWidth, row * rowHeight + rowHeight};
      break;
    }
    default: {
      // Counts from the first visible cell. Index 10 with topIndex 6 and 3 columns gives k = 4, so
      // column 1, row 1; with gaps of 3 and cells of 92 by 69 the corner is 98, 75.
      const int k = index - topIndex;
      r.left = hGap + (hGap + cellWidth) * (k % cols);
      r.right = r.left + cellWidth;
      r.top = vGap + (k / cols) * (rowHeight + vGap);
      r.bottom = r.top + rowHeight;
      break;
    }
  }
  return r;
}

int CExtListCtrl::HitTest(POINT point, BOOL inflate) const {
  if (rows.empty()) return -1;
  const int last = GetLastVisibleIndex();
  for (int i = std::max(0, topIndex); i <= last; ++i) {
    RECT r = GetItemRect(i);
    if (inflate) {
      // Spreads each cell over half the gap so that points between cells also hit. A gap of 3 adds
      // 2 on each side; the slight overlap goes to the lower index.
      if (hGap > 0) ::InflateRect(&r, hGap / 2 + 1, 0);
      if (vGap > 0) ::InflateRect(&r, 0, vGap / 2 + 1);
    }
    if (RectContains(r, point)) return i;
  }
  return -1;
}

// ---- Scrolling ----

void CExtListCtrl::HideItemsOutside(int first, int last) {
  // Goes through all rows, so OnItemHidden is called for each row outside the range, including
  // those that were hidden before.
  for (int i = 0; i < GetItemCount(); ++i) {
    if (i >= first && i <= last) continue;
    if (thumbnails) ReleaseThumbnail(*rows[i]);
    OnItemHidden(i);
  }
}

void CExtListCtrl::OnVScroll(int code, int position) {
  if (viewMode == kExtListColumns) return;
  SCROLLINFO info{kScrollInfoSize, SIF_ALL, 0, 0, 0, 0, 0};
  // The old position is read from the bar, so the bar must not be updated until the distance has
  // been worked out.
  scrollBar->GetBarInfo(&info, SIF_ALL);
  const int p = info.nPos, v = visibleRows, t = totalRows + 1;
  if (t < v) return;
  int row = 0;
  switch (code) {
    case SB_LINEUP:
      row = p - 1;
      break;
    case SB_LINEDOWN:
      row = p + 1;
      break;
    case SB_PAGEUP:
      // A page is one row less than the visible count, as the last row may be cut off: paging down
      // from 0 with 4 visible makes row 3 the top.
      row = p - v + 1;
      break;
    case SB_PAGEDOWN:
      row = p + v - 1;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      row = position;
      break;
    default:
      row = 0;
      break;
  }
  row = std::max(0, std::min(row, t - v));
  // Stays a multiple of the column count, so a grid row is never split at the top.
  topIndex = std::max(1, columns) * row;
  // Negative when scrolling down, as the pixels move up: from row 2 to 5 with a row height of 69
  // and no gap it is -207.
  const int distance = (rowHeight + vGap) * (p - row);
  if (distance == 0) return;
  if (thumbnails) KdaCheckForPreviewEvents(0);
  // The bottom band and the bar are cut from the area so that they do not move with the rows.
  RECT area = GetListRect();
  if (scrollBarVisible) area.right -= scrollBarWidth;
  // The moved pixels stay; only the rows the scroll uncovered are painted, at once.
  ::ScrollWindowEx(m_hWnd, 0, distance, &area, &area, nullptr, nullptr, SW_INVALIDATE);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASENOW | RDW_UPDATENOW);
  UpdateToolTips();
  // Thumbnails are released only after the new rows have been painted.
  HideItemsOutside(topIndex, GetLastVisibleIndex());
  SCROLLINFO moved{kScrollInfoSize, SIF_POS, 0, 0, 0, row, 0};
  scrollBar->SetBarInfo(&moved, TRUE);
}

void CExtListCtrl::OnSize() {
  RecalcLayout();
  HideItemsOutside(topIndex, GetLastVisibleIndex());
}

// ---- Groups ----

void CExtListCtrl::RebuildRows() {
  // Relies on allItems being in outline order, with the items of a head following it at higher
  // levels. After a collapsed head of level 0, items of levels 1 and 2 are skipped until the next
  // of level 0.
  rows.clear();
  // collapsedBelow: the lowest level of a collapsed head above the current item (-1: none).
  int collapsedBelow = -1;
  for (int i = 0; i < GetAllItemCount(); ++i) {
    ExtListItem* item = allItems[i];
    // Comes before the skip, so the item that ends a collapsed branch gets its own row.
    if (collapsedBelow != -1 && item->level <= collapsedBelow) collapsedBelow = -1;
    if (collapsedBelow != -1) continue;
    // Links the row back to its record for ToggleExpand; skipped records keep an outdated value.
    item->allIndex = i;
    rows.push_back(item);
    if (item->head && !item->expanded) collapsedBelow = item->level;
  }
}

void CExtListCtrl::ToggleExpand(int row) {
  if (!groupMode || row < 0 || row >= GetItemCount()) return;
  ExtListItem* item = allItems[rows[row]->allIndex];
  item->expanded = !item->expanded;
  RebuildRows();
  RecalcLayout();
  RedrawWnd(this);
}

void CExtListCtrl::ExpandAll() { SetAllExpanded(1); }

void CExtListCtrl::CollapseAll() { SetAllExpanded(0); }

void CExtListCtrl::SetAllExpanded(int expanded) {
  if (!groupMode) return;
  for (ExtListItem* item : allItems) {
    if (item->head) item->expanded = expanded;
  }
  RebuildRows();
  // Row numbers change as branches open or close, so current goes to the first row, with a notice
  // if it was elsewhere.
  SetCurrent(0, current != 0, FALSE, FALSE);
  RecalcLayout();
  RedrawWnd(this);
}

// ---- Tips ----

void CExtListCtrl::UpdateToolTips() {
  // Tips are off by default; a list that wants them clears tooltipsOff.
  if (tooltipsOff || !::IsWindow(m_hWnd)) return;
  // Starting from a new tip window drops the old tools with their rectangles. An empty list is
  // left with a window that has no tools.
  if (::IsWindow(toolTip.m_hWnd)) toolTip.DestroyWindow();
  if (!toolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) return;
  if (rows.empty()) return;
  const int last = GetLastVisibleIndex();
  for (int i = topIndex; i <= last; ++i) {
    const RECT r = GetItemRect(i);
    // Ids are the index plus 1, which OnToolTipText subtracts again. The callback text means the
    // wording is asked for only when a tip is needed.
    toolTip.AddTool(this, LPSTR_TEXTCALLBACKW, &r, static_cast<UINT_PTR>(i + 1));
  }
}

const wchar_t* CExtListCtrl::GetToolTipText(int index) {
  // Null means no tip, so by default only thumbnail lists show their item text.
  if (!thumbnails) return nullptr;
  return GetItemText(index);
}

BOOL CExtListCtrl::OnToolTipText(NMHDR* header) {
  auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
  const int item = static_cast<int>(header->idFrom) - 1;
  if (item < 0 || item >= GetItemCount()) return FALSE;
  HINSTANCE module = nullptr;
  // A string resource has precedence over the text, but only if the override supplies both an id
  // and its module.
  if (const UINT id = GetToolTipResource(item, &module); id != 0 && module) {
    info->hinst = module;
    info->lpszText = MAKEINTRESOURCEW(id);
    return TRUE;
  }
  const wchar_t* text = GetToolTipText(item);
  if (!text) return FALSE;
  // Only the pointer is handed over, so an override must return text that outlives this call; the
  // default text lives in the record.
  info->lpszText = const_cast<wchar_t*>(text);
  return TRUE;
}

// ---- Overridable notifications ----

void CExtListCtrl::BeginUpdate() {
  ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
  Notify(kExtListBeginUpdate, 0);
}

void CExtListCtrl::NotifyText(const wchar_t* text) {
  // The pointer is good only while the send lasts, so a parent that needs the text later must copy
  // it.
  if (text && *text) Notify(kExtListFileDropped, reinterpret_cast<LPARAM>(text));
}

void CExtListCtrl::EndUpdate() {
  // Sent while redrawing is still off, so changes the parent makes in its handler appear in the
  // single repaint that follows.
  Notify(kExtListEndUpdate, 0);
  ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_hWnd);
}

// A parent that does not handle the code normally answers 0, so dragging is allowed unless it
// objects.
BOOL CExtListCtrl::CanStartDrag() { return Notify(kExtListCanStartDrag, 0) == 0; }

BOOL CExtListCtrl::CanDropBefore(int index) {
  if (multiSelect) return TRUE;
  return Notify(kExtListCanDropBefore, index) == 0;
}

BOOL CExtListCtrl::QueryMoveItem(int from, int before) {
  // Both indices travel as 16-bit words, from in the low and before in the high one; -1 arrives as
  // 0xFFFF.
  return Notify(kExtListQueryMoveItem, MAKELPARAM(static_cast<WORD>(from), static_cast<WORD>(before))) == 0;
}

// ---- Messages ----

LRESULT CExtListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Read as signed, since the mouse can be left of or above the window during capture. The value
  // means something only for mouse messages.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (result == -1) return -1;
      // Copied before the bar's window is created, so useScheme has to be set before Create.
      scrollBar->useScheme = useScheme;
      scrollBar->Create(this, RECT{0, 0, 0, 0}, kScrollBarId, TRUE);
      if (fileDrop) Register(m_hWnd, nullptr);
      return result;
    }
    case WM_DESTROY:
      // The drop registration is tied to the window handle, which is still valid here.
      if (fileDrop) Revoke();
      CancelDrag();
      break;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_NCPAINT:
      if (marginLeft == 0 && marginTop == 0 && marginRight == 0 && marginBottom == 0) break;
      OnNcPaint();
      return 0;
    case WM_NCCALCSIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // The cast suits both forms of the message: lParam points to a RECT or to a structure that
      // begins with one. The margins come off what the default handling left.
      auto* rect = reinterpret_cast<RECT*>(lParam);
      rect->left += marginLeft;
      rect->top += marginTop;
      rect->right -= marginRight;
      rect->bottom -= marginBottom;
      return result;
    }
    case WM_ERASEBKGND:
      // Claims the erasing is done, so the default does not fill the client area before WM_PAINT.
      return TRUE;
    case WM_SIZE:
      // A size of 0 by 0, as on minimising, is skipped; layout and thumbnails survive until the
      // window returns.
      if (LOWORD(lParam) != 0 || HIWORD(lParam) != 0) OnSize();
      break;
    case WM_VSCROLL:
      // The position is the high word and so has 16 bits; it matters only for the thumb codes.
      if (LOWORD(wParam) != SB_ENDSCROLL) OnVScroll(LOWORD(wParam), HIWORD(wParam));
      break;
    case WM_MOUSEWHEEL:
      if (scrollBarVisible) {
        // Only the sign is used: one wheel message scrolls one row, whatever its delta.
        const int delta = static_cast<short>(HIWORD(wParam));
        ::SendMessageW(m_hWnd, WM_VSCROLL, delta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
      }
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam), point);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(static_cast<UINT>(wParam), point);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), point);
      break;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(static_cast<UINT>(wParam), point);
      break;
    case WM_TIMER:
      if (wParam == dragTimer && dragTimer != 0) OnDragTimer();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // The default handling runs first, and the repaint follows only in lists that show the
      // keyboard focus.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (keyboard) RedrawWnd(this);
      return result;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // Returned directly, because the tip takes its text from the structure filled in here.
      if (header && header->code == TTN_NEEDTEXTW) return OnToolTipText(header);
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
