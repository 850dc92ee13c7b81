// SPDX-License-Identifier: GPL-3.0-or-later
// The list view: items with a text, an image, a state, an application value and sub-item
// texts, shown as rows under a header of columns (report view) or as cells of a grid, large
// icons over their labels (icon view) or small icons beside them (small icon and list
// views). It scrolls vertically, and the report view also sideways by LVM_SCROLL. Every state change goes through LVN_ITEMCHANGING (the
// parent may refuse it) and LVN_ITEMCHANGED; a click selects (Ctrl toggles, Shift extends),
// a click on a check box toggles it, and NM_CLICK / NM_DBLCLK / NM_RCLICK follow; every key
// is first told with LVN_KEYDOWN. Painting goes through custom draw as the platform sends
// it: the prepaint stage for the whole control, then for each visible item its item
// prepaint with the list's colours (which the owner may change, select a font with
// CDRF_NEWFONT or draw itself with CDRF_SKIPDEFAULT), in the report view the sub-item stages
// for every column when the item's answer asks for them, the post-paint stages that were
// asked for, and the control's post-paint last. LVS_OWNERDRAWFIXED rows are drawn by the
// parent (WM_DRAWITEM, ODT_LISTVIEW).
#include "platform/ui/list_view.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/controls/src/common_control_classes.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/header.h"
#include "platform/ui/image_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

// Sizes in pixels, except the wheel's row count. No rectangle is stored per item: the geometry
// functions work out each one again from these sizes, the font, the image lists, the header and
// the scroll offsets, so a change to any of those needs a repaint and not a layout pass. Painting,
// hit testing and invalidation share those functions, which keeps what is drawn and what is
// clicked in step.
constexpr int kCellPadding = 2;
constexpr int kLabelMargin = 4;
constexpr int kCheckSize = 13;
constexpr int kIconCellMinWidth = 76;
constexpr int kListCellWidth = 160;
constexpr int kDragDistance = 5;
constexpr int kWheelRows = 3;
constexpr int kMaxMeasuredHeight = 255;  // the tallest row a parent may ask for

// The state holds LVIS_ bits and, in bits 12 to 15, the check box image: 1 for unchecked, 2 for
// checked. Sub-item 0 is the text itself, so sub_texts[0] belongs to sub-item 1; the vector can be
// shorter than the number of columns.
struct ListItem {
  std::wstring text;
  std::vector<std::wstring> sub_texts;  // by sub-item number - 1
  int image = 0;
  UINT state = 0;
  LPARAM param = 0;
};

// The sub-item whose text the column shows is stored, not derived from its position, so inserting
// or deleting a column leaves the other columns with their texts.
struct ListColumn {
  int sub_item = 0;
  int format = LVCFMT_LEFT;
};

// The columns vector runs parallel to the header's items, entry for entry; InsertColumn and
// DeleteColumn change both. Widths and order live in the header alone. The image lists are indexed
// by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE. The anchor and pressed fields are item indexes, so
// code that inserts, removes or reorders items has to mend them.
struct ListViewState {
  CaptionBasics basics;
  std::vector<ListItem> items;
  std::vector<ListColumn> columns;
  HWND header = nullptr;
  HIMAGELIST images[3] = {};
  DWORD extended = 0;
  COLORREF back = GetSysColor(COLOR_WINDOW);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  COLORREF text_back = CLR_NONE;
  int scroll_y = 0;  // pixels of the content above the view
  int scroll_x = 0;  // report view: pixels of the columns left of the view
  int anchor = -1;   // where a Shift selection starts
  int pressed = -1;  // the item a left press went down on
  POINT press_point{};
  bool drag_told = false;
  int measured_height = 0;  // an owner-drawn report view's row height, as its parent answered; 0 before
};

// Read from the window style at each use, so a style change switches the view without any copy to
// update.
DWORD ViewOf(HWND hwnd) { return WindowStyle(hwnd) & LVS_TYPEMASK; }
bool IsReport(HWND hwnd) { return ViewOf(hwnd) == LVS_REPORT; }
bool IsValid(const ListViewState& state, WPARAM item) { return item < state.items.size(); }

// Without a list, or when the call fails, the size is 0 by 0, and the layout leaves no room for an
// image.
SIZE ImageSize(HIMAGELIST list) {
  int cx = 0;
  int cy = 0;
  if (list) ImageList_GetIconSize(list, &cx, &cy);
  return SIZE{cx, cy};
}

int FontHeight(HWND hwnd, const ListViewState& state) { return FontHeightOf(hwnd, state.basics.DrawingFont()); }

// ---- Geometry ----

int HeaderHeight(HWND hwnd, const ListViewState& state) {
  // A hidden or missing header takes no room, so the rows start at the top of the client area.
  if (!IsReport(hwnd) || !IsWindow(state.header) || !IsWindowVisible(state.header)) return 0;
  RECT rect{};
  GetWindowRect(state.header, &rect);
  return rect.bottom - rect.top;
}

bool IsOwnerDrawnReport(HWND hwnd) { return IsReport(hwnd) && (WindowStyle(hwnd) & LVS_OWNERDRAWFIXED); }

// The tallest of text, small image and check box decides: font 16, image 16 and check boxes give
// max(18, 17, 14) = 18. The last term is at least 1, so the divisions by the row height elsewhere
// cannot meet 0.
int DefaultRowHeight(HWND hwnd, const ListViewState& state) {
  const int checks = (state.extended & LVS_EX_CHECKBOXES) ? kCheckSize : 0;
  return std::max({FontHeight(hwnd, state) + 2, static_cast<int>(ImageSize(state.images[LVSIL_SMALL]).cy) + 1, checks + 1});
}

int RowHeight(HWND hwnd, const ListViewState& state) {
  return IsOwnerDrawnReport(hwnd) && state.measured_height > 0 ? state.measured_height : DefaultRowHeight(hwnd, state);
}

// An owner-drawn report view asks its parent for the height of its rows (WM_MEASUREITEM with
// the default height, no item) when it is made, when its font changes and when it moves or is
// resized, so that a parent that subclasses it later is asked too.
void MeasureRows(HWND hwnd, ListViewState& state) {
  if (!IsOwnerDrawnReport(hwnd)) return;
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_LISTVIEW;
  measure.CtlID = static_cast<UINT>(GetWindowLongPtrW(hwnd, GWLP_ID));
  measure.itemID = static_cast<UINT>(-1);
  // The default goes out in the structure, so a parent that does not answer leaves it in place.
  measure.itemHeight = static_cast<UINT>(DefaultRowHeight(hwnd, state));
  SendMessageW(GetParent(hwnd), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  // The lower bound keeps the row height usable as a divisor, also when a parent answers 0.
  const int height = std::clamp(static_cast<int>(measure.itemHeight), 1, kMaxMeasuredHeight);
  // This runs at each move and resize, so an unchanged answer must cause no repaint.
  if (height == state.measured_height) return;
  state.measured_height = height;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The grid cell of the icon, small icon and list views.
SIZE CellSize(HWND hwnd, const ListViewState& state) {
  if (ViewOf(hwnd) == LVS_ICON) {
    const SIZE icon = ImageSize(state.images[LVSIL_NORMAL]);
    // Room for the icon and two lines of label. A 32 by 32 icon with a font 16 high gives a width
    // of max(76, 40) = 76 and a height of 32 + 32 + 6 + 2 = 72.
    return SIZE{std::max(kIconCellMinWidth, static_cast<int>(icon.cx) + 2 * kLabelMargin),
                icon.cy + 2 * FontHeight(hwnd, state) + 3 * kCellPadding + 2};
  }
  return SIZE{kListCellWidth, RowHeight(hwnd, state)};
}

int CellsPerRow(HWND hwnd, const ListViewState& state) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // At least one cell even in a very narrow window: ItemBounds and ContentHeight divide by this.
  return std::max(1, static_cast<int>(client.right) / static_cast<int>(CellSize(hwnd, state).cx));
}

// Column x ranges come from the header, which knows their order and widths; the view shows
// them shifted by the sideways scroll.
RECT ColumnRect(const ListViewState& state, size_t column) {
  RECT rect{};
  // The header answers in its own client coordinates, which do not know of the sideways scroll, so
  // the shift is applied here. Without a header the rectangle has no width.
  if (IsWindow(state.header)) SendMessageW(state.header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&rect));
  OffsetRect(&rect, -state.scroll_x, 0);
  return rect;
}

int ColumnWidth(const ListViewState& state, WPARAM column);

// The right edge of the last column in view coordinates. Widths are never negative, so it is
// their sum less the sideways scroll (never left of 0): one pass, where a rectangle per column
// walks them all.
int TotalColumnWidth(const ListViewState& state) {
  int total = 0;
  for (size_t c = 0; c < state.columns.size(); ++c) total += ColumnWidth(state, c);
  return std::max(0, total - state.scroll_x);
}

// The whole item: a row across the columns, or a grid cell.
RECT ItemBounds(HWND hwnd, const ListViewState& state, size_t item) {
  if (IsReport(hwnd)) {
    const int height = RowHeight(hwnd, state);
    // Coordinates are the window's, so an item scrolled out has a top above the header's lower
    // edge, possibly negative. Header 24, rows of 18, item 3 and a scroll of 18 give 24 + 54 - 18
    // = 60.
    const int top = HeaderHeight(hwnd, state) + static_cast<int>(item) * height - state.scroll_y;
    return RECT{-state.scroll_x, top, TotalColumnWidth(state), top + height};
  }
  const SIZE cell = CellSize(hwnd, state);
  const int per_row = CellsPerRow(hwnd, state);
  // The grid fills row by row. With 5 cells of 76 by 72 in a row, item 7 is in column 2 of row 1,
  // at x 152 and y 72 before scrolling.
  const int x = static_cast<int>(item % static_cast<size_t>(per_row)) * cell.cx;
  const int y = static_cast<int>(item / static_cast<size_t>(per_row)) * cell.cy - state.scroll_y;
  return RECT{x, y, x + cell.cx, y + cell.cy};
}

RECT CheckRect(HWND hwnd, const ListViewState& state, size_t item) {
  const RECT bounds = ItemBounds(hwnd, state, item);
  // An empty rectangle stands for no check box: PtInRect finds no point in it, and IconRect sees
  // that its right is not beyond its left.
  if (!(state.extended & LVS_EX_CHECKBOXES) || ViewOf(hwnd) == LVS_ICON) return RECT{bounds.left, bounds.top, bounds.left, bounds.top};
  const int left = IsReport(hwnd) ? ColumnRect(state, 0).left + kCellPadding : bounds.left + kCellPadding;
  const int top = bounds.top + (bounds.bottom - bounds.top - kCheckSize) / 2;
  return RECT{left, top, left + kCheckSize, top + kCheckSize};
}

RECT IconRect(HWND hwnd, const ListViewState& state, size_t item) {
  const RECT bounds = ItemBounds(hwnd, state, item);
  if (ViewOf(hwnd) == LVS_ICON) {
    const SIZE icon = ImageSize(state.images[LVSIL_NORMAL]);
    const int left = bounds.left + (bounds.right - bounds.left - icon.cx) / 2;
    return RECT{left, bounds.top + kCellPadding, left + icon.cx, bounds.top + kCellPadding + icon.cy};
  }
  const RECT check = CheckRect(hwnd, state, item);
  // The image follows the check box when there is one, otherwise it starts at the left of the item
  // or of column 0. With column 0 at x 0 that is 2 + 13 + 2 = 17 with a check box and 2 without.
  const int left = check.right > check.left ? check.right + kCellPadding : (IsReport(hwnd) ? ColumnRect(state, 0).left : bounds.left) + kCellPadding;
  const SIZE icon = ImageSize(state.images[LVSIL_SMALL]);
  const int top = bounds.top + (bounds.bottom - bounds.top - icon.cy) / 2;
  return RECT{left, top, left + icon.cx, top + icon.cy};
}

RECT LabelRect(HWND hwnd, const ListViewState& state, size_t item) {
  const RECT bounds = ItemBounds(hwnd, state, item);
  const RECT icon = IconRect(hwnd, state, item);
  if (ViewOf(hwnd) == LVS_ICON) return RECT{bounds.left, icon.bottom + kCellPadding, bounds.right, bounds.bottom};
  const int right = IsReport(hwnd) ? ColumnRect(state, 0).right : bounds.right;
  // In a column too narrow for the image the label becomes empty and not inverted, since its right
  // edge is held at its left.
  return RECT{icon.right + kCellPadding, bounds.top, std::max(icon.right + kCellPadding, right), bounds.bottom};
}

int ContentHeight(HWND hwnd, const ListViewState& state) {
  if (state.items.empty()) return 0;
  if (IsReport(hwnd)) return static_cast<int>(state.items.size()) * RowHeight(hwnd, state);
  const auto per_row = static_cast<size_t>(CellsPerRow(hwnd, state));
  // Rounded up so that a part-filled last row counts: 11 items, 5 in a row, are (11 + 4) / 5 = 3
  // rows.
  return static_cast<int>((state.items.size() + per_row - 1) / per_row) * CellSize(hwnd, state).cy;
}

int ViewHeight(HWND hwnd, const ListViewState& state) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // A header taller than the window would make this negative, so it stops at 0.
  return std::max(0, static_cast<int>(client.bottom) - HeaderHeight(hwnd, state));
}

// ---- Scrolling ----

void UpdateScrollBar(HWND hwnd, const ListViewState& state) {
  const int content = ContentHeight(hwnd, state);
  const int view = ViewHeight(hwnd, state);
  ShowScrollBar(hwnd, SB_VERT, content > view);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // The range counts pixels and its end is inclusive, hence the - 1. With the page set to the view
  // height, the thumb's farthest position is content - view.
  info.nMax = std::max(0, content - 1);
  info.nPage = static_cast<UINT>(view);
  info.nPos = state.scroll_y;
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

// Scrolls to a content offset, whole rows in the report view; answers whether it moved.
bool ScrollTo(HWND hwnd, ListViewState& state, int offset) {
  // The report view moves by whole rows so that no row is cut by the header; the grid views move
  // by single pixels.
  const int step = IsReport(hwnd) ? RowHeight(hwnd, state) : 1;
  const int highest = std::max(0, ContentHeight(hwnd, state) - ViewHeight(hwnd, state));
  // The upper limit is rounded up to a whole row so that the last row can be shown in full, and
  // the target is rounded down to a row. Rows of 18, content 180 and a view of 100 give highest 80
  // and a limit of 90; an offset of 50 becomes 36, one of 95 becomes 90.
  int target = std::clamp(offset, 0, ((highest + step - 1) / step) * step);
  target -= target % step;
  // Calling with the present offset is how DeleteItem and WM_SIZE pull the position back into
  // range: nothing happens if it still fits.
  if (target == state.scroll_y) return false;
  state.scroll_y = target;
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateScrollBar(hwnd, state);
  return true;
}

// Scrolls as little as will bring the item in. An item above the view is handled first, so one
// taller than the view is aligned by its top.
void EnsureVisible(HWND hwnd, ListViewState& state, size_t item) {
  const RECT bounds = ItemBounds(hwnd, state, item);
  const int top = HeaderHeight(hwnd, state);
  const int view = ViewHeight(hwnd, state);
  if (bounds.top < top) {
    ScrollTo(hwnd, state, state.scroll_y - (top - bounds.top));
  } else if (bounds.bottom > top + view) {
    const int step = IsReport(hwnd) ? RowHeight(hwnd, state) : 1;
    // The missing part is rounded up to whole rows, because ScrollTo rounds down and would leave
    // the row cut. With rows of 18, a row hanging out by 8 pixels scrolls by (8 + 17) / 18 = 1
    // row.
    ScrollTo(hwnd, state, state.scroll_y + ((bounds.bottom - top - view + step - 1) / step) * step);
  }
}

void OnVScroll(HWND hwnd, ListViewState& state, WPARAM wParam) {
  const int line = IsReport(hwnd) ? RowHeight(hwnd, state) : CellSize(hwnd, state).cy;
  // A page keeps one line of the old view in sight, yet moves by at least one line in a small
  // window.
  const int page = std::max(line, ViewHeight(hwnd, state) - line);
  switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollTo(hwnd, state, state.scroll_y - line); break;
    case SB_LINEDOWN: ScrollTo(hwnd, state, state.scroll_y + line); break;
    case SB_PAGEUP: ScrollTo(hwnd, state, state.scroll_y - page); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, state, state.scroll_y + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(hwnd, state, HIWORD(wParam)); break;
    case SB_TOP: ScrollTo(hwnd, state, 0); break;
    // Deliberately beyond the end: ScrollTo clamps it to the last position.
    case SB_BOTTOM: ScrollTo(hwnd, state, ContentHeight(hwnd, state)); break;
    default: break;
  }
}

// ---- Notifications and state ----

LRESULT NotifyItem(HWND hwnd, UINT code, int item, const ListItem* data, UINT new_state = 0, UINT old_state = 0,
                   UINT changed = 0) {
  NMLISTVIEW notice{};
  notice.iItem = item;
  notice.uNewState = new_state;
  notice.uOldState = old_state;
  notice.uChanged = changed;
  notice.lParam = data ? data->param : 0;
  return NotifyParentOf(hwnd, notice.hdr, code);
}

void InvalidateItem(HWND hwnd, const ListViewState& state, size_t item) {
  RECT bounds = ItemBounds(hwnd, state, item);
  RECT client{};
  GetClientRect(hwnd, &client);
  // Repaints to the window's right edge, past the last column.
  if (IsReport(hwnd)) bounds.right = client.right;
  InvalidateRect(hwnd, &bounds, TRUE);
}

// Changes the masked state bits of one item through LVN_ITEMCHANGING / LVN_ITEMCHANGED;
// answers false when the parent refused.
bool ChangeState(HWND hwnd, ListViewState& state, size_t item, UINT bits, UINT mask) {
  if (!IsValid(state, item)) return false;
  const UINT old_state = state.items[item].state;
  const UINT new_state = (old_state & ~mask) | (bits & mask);
  // No change means no notices, and counts as success.
  if (new_state == old_state) return true;
  if (NotifyItem(hwnd, LVN_ITEMCHANGING, static_cast<int>(item), &state.items[item], new_state, old_state, LVIF_STATE)) {
    return false;
  }
  // The parent may have deleted items while it handled the notice, so the index is tested again,
  // and the item is looked up afresh instead of through a reference kept from before.
  if (!IsValid(state, item)) return false;
  state.items[item].state = new_state;
  InvalidateItem(hwnd, state, item);
  NotifyItem(hwnd, LVN_ITEMCHANGED, static_cast<int>(item), &state.items[item], new_state, old_state, LVIF_STATE);
  return true;
}

// Sets the masked bits of one item, or of every item for -1; selection and focus stay
// unique where they must.
bool SetState(HWND hwnd, ListViewState& state, WPARAM which, UINT bits, UINT mask) {
  // The cast to INT accepts -1 in either form, as 0xFFFFFFFF or sign-extended to the full WPARAM.
  if (static_cast<INT>(which) == -1) {
    bool all = true;
    // The call stands before && all so that the remaining items are still tried after one was
    // refused.
    for (size_t i = 0; i < state.items.size(); ++i) all = ChangeState(hwnd, state, i, bits, mask) && all;
    return all;
  }
  if (!IsValid(state, which)) return false;
  const bool single = (WindowStyle(hwnd) & LVS_SINGLESEL) != 0;
  // The bits about to be set that one item alone may have: the focus, and the selection too under
  // LVS_SINGLESEL. The loop takes them from the other items first, so a parent is told of the
  // losses before the gain. Clearing bits takes nothing from others.
  const UINT taken = (mask & bits & LVIS_FOCUSED) | (single ? (mask & bits & LVIS_SELECTED) : 0);
  for (size_t i = 0; taken && i < state.items.size(); ++i) {
    if (i != which) ChangeState(hwnd, state, i, 0, taken);
  }
  return ChangeState(hwnd, state, which, bits, mask);
}

int FocusedItem(const ListViewState& state) {
  for (size_t i = 0; i < state.items.size(); ++i) {
    if (state.items[i].state & LVIS_FOCUSED) return static_cast<int>(i);
  }
  return -1;
}

// Selects the items from `first` to `last` and no others, and focuses `last`.
void SelectRange(HWND hwnd, ListViewState& state, size_t first, size_t last) {
  const size_t low = std::min(first, last);
  const size_t high = std::max(first, last);
  // Goes over the whole list, not just the range, since items outside it must lose their
  // selection. The size is read on each turn, as a parent may change the list in a notice. The
  // anchor is left alone, so a later Shift press extends from the same place.
  for (size_t i = 0; i < state.items.size(); ++i) {
    const bool selected = i >= low && i <= high;
    ChangeState(hwnd, state, i, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
  }
  SetState(hwnd, state, last, LVIS_FOCUSED, LVIS_FOCUSED);
}

// ---- Hit testing ----

LVHITTESTINFO HitTest(HWND hwnd, const ListViewState& state, POINT point) {
  LVHITTESTINFO hit{point, LVHT_NOWHERE, -1, 0, 0};
  // Rows scrolled up lie behind the header; without this a point over it could find one of them.
  if (point.y < HeaderHeight(hwnd, state)) return hit;
  for (size_t i = 0; i < state.items.size(); ++i) {
    RECT bounds = ItemBounds(hwnd, state, i);
    if (!PtInRect(&bounds, point)) continue;
    const RECT check = CheckRect(hwnd, state, i);
    const RECT icon = IconRect(hwnd, state, i);
    const RECT label = LabelRect(hwnd, state, i);
    if (PtInRect(&check, point)) {
      hit.flags = LVHT_ONITEMSTATEICON;
    } else if (PtInRect(&icon, point)) {
      hit.flags = LVHT_ONITEMICON;
    } else if (PtInRect(&label, point) || (state.extended & LVS_EX_FULLROWSELECT) || !IsReport(hwnd)) {
      hit.flags = LVHT_ONITEMLABEL;
    } else {
      continue;
    }
    hit.iItem = static_cast<int>(i);
    for (size_t c = 0; IsReport(hwnd) && c < state.columns.size(); ++c) {
      const RECT column = ColumnRect(state, c);
      // The answer is the column's sub-item number, not its position, so it can be given to the
      // text messages as it stands.
      if (point.x >= column.left && point.x < column.right) hit.iSubItem = state.columns[c].sub_item;
    }
    return hit;
  }
  return hit;
}

// ---- Painting ----

const std::wstring& TextOf(const ListItem& item, int sub_item) {
  static const std::wstring empty;
  if (sub_item == 0) return item.text;
  const auto index = static_cast<size_t>(sub_item - 1);
  // A text that was not set is the shared empty string. A negative number becomes a huge index in
  // the cast and ends there too.
  return index < item.sub_texts.size() ? item.sub_texts[index] : empty;
}

UINT Alignment(int format) {
  // The low two bits hold the justification; the other format flags do not matter here.
  switch (format & 3) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
  }
}

bool ShowsSelection(HWND hwnd, const ListItem& item) {
  // Without the focus the selection is hidden unless LVS_SHOWSELALWAYS is set; the state bits stay
  // as they are. This is why focus changes repaint the whole control.
  return (item.state & LVIS_SELECTED) && (GetFocus() == hwnd || (WindowStyle(hwnd) & LVS_SHOWSELALWAYS));
}

void DrawLabel(HDC dc, const std::wstring& text, RECT rect, UINT format, COLORREF color, COLORREF back) {
  // The background fills the full rectangle before the margins are taken off, so the highlight
  // reaches past the text. CLR_NONE and CLR_DEFAULT let the control's background show through.
  if (back != CLR_NONE && back != CLR_DEFAULT) FillColor(dc, rect, back);
  rect.left += kLabelMargin;
  rect.right -= kLabelMargin;
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void DrawCheckAndImage(HWND hwnd, const ListViewState& state, HDC dc, size_t item) {
  const ListItem& data = state.items[item];
  if ((state.extended & LVS_EX_CHECKBOXES) && ViewOf(hwnd) != LVS_ICON) {
    // State image 2 is the checked box; 0 and 1 both draw it empty.
    const UINT checked = ((data.state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? BST_CHECKED : BST_UNCHECKED;
    DrawCheckGlyph(dc, CheckRect(hwnd, state, item), checked, false, !IsWindowEnabled(hwnd));
  }
  const HIMAGELIST list = state.images[ViewOf(hwnd) == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL];
  const RECT icon = IconRect(hwnd, state, item);
  if (list) ImageList_Draw(list, data.image, dc, icon.left, icon.top, ShowsSelection(hwnd, data) ? ILD_SELECTED : ILD_NORMAL);
}

// What one item's stages share.
struct ItemDraw {
  NMLVCUSTOMDRAW draw{};
  bool notify_items = false;
};

// One cell of a report row with its sub-item stages.
void PaintCell(HWND hwnd, const ListViewState& state, HDC dc, ItemDraw& item_draw, size_t item, size_t column,
               LRESULT item_answer) {
  NMLVCUSTOMDRAW& draw = item_draw.draw;
  const ListItem& data = state.items[item];
  const RECT bounds = ItemBounds(hwnd, state, item);
  const RECT column_rect = ColumnRect(state, column);
  RECT cell{column_rect.left, bounds.top, column_rect.right, bounds.bottom};
  // Kept so that colours the parent sets for one cell do not run on into the next column; both are
  // put back at the end.
  const COLORREF item_text = draw.clrText;
  const COLORREF item_back = draw.clrTextBk;
  LRESULT answer = CDRF_DODEFAULT;
  if (item_answer & CDRF_NOTIFYSUBITEMDRAW) {
    draw.iSubItem = state.columns[column].sub_item;
    draw.nmcd.rc = cell;
    answer = SendCustomDraw(hwnd, draw.nmcd, CDDS_SUBITEMPREPAINT);
  }
  // Skipping concerns this cell alone; the other columns are still painted.
  if (!(answer & CDRF_SKIPDEFAULT)) {
    const bool whole_row = (state.extended & LVS_EX_FULLROWSELECT) != 0;
    const bool highlighted = ShowsSelection(hwnd, data) && (column == 0 || whole_row);
    if (column == 0) {
      DrawCheckAndImage(hwnd, state, dc, item);
      // The label starts after the check box and image, so its background fill does not cover what
      // was just drawn.
      cell.left = LabelRect(hwnd, state, item).left;
    }
    // Colours that differ from the list's own mean that the parent chose them, for the item or for
    // this cell. They are then kept even on a selected item, and the highlight is not drawn over
    // them.
    const bool owner_colours = draw.clrText != state.text || draw.clrTextBk != state.text_back;
    const COLORREF color = highlighted && !owner_colours ? GetSysColor(COLOR_HIGHLIGHTTEXT) : draw.clrText;
    const COLORREF back = highlighted && !owner_colours ? GetSysColor(COLOR_HIGHLIGHT) : draw.clrTextBk;
    DrawLabel(dc, TextOf(data, state.columns[column].sub_item), cell,
              Alignment(state.columns[column].format) | DT_SINGLELINE | DT_VCENTER, color, back);
  }
  if (answer & CDRF_NOTIFYPOSTPAINT) SendCustomDraw(hwnd, draw.nmcd, CDDS_SUBITEMPOSTPAINT);
  draw.clrText = item_text;
  draw.clrTextBk = item_back;
}

void PaintGridCell(HWND hwnd, const ListViewState& state, HDC dc, const NMLVCUSTOMDRAW& draw, size_t item) {
  const ListItem& data = state.items[item];
  DrawCheckAndImage(hwnd, state, dc, item);
  const bool highlighted = ShowsSelection(hwnd, data);
  const bool icons = ViewOf(hwnd) == LVS_ICON;
  // Labels in the icon view wrap, and DT_EDITCONTROL leaves out a last line that would show only
  // in part. The other grid views have one line, centred by height.
  const UINT format = icons ? (DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL) : (DT_SINGLELINE | DT_VCENTER);
  DrawLabel(dc, data.text, LabelRect(hwnd, state, item), format, highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : draw.clrText,
            highlighted ? GetSysColor(COLOR_HIGHLIGHT) : draw.clrTextBk);
}

// The parent draws the entire row here: PaintListView calls this instead of PaintItem, so no item
// or sub-item stages of custom draw are sent for such rows. The focus is reported only while the
// control really has it.
void PaintOwnerDrawn(HWND hwnd, const ListViewState& state, HDC dc, size_t item) {
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_LISTVIEW;
  draw.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  draw.itemID = static_cast<UINT>(item);
  draw.itemAction = ODA_DRAWENTIRE;
  const UINT item_state = state.items[item].state;
  draw.itemState = ((item_state & LVIS_SELECTED) ? ODS_SELECTED : 0) |
                   ((item_state & LVIS_FOCUSED) && GetFocus() == hwnd ? ODS_FOCUS : 0);
  draw.hwndItem = hwnd;
  draw.hDC = dc;
  draw.rcItem = ItemBounds(hwnd, state, item);
  draw.itemData = static_cast<ULONG_PTR>(state.items[item].param);
  SendMessageW(GetParent(hwnd), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
}

void PaintItem(HWND hwnd, const ListViewState& state, HDC dc, ItemDraw& item_draw, size_t item) {
  NMLVCUSTOMDRAW& draw = item_draw.draw;
  const ListItem& data = state.items[item];
  const HGDIOBJ list_font = state.basics.DrawingFont();
  // The parent may have left its own font selected while drawing the item before, so each item
  // starts from the list's font.
  SelectObject(dc, list_font);
  draw.nmcd.dwItemSpec = item;
  draw.nmcd.rc = ItemBounds(hwnd, state, item);
  draw.nmcd.lItemlParam = data.param;
  draw.nmcd.uItemState = ((data.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                         ((data.state & LVIS_FOCUSED) && GetFocus() == hwnd ? CDIS_FOCUS : 0);
  // The colours are set again for each item, or a change the parent made for one would last for
  // all that follow.
  draw.clrText = state.text;
  draw.clrTextBk = state.text_back;
  draw.iSubItem = 0;
  const LRESULT answer = item_draw.notify_items ? SendCustomDraw(hwnd, draw.nmcd, CDDS_ITEMPREPAINT) : CDRF_DODEFAULT;
  // A font selected by the parent counts only if it says so with CDRF_NEWFONT; otherwise the
  // list's font is put back.
  if (!(answer & CDRF_NEWFONT)) SelectObject(dc, list_font);
  if (!(answer & CDRF_SKIPDEFAULT)) {
    if (IsReport(hwnd)) {
      for (size_t c = 0; c < state.columns.size(); ++c) PaintCell(hwnd, state, dc, item_draw, item, c, answer);
    } else {
      PaintGridCell(hwnd, state, dc, draw, item);
    }
    // Drawn last, over the finished cells, and only when the cue state lets focus marks show.
    // CDRF_SKIPDEFAULT leaves it to the parent with the rest of the item.
    if ((data.state & LVIS_FOCUSED) && GetFocus() == hwnd && !state.basics.cues.HideFocus()) {
      const RECT focus = IsReport(hwnd) && (state.extended & LVS_EX_FULLROWSELECT) ? ItemBounds(hwnd, state, item)
                                                                                    : LabelRect(hwnd, state, item);
      DrawFocusRect(dc, &focus);
    }
  }
  if (answer & CDRF_NOTIFYPOSTPAINT) {
    // The sub-item stages left the last column's number and rectangle in the structure, so the
    // item's own are restored for the post-paint stage.
    draw.iSubItem = 0;
    draw.nmcd.rc = ItemBounds(hwnd, state, item);
    SendCustomDraw(hwnd, draw.nmcd, CDDS_ITEMPOSTPAINT);
  }
}

void PaintGridLines(HWND hwnd, const ListViewState& state, HDC dc, const RECT& client) {
  for (size_t c = 0; c < state.columns.size(); ++c) {
    const RECT column = ColumnRect(state, c);
    // The line takes the last pixel column inside the column, so it moves with the sideways
    // scroll.
    const RECT line{column.right - 1, HeaderHeight(hwnd, state), column.right, client.bottom};
    FillSysColor(dc, line, COLOR_BTNFACE);
  }
  const int height = RowHeight(hwnd, state);
  // The lines go on to the bottom of the window, under the last item too. With a header of 24 and
  // rows of 18 they fall at 41, 59, 77: the last pixel of each row.
  for (int y = HeaderHeight(hwnd, state) + height - 1 - state.scroll_y % height; y < client.bottom; y += height) {
    const RECT line{0, y, client.right, y + 1};
    FillSysColor(dc, line, COLOR_BTNFACE);
  }
}

void PaintListView(HWND hwnd, const ListViewState& state, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // The background is filled before the parent is asked, so a parent that answers CDRF_SKIPDEFAULT
  // paints on a fresh background.
  FillColor(dc, client, state.back);
  ItemDraw item_draw;
  item_draw.draw.nmcd.hdc = dc;
  item_draw.draw.nmcd.rc = client;
  item_draw.draw.clrText = state.text;
  item_draw.draw.clrTextBk = state.text_back;
  // The device context can be a caller's, as with WM_PRINTCLIENT, so the font it came with is kept
  // and selected again at the end.
  const HGDIOBJ previous = SelectObject(dc, state.basics.DrawingFont());
  const LRESULT answer = SendCustomDraw(hwnd, item_draw.draw.nmcd, CDDS_PREPAINT);
  item_draw.notify_items = (answer & CDRF_NOTIFYITEMDRAW) != 0;
  if (!(answer & CDRF_SKIPDEFAULT)) {
    const int top = HeaderHeight(hwnd, state);
    const bool owner_drawn = IsReport(hwnd) && (WindowStyle(hwnd) & LVS_OWNERDRAWFIXED);
    for (size_t i = 0; i < state.items.size(); ++i) {
      const RECT bounds = ItemBounds(hwnd, state, i);
      // Items outside the view, or wholly behind the header, are neither painted nor told to the
      // parent.
      if (bounds.bottom <= top || bounds.top >= client.bottom) continue;
      if (owner_drawn) {
        PaintOwnerDrawn(hwnd, state, dc, i);
      } else {
        PaintItem(hwnd, state, dc, item_draw, i);
      }
    }
    // After the items, so that the fills behind their labels do not cover the lines.
    if (IsReport(hwnd) && (state.extended & LVS_EX_GRIDLINES)) PaintGridLines(hwnd, state, dc, client);
  }
  if (answer & CDRF_NOTIFYPOSTPAINT) {
    item_draw.draw.nmcd.dwItemSpec = 0;
    item_draw.draw.nmcd.rc = client;
    SendCustomDraw(hwnd, item_draw.draw.nmcd, CDDS_POSTPAINT);
  }
  SelectObject(dc, previous);
}

// ---- Header and columns ----

void PlaceHeader(HWND hwnd, ListViewState& state) {
  if (!IsWindow(state.header)) return;
  // The header window exists in the other views too; it is hidden there, and a switch back to the
  // report view shows it with its columns intact.
  const bool shown = IsReport(hwnd) && !(WindowStyle(hwnd) & LVS_NOCOLUMNHEADER);
  if (!shown) {
    ShowWindow(state.header, SW_HIDE);
    return;
  }
  RECT area{};
  GetClientRect(hwnd, &area);
  WINDOWPOS position{};
  HDLAYOUT layout{&area, &position};
  // The header works out the place and height it wants within the client area and writes them to
  // position. It is then moved left by the scroll and widened by as much, so its right end still
  // meets the window's edge: a client width of 300 and a scroll of 40 give x -40, width 340.
  SendMessageW(state.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  // The header scrolls sideways with the columns.
  SetWindowPos(state.header, nullptr, position.x - state.scroll_x, position.y, position.cx + state.scroll_x, position.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(state.header, SW_SHOWNA);
}

void MakeHeader(HWND hwnd, ListViewState& state) {
  // LVS_NOSORTHEADER makes the captions plain, so they cannot be pressed like buttons. The style
  // is read once, when the header is made.
  const DWORD buttons = (WindowStyle(hwnd) & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS;
  state.header = CreateWindowExW(0, WC_HEADERW, nullptr, WS_CHILD | buttons | HDS_FULLDRAG, 0, 0, 0, 0, hwnd, nullptr,
                                 nullptr, nullptr);
  // The header was not there when the list received its font, so a font already set is passed on
  // now.
  if (state.basics.font) SendMessageW(state.header, WM_SETFONT, reinterpret_cast<WPARAM>(state.basics.font), FALSE);
  PlaceHeader(hwnd, state);
}

LRESULT InsertColumn(HWND hwnd, ListViewState& state, WPARAM at, const LVCOLUMNW* column) {
  if (!column || !IsWindow(state.header)) return -1;
  // A position past the end appends.
  const size_t index = std::min<size_t>(at, state.columns.size());
  ListColumn added;
  // Without LVCF_SUBITEM the column shows the sub-item of its own position.
  added.sub_item = (column->mask & LVCF_SUBITEM) ? column->iSubItem : static_cast<int>(index);
  added.format = (column->mask & LVCF_FMT) ? column->fmt : LVCFMT_LEFT;
  HDITEMW header_item{};
  header_item.mask = HDI_FORMAT | HDI_WIDTH | HDI_TEXT;
  header_item.fmt = HDF_STRING | (added.format & 3);
  header_item.cxy = (column->mask & LVCF_WIDTH) ? column->cx : 0;
  header_item.pszText = (column->mask & LVCF_TEXT) && column->pszText ? column->pszText : const_cast<wchar_t*>(L"");
  // The header goes first: if it refuses, the columns vector is still untouched and the two stay
  // parallel.
  if (SendMessageW(state.header, HDM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&header_item)) < 0) return -1;
  state.columns.insert(state.columns.begin() + static_cast<ptrdiff_t>(index), added);
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(index);
}

// The report view's sideways scroll, kept within the columns' total width.
void ScrollXTo(HWND hwnd, ListViewState& state, int offset) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // TotalColumnWidth answers less the present scroll, so adding the scroll gives the full width
  // again. Columns of 500 in a client width of 300 let the offset go from 0 to 200.
  const int columns = TotalColumnWidth(state) + state.scroll_x;
  const int target = std::clamp(offset, 0, std::max(0, columns - static_cast<int>(client.right)));
  if (target == state.scroll_x) return;
  state.scroll_x = target;
  PlaceHeader(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT DeleteColumn(HWND hwnd, ListViewState& state, WPARAM column) {
  if (column >= state.columns.size()) return FALSE;
  SendMessageW(state.header, HDM_DELETEITEM, column, 0);
  // The sub-texts stay in the items; only the column that showed them is gone.
  state.columns.erase(state.columns.begin() + static_cast<ptrdiff_t>(column));
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

int ColumnWidth(const ListViewState& state, WPARAM column) {
  // The structure starts zeroed, so a header that gives no answer yields a width of 0.
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  SendMessageW(state.header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
  return item.cxy;
}

int TextWidth(HWND hwnd, const ListViewState& state, const std::wstring& text) {
  // Adds the two margins that DrawLabel takes off, so a column of this width shows the text
  // without an ellipsis.
  return TextWidthOf(hwnd, state.basics.DrawingFont(), text) + 2 * kLabelMargin;
}

// LVSCW_AUTOSIZE fits the widest text of the column; LVSCW_AUTOSIZE_USEHEADER also its
// caption, and the last column fills the rest of the control.
LRESULT SetColumnWidth(HWND hwnd, ListViewState& state, WPARAM column, int width) {
  if (column >= state.columns.size()) return FALSE;
  // Both names are negative values, so they must be caught before the width is clamped at 0 below.
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    int widest = 0;
    for (size_t i = 0; i < state.items.size(); ++i) {
      widest = std::max(widest, TextWidth(hwnd, state, TextOf(state.items[i], state.columns[column].sub_item)));
    }
    // Column 0 also holds the small image and the check box, with their padding.
    if (column == 0) widest += ImageSize(state.images[LVSIL_SMALL]).cx + kCellPadding + ((state.extended & LVS_EX_CHECKBOXES) ? kCheckSize + kCellPadding : 0);
    if (width == LVSCW_AUTOSIZE_USEHEADER) {
      wchar_t caption[260] = {};
      HDITEMW item{};
      item.mask = HDI_TEXT;
      item.pszText = caption;
      item.cchTextMax = 260;
      SendMessageW(state.header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
      widest = std::max(widest, TextWidth(hwnd, state, caption) + 2 * kLabelMargin);
      if (column + 1 == state.columns.size()) {
        RECT client{};
        GetClientRect(hwnd, &client);
        // The last column reaches from its left edge to the window's right edge, if its content is
        // not wider still.
        widest = std::max(widest, static_cast<int>(client.right - ColumnRect(state, column).left));
      }
    }
    width = widest;
  }
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = std::max(0, width);
  SendMessageW(state.header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// Header notifications: a width change repaints, a click on a caption is a column click;
// all of them also reach the list's parent.
LRESULT OnHeaderNotify(HWND hwnd, ListViewState& state, LPARAM lParam) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Other children can send WM_NOTIFY here too; theirs is not the list's business.
  if (header->hwndFrom != state.header) return 0;
  if (header->code == HDN_ITEMCHANGEDW) InvalidateRect(hwnd, nullptr, TRUE);
  if (header->code == HDN_ITEMCLICKW) {
    const int column = reinterpret_cast<const NMHEADERW*>(lParam)->iItem;
    NMLISTVIEW notice{};
    // A column click names no item: iItem is -1 and the column's position goes into iSubItem. The
    // parent gets this notice in place of the header's own click.
    notice.iItem = -1;
    notice.iSubItem = column;
    NotifyParentOf(hwnd, notice.hdr, LVN_COLUMNCLICK);
    return 0;
  }
  // The parent's answer goes back to the header, so it can refuse what the header asks leave for.
  return SendMessageW(GetParent(hwnd), WM_NOTIFY, static_cast<WPARAM>(header->idFrom), lParam);
}

// ---- Items ----

void ShiftIndexes(ListViewState& state, size_t from, int by) {
  // Keeps the anchor on its item when others move: inserting at 2 takes anchor 5 to 6. When the
  // anchor's own item is deleted it falls to the one before, and from 0 to -1, none.
  if (state.anchor >= static_cast<int>(from)) state.anchor = std::max(-1, state.anchor + by);
  // A press on an item that moved is forgotten, so it can no longer start a drag under a wrong
  // index.
  if (state.pressed >= static_cast<int>(from)) state.pressed = -1;
}

UINT DefaultCheckState(const ListViewState& state) {
  return (state.extended & LVS_EX_CHECKBOXES) ? INDEXTOSTATEIMAGEMASK(1) : 0;
}

// Leaves the state alone, since InsertItem and SetItem treat it differently. A null text pointer
// keeps the present text.
void ApplyItem(ListItem& item, const LVITEMW& values) {
  if ((values.mask & LVIF_TEXT) && values.pszText) item.text = values.pszText;
  if (values.mask & LVIF_IMAGE) item.image = values.iImage;
  if (values.mask & LVIF_PARAM) item.param = values.lParam;
}

LRESULT InsertItem(HWND hwnd, ListViewState& state, const LVITEMW* values) {
  // An item is inserted as a whole, so a sub-item number other than 0 is refused; sub-texts are
  // set afterwards.
  if (!values || values->iItem < 0 || values->iSubItem != 0) return -1;
  const size_t index = std::min<size_t>(static_cast<size_t>(values->iItem), state.items.size());
  ListItem item;
  ApplyItem(item, *values);
  item.state = DefaultCheckState(state);
  // The caller's state goes over the unchecked default within its mask, so an item can be inserted
  // checked. A new item's state is set directly, without LVN_ITEMCHANGING or LVN_ITEMCHANGED.
  if (values->mask & LVIF_STATE) item.state = (item.state & ~values->stateMask) | (values->state & values->stateMask);
  state.items.insert(state.items.begin() + static_cast<ptrdiff_t>(index), std::move(item));
  ShiftIndexes(state, index, 1);
  UpdateScrollBar(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyItem(hwnd, LVN_INSERTITEM, static_cast<int>(index), &state.items[index]);
  return static_cast<LRESULT>(index);
}

LRESULT DeleteItem(HWND hwnd, ListViewState& state, WPARAM at) {
  if (!IsValid(state, at)) return FALSE;
  // Told before the item goes, so the parent can still read it and free what its value holds. The
  // parent may change the list meanwhile, hence the second test of the index.
  NotifyItem(hwnd, LVN_DELETEITEM, static_cast<int>(at), &state.items[at]);
  if (!IsValid(state, at)) return FALSE;
  state.items.erase(state.items.begin() + static_cast<ptrdiff_t>(at));
  ShiftIndexes(state, at, -1);
  // A shorter list may leave the view past its end; this pulls it back.
  ScrollTo(hwnd, state, state.scroll_y);
  UpdateScrollBar(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// Empties the list, telling the parent of each item unless it answers LVN_DELETEALLITEMS
// with a non-zero value.
void ReleaseAllItems(HWND hwnd, ListViewState& state) {
  const bool quiet = NotifyItem(hwnd, LVN_DELETEALLITEMS, -1, nullptr) != 0;
  // The items are moved out before the parent is told of each, so messages it sends in its handler
  // meet a list that is already empty and cannot touch items on their way out.
  std::vector<ListItem> gone = std::move(state.items);
  state.items.clear();
  state.anchor = state.pressed = -1;
  state.scroll_y = 0;
  for (size_t i = 0; !quiet && i < gone.size(); ++i) NotifyItem(hwnd, LVN_DELETEITEM, static_cast<int>(i), &gone[i]);
}

LRESULT DeleteAllItems(HWND hwnd, ListViewState& state) {
  ReleaseAllItems(hwnd, state);
  UpdateScrollBar(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT SetItemText(HWND hwnd, ListViewState& state, WPARAM at, const LVITEMW* values) {
  if (!values || !IsValid(state, at) || values->iSubItem < 0) return FALSE;
  ListItem& item = state.items[at];
  // Unlike LVM_SETITEM with a null pointer, which keeps the text of sub-item 0, a null pointer
  // here empties it.
  const std::wstring text = values->pszText ? values->pszText : L"";
  if (values->iSubItem == 0) {
    item.text = text;
  } else {
    const auto index = static_cast<size_t>(values->iSubItem - 1);
    // The texts between are created empty: setting sub-item 3 of an item without sub-texts makes
    // the vector 3 long and fills index 2.
    if (item.sub_texts.size() <= index) item.sub_texts.resize(index + 1);
    item.sub_texts[index] = text;
  }
  InvalidateItem(hwnd, state, at);
  return TRUE;
}

LRESULT GetItemText(const ListViewState& state, WPARAM at, LVITEMW* values) {
  if (!values || !IsValid(state, at) || !values->pszText || values->cchTextMax <= 0) return 0;
  const std::wstring& text = TextOf(state.items[at], values->iSubItem);
  // One place is kept for the closing zero, which the answer does not count. "Folder" into a
  // buffer of 4 gives "Fol" and the answer 3.
  const size_t count = std::min(text.size(), static_cast<size_t>(values->cchTextMax - 1));
  text.copy(values->pszText, count);
  values->pszText[count] = L'\0';
  return static_cast<LRESULT>(count);
}

LRESULT GetItem(const ListViewState& state, LVITEMW* values) {
  if (!values || values->iItem < 0 || !IsValid(state, static_cast<WPARAM>(values->iItem))) return FALSE;
  const ListItem& item = state.items[static_cast<size_t>(values->iItem)];
  // Only the text depends on iSubItem; image, value and state are kept once per item.
  if (values->mask & LVIF_TEXT) GetItemText(state, static_cast<WPARAM>(values->iItem), values);
  if (values->mask & LVIF_IMAGE) values->iImage = item.image;
  if (values->mask & LVIF_PARAM) values->lParam = item.param;
  if (values->mask & LVIF_STATE) values->state = item.state & values->stateMask;
  return TRUE;
}

LRESULT SetItem(HWND hwnd, ListViewState& state, const LVITEMW* values) {
  if (!values || values->iItem < 0 || !IsValid(state, static_cast<WPARAM>(values->iItem))) return FALSE;
  const auto at = static_cast<size_t>(values->iItem);
  // A sub-item has nothing but its text here, so without LVIF_TEXT there is nothing to set.
  if (values->iSubItem != 0) return (values->mask & LVIF_TEXT) ? SetItemText(hwnd, state, at, values) : FALSE;
  ApplyItem(state.items[at], *values);
  InvalidateItem(hwnd, state, at);
  // Last, so that the notices it sends already carry the new application value. The answer is
  // FALSE if the parent refused the state, though the other fields are set.
  if (values->mask & LVIF_STATE) return SetState(hwnd, state, at, values->state, values->stateMask) ? TRUE : FALSE;
  return TRUE;
}

LRESULT NextItem(const ListViewState& state, WPARAM start, LPARAM flags) {
  // Both bits must match when both are asked for. With neither, each item matches and the search
  // steps to the next one; other search flags have no effect.
  const UINT wanted = static_cast<UINT>(flags) & (LVNI_FOCUSED | LVNI_SELECTED);
  // The search begins after the start item, and a start of -1 takes in item 0.
  for (size_t i = static_cast<INT>(start) < 0 ? 0 : start + 1; i < state.items.size(); ++i) {
    if ((state.items[i].state & wanted) == wanted) return static_cast<LRESULT>(i);
  }
  return -1;
}

LRESULT ItemRect(HWND hwnd, const ListViewState& state, WPARAM at, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (!rect || !IsValid(state, at)) return FALSE;
  // The caller names the part it wants in the left field, which the answer then overwrites.
  switch (rect->left) {
    case LVIR_ICON: *rect = IconRect(hwnd, state, at); break;
    case LVIR_LABEL: *rect = LabelRect(hwnd, state, at); break;
    default: *rect = ItemBounds(hwnd, state, at); break;
  }
  return TRUE;
}

// The cell of a report row in column n (sub-item n counts the columns, as after a deletion):
// sub-item 0 with LVIR_BOUNDS is the whole row, as the platform answers it, and its icon and
// label parts are the item's own.
LRESULT SubItemRect(HWND hwnd, const ListViewState& state, WPARAM at, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (!rect || !IsValid(state, at) || !IsReport(hwnd)) return FALSE;
  // The column comes in through the top field and has to be read before the rectangle is written.
  const LONG column = rect->top;
  if (column == 0) return ItemRect(hwnd, state, at, lParam);
  if (column < 0 || static_cast<size_t>(column) >= state.columns.size()) return FALSE;
  const RECT bounds = ItemBounds(hwnd, state, at);
  const RECT cell = ColumnRect(state, static_cast<size_t>(column));
  *rect = RECT{cell.left, bounds.top, cell.right, bounds.bottom};
  return TRUE;
}

LRESULT SortItems(HWND hwnd, ListViewState& state, WPARAM data, LPARAM callback) {
  const auto compare = reinterpret_cast<PFNLVCOMPARE>(callback);
  if (!compare) return FALSE;
  // The callback sees application values, not indexes, and equal items keep their order. It runs
  // while the vector is being rearranged, so it must not change the list.
  std::stable_sort(state.items.begin(), state.items.end(), [&](const ListItem& a, const ListItem& b) {
    return compare(a.param, b.param, static_cast<LPARAM>(data)) < 0;
  });
  // The old index now belongs to some other item, so Shift selection starts from the focused one.
  state.anchor = FocusedItem(state);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT SetExtendedStyle(HWND hwnd, ListViewState& state, WPARAM mask, LPARAM styles) {
  const DWORD previous = state.extended;
  // A mask of 0 means that the styles replace the whole set. Otherwise bits outside the mask stay:
  // a mask and styles of LVS_EX_GRIDLINES add the grid lines and touch nothing else.
  const DWORD change = mask ? static_cast<DWORD>(mask) : 0xFFFFFFFFu;
  state.extended = (previous & ~change) | (static_cast<DWORD>(styles) & change);
  // When check boxes are first turned on, items without a state image become unchecked; those that
  // have one keep it.
  if ((state.extended & LVS_EX_CHECKBOXES) && !(previous & LVS_EX_CHECKBOXES)) {
    for (ListItem& item : state.items) {
      if (!(item.state & LVIS_STATEIMAGEMASK)) item.state |= INDEXTOSTATEIMAGEMASK(1);
    }
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(previous);
}

LRESULT SetImageList(HWND hwnd, ListViewState& state, WPARAM which, LPARAM list) {
  if (which > LVSIL_STATE) return 0;
  const HIMAGELIST previous = std::exchange(state.images[which], reinterpret_cast<HIMAGELIST>(list));
  // A new small image list can change the row height, and so the content height. The old list goes
  // back to the caller and is not destroyed here.
  UpdateScrollBar(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(previous);
}

int TopIndex(HWND hwnd, const ListViewState& state) {
  if (state.items.empty()) return 0;
  if (IsReport(hwnd)) return state.scroll_y / RowHeight(hwnd, state);
  // Whole grid rows above the view times the cells in each; the division comes first, so a row cut
  // at the top counts as the first one.
  return state.scroll_y / CellSize(hwnd, state).cy * CellsPerRow(hwnd, state);
}

int CountPerPage(HWND hwnd, const ListViewState& state) {
  // Counts rows that fit in full: a view of 100 with rows of 18 holds 5.
  if (IsReport(hwnd)) return ViewHeight(hwnd, state) / RowHeight(hwnd, state);
  return ViewHeight(hwnd, state) / CellSize(hwnd, state).cy * CellsPerRow(hwnd, state);
}

// ---- Mouse and keys ----

void ToggleCheck(HWND hwnd, ListViewState& state, size_t item) {
  const UINT index = (state.items[item].state & LVIS_STATEIMAGEMASK) >> 12;
  // Goes through ChangeState, so the parent hears of a check like any other change and may refuse
  // it. An item without a state image becomes checked.
  ChangeState(hwnd, state, item, INDEXTOSTATEIMAGEMASK(index == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// A press selects as the keys say: alone, toggled with Ctrl, a range with Shift.
void SelectByPress(HWND hwnd, ListViewState& state, int item, WPARAM keys) {
  const bool multiple = !(WindowStyle(hwnd) & LVS_SINGLESEL);
  if (item < 0) {
    // A press on empty space clears the selection, but not with Ctrl, so that a missed Ctrl press
    // does not lose it.
    if (!(keys & MK_CONTROL)) SetState(hwnd, state, static_cast<WPARAM>(-1), 0, LVIS_SELECTED);
    return;
  }
  const auto index = static_cast<size_t>(item);
  // The anchor stays where it was, so several Shift presses in a row each select from the same
  // start.
  if (multiple && (keys & MK_SHIFT) && state.anchor >= 0) return SelectRange(hwnd, state, static_cast<size_t>(state.anchor), index);
  state.anchor = item;
  if (multiple && (keys & MK_CONTROL)) {
    const bool selected = (state.items[index].state & LVIS_SELECTED) != 0;
    ChangeState(hwnd, state, index, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    SetState(hwnd, state, index, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  }
  // A plain press on one item of a selection leaves the selection whole, so a drag can begin with
  // all of it.
  if (!(state.items[index].state & LVIS_SELECTED) || !multiple) SelectRange(hwnd, state, index, index);
  SetState(hwnd, state, index, LVIS_FOCUSED, LVIS_FOCUSED);
}

void NotifyActivate(HWND hwnd, UINT code, const LVHITTESTINFO& hit, WPARAM keys) {
  NMITEMACTIVATE notice{};
  notice.iItem = hit.iItem;
  notice.iSubItem = hit.iSubItem;
  notice.ptAction = hit.pt;
  notice.uKeyFlags = static_cast<UINT>(keys);
  NotifyParentOf(hwnd, notice.hdr, code);
}

POINT PointFromLParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void OnButtonDown(HWND hwnd, ListViewState& state, WPARAM keys, LPARAM lParam, bool right) {
  // The focus comes first, so the parent gets NM_SETFOCUS before the state changes of the press.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  const LVHITTESTINFO hit = HitTest(hwnd, state, PointFromLParam(lParam));
  // A press on a check box toggles it and leaves the selection and the focused item as they are.
  if (hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) && (state.extended & LVS_EX_CHECKBOXES) && !right) {
    ToggleCheck(hwnd, state, static_cast<size_t>(hit.iItem));
  } else if (!(right && hit.iItem >= 0 && (state.items[static_cast<size_t>(hit.iItem)].state & LVIS_SELECTED))) {
    SelectByPress(hwnd, state, hit.iItem, keys);
  }
  if (right) return NotifyActivate(hwnd, NM_RCLICK, hit, keys);
  // The index is -1 for a press on empty space. The capture is taken even so, and NM_CLICK with
  // item -1 follows on release.
  state.pressed = hit.iItem;
  state.press_point = hit.pt;
  state.drag_told = false;
  SetCapture(hwnd);
}

void OnMouseMove(HWND hwnd, ListViewState& state, LPARAM lParam) {
  if (state.pressed < 0 || state.drag_told || GetCapture() != hwnd) return;
  const POINT point = PointFromLParam(lParam);
  // A drag starts once either direction reaches the limit of 5 pixels: a move of 3 across and 5
  // down does, one of 4 and 4 does not.
  if (std::abs(point.x - state.press_point.x) < kDragDistance && std::abs(point.y - state.press_point.y) < kDragDistance) return;
  state.drag_told = true;
  NMLISTVIEW notice{};
  // Filled before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED, whose handler
  // sets pressed to -1.
  notice.iItem = state.pressed;
  notice.ptAction = state.press_point;
  ReleaseCapture();
  NotifyParentOf(hwnd, notice.hdr, LVN_BEGINDRAG);
}

void OnButtonUp(HWND hwnd, ListViewState& state, WPARAM keys, LPARAM lParam) {
  const bool was_pressed = GetCapture() == hwnd;
  if (was_pressed) ReleaseCapture();
  const bool dragged = state.drag_told;
  state.pressed = -1;
  // A click needs a press that still had the capture. After a drag, or when another window took
  // the capture, the release is silent.
  if (!was_pressed || dragged) return;
  NotifyActivate(hwnd, NM_CLICK, HitTest(hwnd, state, PointFromLParam(lParam)), keys);
}

// Moves the focus (and the selection, unless Ctrl is down) to an item.
void MoveFocus(HWND hwnd, ListViewState& state, int64_t target) {
  if (state.items.empty()) return;
  // Callers may aim past either end: with 10 items, a target of -3 becomes 0 and one of 14 becomes
  // 9. The empty list is ruled out first, as it has no last item to clamp to.
  const auto item = static_cast<size_t>(std::clamp<int64_t>(target, 0, static_cast<int64_t>(state.items.size()) - 1));
  const bool shift = GetKeyState(VK_SHIFT) < 0 && !(WindowStyle(hwnd) & LVS_SINGLESEL);
  if (shift && state.anchor >= 0) {
    SelectRange(hwnd, state, static_cast<size_t>(state.anchor), item);
  } else if (GetKeyState(VK_CONTROL) < 0) {
    // The anchor and the selection stay, so the focus can walk away from them.
    SetState(hwnd, state, item, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    state.anchor = static_cast<int>(item);
    SelectRange(hwnd, state, item, item);
  }
  EnsureVisible(hwnd, state, item);
}

void OnKeyDown(HWND hwnd, ListViewState& state, WPARAM key) {
  NMLVKEYDOWN notice{};
  notice.wVKey = static_cast<WORD>(key);
  NotifyParentOf(hwnd, notice.hdr, LVN_KEYDOWN);
  // The parent may have destroyed the control in its handler, and the state must not be touched
  // after that.
  if (!IsWindow(hwnd)) return;
  const int focus = FocusedItem(state);
  const int64_t current = focus < 0 ? 0 : focus;
  const int across = IsReport(hwnd) ? 1 : CellsPerRow(hwnd, state);
  // In the report view a page leaves one row in common: with 10 rows in view, Page Down goes from
  // item 0 to item 9. At least one item is moved in a tiny window.
  const int page = std::max(1, CountPerPage(hwnd, state) - (IsReport(hwnd) ? 1 : 0));
  switch (key) {
    // With no focused item, the arrow keys begin at item 0 instead of counting from it.
    case VK_UP: MoveFocus(hwnd, state, focus < 0 ? 0 : current - across); break;
    case VK_DOWN: MoveFocus(hwnd, state, focus < 0 ? 0 : current + across); break;
    case VK_LEFT: if (!IsReport(hwnd)) MoveFocus(hwnd, state, current - 1); break;
    case VK_RIGHT: if (!IsReport(hwnd)) MoveFocus(hwnd, state, focus < 0 ? 0 : current + 1); break;
    case VK_HOME: MoveFocus(hwnd, state, 0); break;
    case VK_END: MoveFocus(hwnd, state, static_cast<int64_t>(state.items.size()) - 1); break;
    case VK_PRIOR: MoveFocus(hwnd, state, current - page); break;
    case VK_NEXT: MoveFocus(hwnd, state, current + page); break;
    case VK_SPACE:
      if (focus >= 0 && (state.extended & LVS_EX_CHECKBOXES)) ToggleCheck(hwnd, state, static_cast<size_t>(focus));
      break;
    case VK_RETURN:
      NotifyParentOf(hwnd, NM_RETURN);
      break;
    default:
      break;
  }
}

// ---- Messages ----

LRESULT OnItemMessage(HWND hwnd, ListViewState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_GETITEMCOUNT: return std::ssize(state.items);
    case LVM_INSERTITEMW: return InsertItem(hwnd, state, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_DELETEITEM: return DeleteItem(hwnd, state, wParam);
    case LVM_DELETEALLITEMS: return DeleteAllItems(hwnd, state);
    case LVM_GETITEMW: return GetItem(state, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMW: return SetItem(hwnd, state, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW: return SetItemText(hwnd, state, wParam, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMTEXTW: return GetItemText(state, wParam, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMSTATE: {
      const auto* values = reinterpret_cast<const LVITEMW*>(lParam);
      // Without the structure there is nothing to set and the answer is FALSE; the same answer
      // tells of a refusal by the parent.
      return values && SetState(hwnd, state, wParam, values->state, values->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
      return IsValid(state, wParam) ? static_cast<LRESULT>(state.items[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETNEXTITEM: return NextItem(state, wParam, lParam);
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(state.items.begin(), state.items.end(), [](const ListItem& i) { return (i.state & LVIS_SELECTED) != 0; });
    case LVM_GETITEMRECT: return ItemRect(hwnd, state, wParam, lParam);
    case LVM_HITTEST: {
      auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!hit) return -1;
      *hit = HitTest(hwnd, state, hit->pt);
      return hit->iItem;
    }
    case LVM_SORTITEMS: return SortItems(hwnd, state, wParam, lParam);
    case LVM_REDRAWITEMS:
      for (size_t i = wParam; i <= static_cast<size_t>(lParam) && i < state.items.size(); ++i) InvalidateItem(hwnd, state, i);
      return TRUE;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT OnViewMessage(HWND hwnd, ListViewState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_INSERTCOLUMNW: return InsertColumn(hwnd, state, wParam, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN: return DeleteColumn(hwnd, state, wParam);
    case LVM_GETCOLUMNWIDTH: return wParam < state.columns.size() ? ColumnWidth(state, wParam) : 0;
    // The width is read as a signed 16-bit number, so that LVSCW_AUTOSIZE and
    // LVSCW_AUTOSIZE_USEHEADER arrive as -1 and -2 even when only the low word was packed.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(hwnd, state, wParam, static_cast<SHORT>(LOWORD(lParam)));
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(state.header);
    case LVM_SETIMAGELIST: return SetImageList(hwnd, state, wParam, lParam);
    case LVM_GETIMAGELIST: return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(state.images[wParam]) : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: return SetExtendedStyle(hwnd, state, wParam, lParam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(state.extended);
    case LVM_SETBKCOLOR: state.back = static_cast<COLORREF>(lParam); InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(state.back);
    case LVM_SETTEXTCOLOR: state.text = static_cast<COLORREF>(lParam); InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(state.text);
    case LVM_SETTEXTBKCOLOR: state.text_back = static_cast<COLORREF>(lParam); InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(state.text_back);
    case LVM_GETTOPINDEX: return TopIndex(hwnd, state);
    case LVM_GETCOUNTPERPAGE: return CountPerPage(hwnd, state);
    case LVM_GETITEMSPACING: {
      const SIZE cell = CellSize(hwnd, state);
      return MAKELONG(static_cast<WORD>(wParam ? kListCellWidth : cell.cx), static_cast<WORD>(cell.cy));
    }
    case LVM_ENSUREVISIBLE:
      if (!IsValid(state, wParam)) return FALSE;
      EnsureVisible(hwnd, state, wParam);
      return TRUE;
    case LVM_SCROLL:
      // wParam and lParam are distances to move by, not positions. Sideways movement exists in the
      // report view alone.
      if (IsReport(hwnd)) ScrollXTo(hwnd, state, state.scroll_x + static_cast<int>(wParam));
      ScrollTo(hwnd, state, state.scroll_y + static_cast<int>(lParam));
      return TRUE;
    case LVM_GETSUBITEMRECT: return SubItemRect(hwnd, state, wParam, lParam);
    default: return OnItemMessage(hwnd, state, message, wParam, lParam);
  }
}

LRESULT HandleListView(HWND hwnd, ListViewState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Creation and font changes are kept out of this shortcut because the list has work of its own
  // after the shared handling. Messages not handled here pass on to OnViewMessage, then
  // OnItemMessage, and last to DefWindowProcW.
  if (message != WM_CREATE && message != WM_SETFONT && HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result)) {
    return result;
  }
  switch (message) {
    case WM_CREATE:
      // The shared part goes first: the header takes its font from it, and the measuring needs
      // that font for the default height.
      HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result);
      MakeHeader(hwnd, state);
      MeasureRows(hwnd, state);
      return 0;
    case WM_DESTROY:
      // The items go with the window: their owners free what the items' values hold.
      ReleaseAllItems(hwnd, state);
      return 0;
    case WM_SETFONT:
      HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result);
      if (IsWindow(state.header)) SendMessageW(state.header, WM_SETFONT, wParam, lParam);
      // The header's height follows its font, so it is placed again before the rows are measured.
      PlaceHeader(hwnd, state);
      MeasureRows(hwnd, state);
      return 0;
    case WM_WINDOWPOSCHANGED:
      MeasureRows(hwnd, state);
      // DefWindowProcW must see this message, since it is what sends WM_SIZE.
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SIZE:
    case WM_STYLECHANGED:
      // The header comes first, as its height decides how much view is left for the scroll
      // position and the scroll bar. A style change runs the same steps because it may have
      // switched the view.
      PlaceHeader(hwnd, state);
      ScrollTo(hwnd, state, state.scroll_y);
      UpdateScrollBar(hwnd, state);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintListView(hwnd, state, dc); });
      return 0;
    case WM_PRINTCLIENT:
      PaintListView(hwnd, state, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      NotifyParentOf(hwnd, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NOTIFY: return OnHeaderNotify(hwnd, state, lParam);
    case WM_LBUTTONDOWN: OnButtonDown(hwnd, state, wParam, lParam, false); return 0;
    case WM_RBUTTONDOWN: OnButtonDown(hwnd, state, wParam, lParam, true); return 0;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click arrives as this message and not as WM_LBUTTONDOWN, so
      // it is treated as a press first: it selects, or toggles a check box, before NM_DBLCLK is
      // sent.
      OnButtonDown(hwnd, state, wParam, lParam, false);
      NotifyActivate(hwnd, NM_DBLCLK, HitTest(hwnd, state, PointFromLParam(lParam)), wParam);
      return 0;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, state, lParam); return 0;
    case WM_LBUTTONUP: OnButtonUp(hwnd, state, wParam, lParam); return 0;
    // Also reached through the control's own ReleaseCapture. Without a pressed item OnMouseMove
    // does nothing, so a lost capture cannot leave a drag half begun.
    case WM_CAPTURECHANGED: state.pressed = -1; return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, state, wParam); return 0;
    case WM_VSCROLL: OnVScroll(hwnd, state, wParam); return 0;
    case WM_MOUSEWHEEL: {
      const int line = IsReport(hwnd) ? RowHeight(hwnd, state) : CellSize(hwnd, state).cy;
      // A notch away from the user is +120 and moves the content offset back by three lines, 54
      // pixels with rows of 18.
      ScrollTo(hwnd, state, state.scroll_y - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelRows * line);
      return 0;
    }
    default:
      return OnViewMessage(hwnd, state, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterListViewClass() {
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all. The redraw styles repaint the
  // whole control when its size changes.
  return RegisterControlClass(WC_LISTVIEWW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<ListViewState, &HandleListView>);
}

}  // namespace kp::ui
