// SPDX-License-Identifier: GPL-3.0-or-later
// The list box control: one column of items, single, multiple (LBS_MULTIPLESEL) or extended
// (LBS_EXTENDEDSEL) selection, owner-drawn items measured and drawn by the parent, sorting,
// the built-in vertical scroll bar, keyboard navigation with type-ahead search and mouse
// selection with capture and auto-scroll. Selection notifications come from user actions
// only; the LB_ messages never send them.
#include "platform/ui/controls/src/listbox_control.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/control_classes_b.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/controls/src/listbox_items.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/scroll.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace kp::ui {
namespace {

constexpr UINT_PTR kAutoScrollTimer = 1;
constexpr UINT_PTR kTypeAheadTimer = 2;
constexpr UINT kAutoScrollInterval = 100;
constexpr UINT kTypeAheadTimeout = 1000;
constexpr int kMaxItemHeight = 255;
constexpr int kDefaultTabDialogUnits = 32;
constexpr int kTextIndent = 2;
constexpr int kWheelLines = 3;

bool KeyDown(int key) { return GetKeyState(key) < 0; }

class ListBoxControl {
 public:
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  bool Has(DWORD flag) const { return (style_ & flag) != 0; }
  bool owner_draw() const { return Has(LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
  bool variable() const { return Has(LBS_OWNERDRAWVARIABLE); }
  bool has_strings() const { return !owner_draw() || Has(LBS_HASSTRINGS); }
  bool multi() const { return Has(LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
  bool extended() const { return Has(LBS_EXTENDEDSEL); }
  UINT id() const { return static_cast<UINT>(GetDlgCtrlID(hwnd_)); }
  HFONT font() const { return ControlFontOrDefault(font_); }

  // Notifications and owner messages.
  void Notify(WORD code) const;
  void NotifySelChange(bool changed) const;
  int FontHeight() const;
  int Measure(int index, ULONG_PTR data) const;
  int CompareOwner(int index, ULONG_PTR data) const;
  void SendDeleteItem(int index) const;

  // Items.
  LRESULT AddItem(LPARAM lParam);
  LRESULT InsertItem(int index, LPARAM lParam);
  int SortedPosition(LPARAM lParam) const;
  LRESULT DeleteItem(int index);
  void DeleteAllItems();
  void ResetContent();
  LRESULT GetText(int index, LPARAM buffer) const;
  LRESULT GetTextLength(int index) const;
  LRESULT Find(int start, LPARAM lParam, bool exact) const;
  bool Matches(int index, LPARAM lParam, bool exact) const;
  int FindPrefix(int start, const std::wstring& prefix) const;

  // Selection.
  int SingleSelection() const;
  LRESULT SetCurSel(int index);
  LRESULT GetCurSel() const;
  LRESULT SetSel(bool select, int index);
  LRESULT GetSelItems(WPARAM capacity, LPARAM out) const;
  LRESULT SelectRange(int first, int last, bool select);
  LRESULT SelectString(int start, LPARAM lParam);

  // Geometry and scrolling.
  int ItemHeight(int index) const;
  int ClientHeight() const;
  int VisibleCount() const;
  int MaxTop() const;
  RECT ItemRect(int index) const;
  int BottomFrom(int top, int index) const;
  int ItemAt(int y, bool* outside) const;
  LRESULT ItemFromPoint(LPARAM lParam) const;
  void SetTop(int index);
  void EnsureVisible(int index);
  void UpdateScrollBars() const;
  void Scroll(int bar, WORD code, WORD thumb);
  void AdjustIntegralHeight();
  void Relayout();
  LRESULT SetItemHeight(int index, LPARAM lParam);
  LRESULT SetTabStops(WPARAM count, LPARAM stops);
  int TabPixels(int dialog_units) const;

  // User actions.
  void ActOnItem(int index, bool shift, bool control);
  void OnKeyDown(WPARAM key);
  void OnChar(wchar_t c);
  void MoveTo(int index);
  void OnButtonDown(WPARAM keys, LPARAM lParam, bool double_click);
  void OnMouseMove(LPARAM lParam);
  void TrackTo(int index);
  void AutoScroll();
  void EndTracking(bool cancelled);

  // Painting.
  void Paint();
  void PaintItem(HDC dc, int index);
  void DrawOwnerItem(HDC dc, int index, const RECT& rect, UINT action) const;
  // What a selection change in a single-selection box compares against: the selected item,
  // the focus frame's item and the first item shown before the change.
  struct SelectionView {
    int selection, caret, top;
  };
  SelectionView ViewBefore() const;
  void ShowSelectionChange(const SelectionView& before, int after) const;
  void DrawItemText(HDC dc, const std::wstring& text, const RECT& rect) const;
  void Redraw() const { InvalidateRect(hwnd_, nullptr, TRUE); }
  bool ShowsFocusAt(int index) const { return GetFocus() == hwnd_ && index == items_.caret(); }

  HWND hwnd_ = nullptr;
  HWND parent_ = nullptr;
  DWORD style_ = 0;
  HFONT font_ = nullptr;
  ListBoxItems items_;
  int item_height_ = 0;
  int top_ = 0;
  int horizontal_extent_ = 0;
  int horizontal_pos_ = 0;
  std::vector<int> tab_stops_;  // dialog units
  bool tracking_ = false;
  int track_direction_ = 0;
  std::wstring type_ahead_;
  bool adjusting_height_ = false;
  UiCues cues_;  // focus rectangles hidden until the keyboard is used
};

// ---- Notifications and owner messages ----

void ListBoxControl::Notify(WORD code) const { NotifyParent(hwnd_, code); }

void ListBoxControl::NotifySelChange(bool changed) const {
  if (changed && Has(LBS_NOTIFY)) Notify(LBN_SELCHANGE);
}

int ListBoxControl::FontHeight() const {
  const HDC dc = GetDC(hwnd_);
  TEXTMETRICW metrics{};
  {
    ScopedSelect select(dc, font());
    GetTextMetricsW(dc, &metrics);
  }
  ReleaseDC(hwnd_, dc);
  return std::max(1, static_cast<int>(metrics.tmHeight));
}

int ListBoxControl::Measure(int index, ULONG_PTR data) const {
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_LISTBOX;
  measure.CtlID = id();
  measure.itemID = static_cast<UINT>(index);
  RECT client{};
  GetClientRect(hwnd_, &client);
  measure.itemWidth = static_cast<UINT>(client.right);
  measure.itemHeight = static_cast<UINT>(FontHeight());
  measure.itemData = data;
  SendMessageW(parent_, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  return std::clamp(static_cast<int>(measure.itemHeight), 1, kMaxItemHeight);
}

int ListBoxControl::CompareOwner(int index, ULONG_PTR data) const {
  COMPAREITEMSTRUCT compare{};
  compare.CtlType = ODT_LISTBOX;
  compare.CtlID = id();
  compare.hwndItem = hwnd_;
  compare.itemID1 = static_cast<UINT>(index);
  compare.itemData1 = items_.at(index).data;
  compare.itemID2 = static_cast<UINT>(-1);
  compare.itemData2 = data;
  return static_cast<int>(SendMessageW(parent_, WM_COMPAREITEM, compare.CtlID, reinterpret_cast<LPARAM>(&compare)));
}

// The owner hears of every owner-drawn item that goes, and of any item that carries data.
void ListBoxControl::SendDeleteItem(int index) const {
  const ListBoxItem& item = items_.at(index);
  if (!owner_draw() && item.data == 0) return;
  DELETEITEMSTRUCT deleted{};
  deleted.CtlType = ODT_LISTBOX;
  deleted.CtlID = id();
  deleted.itemID = static_cast<UINT>(index);
  deleted.hwndItem = hwnd_;
  deleted.itemData = item.data;
  SendMessageW(parent_, WM_DELETEITEM, deleted.CtlID, reinterpret_cast<LPARAM>(&deleted));
}

// ---- Items ----

LRESULT ListBoxControl::AddItem(LPARAM lParam) {
  return InsertItem(Has(LBS_SORT) ? SortedPosition(lParam) : items_.count(), lParam);
}

// Without strings the parameter is the item's data; with them, a string.
LRESULT ListBoxControl::InsertItem(int index, LPARAM lParam) {
  if (index == -1) index = items_.count();
  if (index < 0 || index > items_.count()) return LB_ERR;
  ListBoxItem item;
  try {
    if (has_strings()) {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      item.text = text ? text : L"";
    } else {
      item.data = static_cast<ULONG_PTR>(lParam);
    }
    item.height = variable() ? Measure(index, static_cast<ULONG_PTR>(lParam)) : 0;
    items_.Insert(index, std::move(item));
  } catch (const std::bad_alloc&) {
    Notify(LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  Relayout();
  return index;
}

int ListBoxControl::SortedPosition(LPARAM lParam) const {
  int low = 0;
  int high = items_.count();
  while (low < high) {
    const int middle = (low + high) / 2;
    int order = 0;
    if (has_strings()) {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      order = kp::CompareNoCase(items_.at(middle).text, text ? text : L"");
    } else {
      order = CompareOwner(middle, static_cast<ULONG_PTR>(lParam));
    }
    (order <= 0) ? low = middle + 1 : high = middle;
  }
  return low;
}

LRESULT ListBoxControl::DeleteItem(int index) {
  if (!items_.valid(index)) return LB_ERR;
  SendDeleteItem(index);
  items_.Erase(index);
  Relayout();
  return items_.count();
}

void ListBoxControl::DeleteAllItems() {
  for (int i = 0; i < items_.count(); ++i) SendDeleteItem(i);
  items_.Clear();
}

void ListBoxControl::ResetContent() {
  DeleteAllItems();
  top_ = 0;
  Relayout();
}

LRESULT ListBoxControl::GetText(int index, LPARAM buffer) const {
  if (!items_.valid(index) || buffer == 0) return LB_ERR;
  if (!has_strings()) {
    std::memcpy(reinterpret_cast<void*>(buffer), &items_.at(index).data, sizeof(ULONG_PTR));
    return sizeof(ULONG_PTR);
  }
  const std::wstring& text = items_.at(index).text;
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = L'\0';
  return static_cast<LRESULT>(text.size());
}

LRESULT ListBoxControl::GetTextLength(int index) const {
  if (!items_.valid(index)) return LB_ERR;
  return has_strings() ? static_cast<LRESULT>(items_.at(index).text.size()) : sizeof(ULONG_PTR);
}

bool ListBoxControl::Matches(int index, LPARAM lParam, bool exact) const {
  const ListBoxItem& item = items_.at(index);
  if (!has_strings()) return item.data == static_cast<ULONG_PTR>(lParam);
  const auto* wanted = reinterpret_cast<LPCWSTR>(lParam);
  const std::wstring_view text(wanted ? wanted : L"");
  if (exact) return kp::EqualsNoCase(item.text, text);
  return item.text.size() >= text.size() && kp::EqualsNoCase(std::wstring_view(item.text).substr(0, text.size()), text);
}

// Searches from the item after `start` to the end, then from the top up to `start`.
LRESULT ListBoxControl::Find(int start, LPARAM lParam, bool exact) const {
  const int count = items_.count();
  if (count == 0) return LB_ERR;
  if (start < -1 || start >= count) start = -1;
  for (int step = 1; step <= count; ++step) {
    const int index = (start + step) % count;
    if (Matches(index, lParam, exact)) return index;
  }
  return LB_ERR;
}

int ListBoxControl::FindPrefix(int start, const std::wstring& prefix) const {
  return static_cast<int>(Find(start, reinterpret_cast<LPARAM>(prefix.c_str()), false));
}

// ---- Selection ----

int ListBoxControl::SingleSelection() const {
  const std::vector<int> selected = items_.Selected();
  return selected.empty() ? -1 : selected.front();
}

LRESULT ListBoxControl::SetCurSel(int index) {
  if (multi() || index < -1 || index >= items_.count()) return LB_ERR;
  const SelectionView view = ViewBefore();
  const bool changed = items_.SelectOnly(index);
  if (index >= 0) {
    items_.set_caret(index);
    EnsureVisible(index);
  }
  if (changed) ShowSelectionChange(view, index);
  return index >= 0 ? index : LB_ERR;
}

ListBoxControl::SelectionView ListBoxControl::ViewBefore() const {
  return SelectionView{SingleSelection(), items_.caret(), top_};
}

// An owner-drawn single-selection box tells its owner at once which items lost and gained
// the selection (ODA_SELECT), as when the pointer moves over an open drop-down list, and
// paints nothing else: the focus frame moved with the selection. The whole list is painted
// again when the box draws itself, when it scrolled, when the frame left a third item, or
// while it is hidden.
void ListBoxControl::ShowSelectionChange(const SelectionView& before, int after) const {
  const bool frame_moved_along = !items_.valid(before.caret) || before.caret == before.selection;
  if (!owner_draw() || before.selection == after || before.top != top_ || !frame_moved_along ||
      !IsWindowVisible(hwnd_)) {
    return Redraw();
  }
  PaintNow(hwnd_, [&](HDC dc) {
    ScopedSelect select(dc, font());
    for (const int index : {before.selection, after}) {
      if (items_.valid(index)) DrawOwnerItem(dc, index, ItemRect(index), ODA_SELECT);
    }
  });
}

LRESULT ListBoxControl::GetCurSel() const {
  if (multi()) return items_.count() > 0 ? items_.caret() : LB_ERR;
  const int selected = SingleSelection();
  return selected >= 0 ? selected : LB_ERR;
}

LRESULT ListBoxControl::SetSel(bool select, int index) {
  if (!multi() || index < -1 || index >= items_.count()) return LB_ERR;
  if (Has(LBS_NOSEL)) return LB_ERR;
  if (index == -1) {
    items_.SetRange(0, items_.count() - 1, select);
  } else {
    items_.SetRange(index, index, select);
    items_.set_caret(index);
  }
  Redraw();
  return LB_OKAY;
}

LRESULT ListBoxControl::GetSelItems(WPARAM capacity, LPARAM out) const {
  if (!multi() || out == 0) return LB_ERR;
  const std::vector<int> selected = items_.Selected();
  const size_t count = std::min<size_t>(capacity, selected.size());
  std::copy_n(selected.begin(), count, reinterpret_cast<INT*>(out));
  return static_cast<LRESULT>(count);
}

LRESULT ListBoxControl::SelectRange(int first, int last, bool select) {
  if (!multi()) return LB_ERR;
  if (items_.SetRange(first, last, select)) Redraw();
  return LB_OKAY;
}

LRESULT ListBoxControl::SelectString(int start, LPARAM lParam) {
  const LRESULT found = Find(start, lParam, false);
  if (found == LB_ERR) return LB_ERR;
  const int index = static_cast<int>(found);
  if (!multi()) return SetCurSel(index);
  items_.SetRange(index, index, true);
  items_.set_caret(index);
  EnsureVisible(index);
  Redraw();
  return index;
}

// ---- Geometry and scrolling ----

int ListBoxControl::ItemHeight(int index) const {
  if (variable() && items_.valid(index)) return items_.at(index).height;
  return item_height_;
}

int ListBoxControl::ClientHeight() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return client.bottom;
}

// How many items fit whole from the top item down (at least one).
int ListBoxControl::VisibleCount() const {
  const int height = ClientHeight();
  int used = 0;
  int visible = 0;
  for (int i = top_; i < items_.count(); ++i) {
    used += ItemHeight(i);
    if (used > height) break;
    ++visible;
  }
  if (!variable() && item_height_ > 0) visible = std::max(visible, height / item_height_);
  return std::max(visible, 1);
}

// The highest top index that still fills the box.
int ListBoxControl::MaxTop() const {
  const int height = ClientHeight();
  int used = 0;
  int top = items_.count();
  while (top > 0 && used + ItemHeight(top - 1) <= height) used += ItemHeight(--top);
  return std::min(top, std::max(items_.count() - 1, 0));
}

// The bottom of item `index` when `top` is the first item shown.
int ListBoxControl::BottomFrom(int top, int index) const {
  int bottom = 0;
  for (int i = top; i <= index; ++i) bottom += ItemHeight(i);
  return bottom;
}

RECT ListBoxControl::ItemRect(int index) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  int y = 0;
  for (int i = top_; i < index; ++i) y += ItemHeight(i);
  for (int i = index; i < top_; ++i) y -= ItemHeight(i);
  return RECT{0, y, client.right, y + ItemHeight(index)};
}

// The item under y, the nearest one when y is past either end; -1 for an empty box.
int ListBoxControl::ItemAt(int y, bool* outside) const {
  *outside = y < 0 || y >= ClientHeight();
  if (items_.count() == 0) return -1;
  if (y < 0) return std::max(top_ - 1, 0);
  int bottom = 0;
  for (int i = top_; i < items_.count(); ++i) {
    bottom += ItemHeight(i);
    if (y < bottom) return i;
  }
  *outside = true;
  return items_.count() - 1;
}

LRESULT ListBoxControl::ItemFromPoint(LPARAM lParam) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int x = GET_X_LPARAM(lParam);
  bool outside = false;
  const int index = ItemAt(GET_Y_LPARAM(lParam), &outside);
  outside = outside || x < 0 || x >= client.right;
  return MAKELRESULT(static_cast<WORD>(std::max(index, 0)), outside ? 1 : 0);
}

void ListBoxControl::SetTop(int index) {
  index = std::clamp(index, 0, MaxTop());
  if (index == top_) return;
  top_ = index;
  UpdateScrollBars();
  Redraw();
}

void ListBoxControl::EnsureVisible(int index) {
  if (!items_.valid(index)) return;
  if (index < top_) return SetTop(index);
  const int height = ClientHeight();
  int top = top_;
  while (top < index && BottomFrom(top, index) > height) ++top;
  SetTop(top);
}

// The bars come and go with the need to scroll (SetScrollInfo changes WS_VSCROLL and
// WS_HSCROLL), so the style the box was made with says whether it has them.
void ListBoxControl::UpdateScrollBars() const {
  const UINT keep = Has(LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
  if (style_ & WS_VSCROLL) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | keep;
    info.nMax = std::max(items_.count() - 1, 0);
    info.nPage = static_cast<UINT>(VisibleCount());
    info.nPos = top_;
    SetScrollInfo(hwnd_, SB_VERT, &info, FALSE);
  }
  if (style_ & WS_HSCROLL) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | keep;
    info.nMax = std::max(horizontal_extent_ - 1, 0);
    info.nPage = static_cast<UINT>(horizontal_extent_ > 0 ? client.right : 0);
    info.nPos = horizontal_pos_;
    SetScrollInfo(hwnd_, SB_HORZ, &info, FALSE);
  }
  // The bars are drawn with the next paint rather than at once: a program that adds many
  // items one by one would otherwise have them drawn for every item.
  if (style_ & (WS_VSCROLL | WS_HSCROLL)) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void ListBoxControl::Scroll(int bar, WORD code, WORD thumb) {
  const bool vertical = bar == SB_VERT;
  const int position = vertical ? top_ : horizontal_pos_;
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int page = vertical ? VisibleCount() : client.right;
  const int line = vertical ? 1 : std::max(1, FontHeight() / 2);
  int target = position;
  switch (code) {
    case SB_LINEUP: target = position - line; break;
    case SB_LINEDOWN: target = position + line; break;
    case SB_PAGEUP: target = position - page; break;
    case SB_PAGEDOWN: target = position + page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: target = thumb; break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = vertical ? items_.count() : horizontal_extent_; break;
    default: return;
  }
  if (vertical) return SetTop(target);
  horizontal_pos_ = std::clamp(target, 0, std::max(0, horizontal_extent_ - static_cast<int>(client.right)));
  UpdateScrollBars();
  Redraw();
}

// Without LBS_NOINTEGRALHEIGHT the box shows whole items only: its height loses the part of
// an item that would show cut.
void ListBoxControl::AdjustIntegralHeight() {
  if (Has(LBS_NOINTEGRALHEIGHT) || variable() || adjusting_height_ || item_height_ <= 0) return;
  const int height = ClientHeight();
  const int extra = height % item_height_;
  if (extra == 0 || height < item_height_) return;
  RECT window{};
  GetWindowRect(hwnd_, &window);
  adjusting_height_ = true;
  SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - extra,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  adjusting_height_ = false;
}

void ListBoxControl::Relayout() {
  top_ = std::clamp(top_, 0, MaxTop());
  UpdateScrollBars();
  Redraw();
}

LRESULT ListBoxControl::SetItemHeight(int index, LPARAM lParam) {
  const int height = LOWORD(lParam);
  if (height <= 0 || height > kMaxItemHeight) return LB_ERR;
  if (variable()) {
    if (!items_.valid(index)) return LB_ERR;
    items_.at(index).height = height;
  } else {
    item_height_ = height;
    AdjustIntegralHeight();
  }
  Relayout();
  return LB_OKAY;
}

LRESULT ListBoxControl::SetTabStops(WPARAM count, LPARAM stops) {
  if (!Has(LBS_USETABSTOPS)) return FALSE;
  const auto* values = reinterpret_cast<const INT*>(stops);
  if (count > 0 && !values) return FALSE;
  tab_stops_.assign(values, values + count);
  Redraw();
  return TRUE;
}

int ListBoxControl::TabPixels(int dialog_units) const {
  const HDC dc = GetDC(hwnd_);
  TEXTMETRICW metrics{};
  {
    ScopedSelect select(dc, font());
    GetTextMetricsW(dc, &metrics);
  }
  ReleaseDC(hwnd_, dc);
  return dialog_units * std::max(1, static_cast<int>(metrics.tmAveCharWidth)) / 4;
}

// ---- User actions ----

// What a click or a key does to the item it lands on, by selection kind.
void ListBoxControl::ActOnItem(int index, bool shift, bool control) {
  if (!items_.valid(index) || Has(LBS_NOSEL)) return;
  bool changed = false;
  const SelectionView before = ViewBefore();
  if (!multi()) {
    changed = items_.SelectOnly(index);
  } else if (!extended()) {
    changed = items_.Toggle(index);
    items_.set_anchor(index);
  } else if (shift) {
    const int anchor = items_.valid(items_.anchor()) ? items_.anchor() : items_.caret();
    const bool state = control ? items_.at(anchor).selected : true;
    if (!control) changed = items_.SelectOnly(-1);
    changed |= items_.SetRange(anchor, index, state);
    items_.set_anchor(anchor);
  } else if (control) {
    changed = items_.Toggle(index);
    items_.set_anchor(index);
  } else {
    changed = items_.SelectOnly(index);
    items_.set_anchor(index);
  }
  items_.set_caret(index);
  EnsureVisible(index);
  if (multi()) {
    Redraw();
  } else {
    ShowSelectionChange(before, index);
  }
  NotifySelChange(changed);
}

// Keyboard movement: single and plain extended moves select; multiple and Ctrl moves in an
// extended box move the focus frame only.
void ListBoxControl::MoveTo(int index) {
  if (!items_.valid(index)) return;
  const bool shift = KeyDown(VK_SHIFT);
  const bool control = KeyDown(VK_CONTROL);
  const bool frame_only = (multi() && !extended()) || (extended() && control && !shift);
  if (frame_only || Has(LBS_NOSEL)) {
    items_.set_caret(index);
    EnsureVisible(index);
    Redraw();
    return;
  }
  ActOnItem(index, shift, false);
}

void ListBoxControl::OnKeyDown(WPARAM key) {
  int caret = items_.caret();
  if (Has(LBS_WANTKEYBOARDINPUT)) {
    const LRESULT answer = SendMessageW(parent_, WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(key), static_cast<WORD>(caret)),
                                        reinterpret_cast<LPARAM>(hwnd_));
    if (answer == -2) return;
    if (answer >= 0) return MoveTo(static_cast<int>(answer));
  }
  if (items_.count() == 0) return;
  const int page = std::max(VisibleCount() - 1, 1);
  switch (static_cast<int>(key)) {
    case VK_UP:
    case VK_LEFT: return MoveTo(std::max(caret - 1, 0));
    case VK_DOWN:
    case VK_RIGHT: return MoveTo(std::min(caret + 1, items_.count() - 1));
    case VK_PRIOR: return MoveTo(std::max(caret - page, 0));
    case VK_NEXT: return MoveTo(std::min(caret + page, items_.count() - 1));
    case VK_HOME: return MoveTo(0);
    case VK_END: return MoveTo(items_.count() - 1);
    case VK_SPACE:
      if (multi()) ActOnItem(caret, false, extended() ? KeyDown(VK_CONTROL) : false);
      return;
    default: return;
  }
}

// Typed characters: owner-drawn boxes without strings ask the parent (WM_CHARTOITEM);
// others search the items that start with what was typed lately.
void ListBoxControl::OnChar(wchar_t c) {
  if (!has_strings()) {
    if (!Has(LBS_WANTKEYBOARDINPUT)) return;
    const LRESULT answer = SendMessageW(parent_, WM_CHARTOITEM,
                                        MAKEWPARAM(static_cast<WORD>(c), static_cast<WORD>(items_.caret())),
                                        reinterpret_cast<LPARAM>(hwnd_));
    if (answer >= 0) MoveTo(static_cast<int>(answer));
    return;
  }
  if (c < L' ') return;
  type_ahead_.push_back(c);
  SetTimer(hwnd_, kTypeAheadTimer, kTypeAheadTimeout, nullptr);
  const int start = type_ahead_.size() == 1 ? items_.caret() : items_.caret() - 1;
  const int found = FindPrefix(start, type_ahead_);
  if (found >= 0) MoveTo(found);
}

void ListBoxControl::OnButtonDown(WPARAM keys, LPARAM lParam, bool double_click) {
  if (GetFocus() != hwnd_) SetFocus(hwnd_);
  bool outside = false;
  const int index = ItemAt(GET_Y_LPARAM(lParam), &outside);
  if (outside || index < 0) return;
  ActOnItem(index, (keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0);
  if (double_click) {
    if (Has(LBS_NOTIFY)) Notify(LBN_DBLCLK);
    return;
  }
  tracking_ = true;
  SetCapture(hwnd_);
}

// Dragging moves the selection (single and extended boxes); past the top or bottom edge a
// timer scrolls on while the button is held.
void ListBoxControl::OnMouseMove(LPARAM lParam) {
  if (!tracking_) return;
  const int y = GET_Y_LPARAM(lParam);
  const int direction = y < 0 ? -1 : (y >= ClientHeight() ? 1 : 0);
  if (direction != track_direction_) {
    track_direction_ = direction;
    direction ? static_cast<void>(SetTimer(hwnd_, kAutoScrollTimer, kAutoScrollInterval, nullptr))
              : static_cast<void>(KillTimer(hwnd_, kAutoScrollTimer));
  }
  if (direction != 0) return;
  bool outside = false;
  TrackTo(ItemAt(y, &outside));
}

void ListBoxControl::TrackTo(int index) {
  if (!items_.valid(index) || index == items_.caret()) return;
  if (multi() && !extended()) {
    items_.set_caret(index);
    EnsureVisible(index);
    Redraw();
    return;
  }
  ActOnItem(index, extended(), false);
}

void ListBoxControl::AutoScroll() {
  if (!tracking_ || track_direction_ == 0) return KillTimer(hwnd_, kAutoScrollTimer), void();
  TrackTo(std::clamp(items_.caret() + track_direction_, 0, std::max(items_.count() - 1, 0)));
}

void ListBoxControl::EndTracking(bool cancelled) {
  if (!tracking_) return;
  tracking_ = false;
  track_direction_ = 0;
  KillTimer(hwnd_, kAutoScrollTimer);
  if (cancelled) {
    if (Has(LBS_NOTIFY)) Notify(LBN_SELCANCEL);
    return;
  }
  if (GetCapture() == hwnd_) ReleaseCapture();
}

// ---- Painting ----

void ListBoxControl::Paint() {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(hwnd_, &paint);
  if (!dc) return;
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd_) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  const HBRUSH brush = ControlColorBrush(hwnd_, dc, WM_CTLCOLORLISTBOX);
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, brush);
  {
    ScopedSelect select(dc, font());
    for (int i = top_; i < items_.count() && ItemRect(i).top < client.bottom; ++i) PaintItem(dc, i);
  }
  EndPaint(hwnd_, &paint);
}

void ListBoxControl::PaintItem(HDC dc, int index) {
  const RECT rect = ItemRect(index);
  if (owner_draw()) return DrawOwnerItem(dc, index, rect, ODA_DRAWENTIRE);
  const bool selected = items_.at(index).selected;
  const COLORREF text_color = GetTextColor(dc);
  const COLORREF back_color = GetBkColor(dc);
  if (selected) {
    FillSysColor(dc, rect, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  DrawItemText(dc, items_.at(index).text, rect);
  SetTextColor(dc, text_color);
  SetBkColor(dc, back_color);
  if (ShowsFocusAt(index) && !cues_.HideFocus()) DrawFocusRect(dc, &rect);
}

void ListBoxControl::DrawOwnerItem(HDC dc, int index, const RECT& rect, UINT action) const {
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_LISTBOX;
  draw.CtlID = id();
  draw.itemID = static_cast<UINT>(index);
  draw.itemAction = action;
  if (items_.at(index).selected) draw.itemState |= ODS_SELECTED;
  if (ShowsFocusAt(index)) draw.itemState |= ODS_FOCUS;
  if (cues_.HideFocus()) draw.itemState |= ODS_NOFOCUSRECT;
  if (!IsWindowEnabled(hwnd_)) draw.itemState |= ODS_DISABLED;
  draw.hwndItem = hwnd_;
  draw.hDC = dc;
  draw.rcItem = rect;
  draw.itemData = items_.at(index).data;
  SendMessageW(parent_, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
}

// Text runs between tabs start at the tab stops (LBS_USETABSTOPS), else tabs are blanks.
void ListBoxControl::DrawItemText(HDC dc, const std::wstring& text, const RECT& rect) const {
  const int origin = rect.left + kTextIndent - horizontal_pos_;
  RECT clip = rect;
  if (!Has(LBS_USETABSTOPS)) {
    ExtTextOutW(dc, origin, rect.top, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    return;
  }
  size_t start = 0;
  int x = origin;
  size_t tab = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(L'\t', start), text.size());
    ExtTextOutW(dc, x, rect.top, ETO_CLIPPED, &clip, text.c_str() + start, static_cast<UINT>(end - start), nullptr);
    if (end == text.size()) break;
    const int interval = tab_stops_.size() == 1 ? tab_stops_[0] : kDefaultTabDialogUnits;
    const int stop_units = tab < tab_stops_.size() && tab_stops_.size() > 1
                               ? tab_stops_[tab]
                               : interval * static_cast<int>(tab + 1);
    x = std::max(x, origin + TabPixels(stop_units));
    ++tab;
    start = end + 1;
  }
}

LRESULT ListBoxControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  hwnd_ = hwnd;
  const int index = static_cast<int>(static_cast<INT>(wParam));
  LRESULT cues_result = 0;
  if (HandleUiCuesMessage(hwnd_, cues_, message, wParam, lParam, &cues_result)) return cues_result;
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      parent_ = create->hwndParent;
      style_ = static_cast<DWORD>(create->style);
      return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
    case WM_CREATE:
      InheritUiCues(hwnd_, cues_);
      item_height_ = Has(LBS_OWNERDRAWFIXED) ? Measure(0, 0) : FontHeight();
      AdjustIntegralHeight();
      UpdateScrollBars();
      return 0;
    case WM_DESTROY:
      DeleteAllItems();
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (!owner_draw()) item_height_ = FontHeight();
      AdjustIntegralHeight();
      Relayout();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SIZE:
      AdjustIntegralHeight();
      Relayout();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ENABLE:
      Redraw();
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      Redraw();
      Notify(LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      EndTracking(false);
      Redraw();
      Notify(LBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(wParam);
      return 0;
    case WM_CHAR:
      OnChar(static_cast<wchar_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(wParam, lParam, false);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnButtonDown(wParam, lParam, true);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(lParam);
      return 0;
    case WM_LBUTTONUP:
      EndTracking(false);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd_) EndTracking(true);
      return 0;
    case WM_TIMER:
      if (wParam == kAutoScrollTimer) AutoScroll();
      if (wParam == kTypeAheadTimer) {
        KillTimer(hwnd_, kTypeAheadTimer);
        type_ahead_.clear();
      }
      return 0;
    case WM_VSCROLL:
      Scroll(SB_VERT, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_HSCROLL:
      Scroll(SB_HORZ, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      SetTop(top_ - GET_WHEEL_DELTA_WPARAM(wParam) * kWheelLines / WHEEL_DELTA);
      return 0;
    case LB_ADDSTRING:
      return AddItem(lParam);
    case LB_INSERTSTRING:
      return InsertItem(index, lParam);
    case LB_DELETESTRING:
      return DeleteItem(index);
    case LB_RESETCONTENT:
      ResetContent();
      return LB_OKAY;
    case LB_GETCOUNT:
      return items_.count();
    case LB_GETTEXT:
      return GetText(index, lParam);
    case LB_GETTEXTLEN:
      return GetTextLength(index);
    case LB_SETCURSEL:
      return SetCurSel(index);
    case LB_GETCURSEL:
      return GetCurSel();
    case LB_SETSEL:
      return SetSel(wParam != 0, static_cast<int>(static_cast<INT>(lParam)));
    case LB_GETSEL:
      if (!items_.valid(index)) return LB_ERR;
      return items_.at(index).selected ? 1 : 0;
    case LB_GETSELCOUNT:
      return multi() ? static_cast<LRESULT>(items_.Selected().size()) : LB_ERR;
    case LB_GETSELITEMS:
      return GetSelItems(wParam, lParam);
    case LB_SELITEMRANGE:
      return SelectRange(LOWORD(lParam), HIWORD(lParam), wParam != 0);
    case LB_SELITEMRANGEEX: {
      const int last = static_cast<int>(static_cast<INT>(lParam));
      return index <= last ? SelectRange(index, last, true) : SelectRange(last, index, false);
    }
    case LB_FINDSTRING:
      return Find(index, lParam, false);
    case LB_FINDSTRINGEXACT:
      return Find(index, lParam, true);
    case LB_SELECTSTRING:
      return SelectString(index, lParam);
    case LB_SETITEMDATA:
      if (!items_.valid(index)) return LB_ERR;
      items_.at(index).data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case LB_GETITEMDATA:
      if (!items_.valid(index)) return LB_ERR;
      return static_cast<LRESULT>(items_.at(index).data);
    case LB_SETITEMHEIGHT:
      return SetItemHeight(index, lParam);
    case LB_GETITEMHEIGHT:
      if (variable() && !items_.valid(index)) return LB_ERR;
      return ItemHeight(index);
    case LB_GETITEMRECT:
      if (!items_.valid(index) || lParam == 0) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(index);
      return LB_OKAY;
    case LB_ITEMFROMPOINT:
      return ItemFromPoint(lParam);
    case LB_SETTOPINDEX:
      if (!items_.valid(index)) return LB_ERR;
      SetTop(index);
      return LB_OKAY;
    case LB_GETTOPINDEX:
      return top_;
    case LB_SETCARETINDEX:
      if (!items_.valid(index)) return LB_ERR;
      items_.set_caret(index);
      EnsureVisible(index);
      Redraw();
      return LB_OKAY;
    case LB_GETCARETINDEX:
      return items_.caret();
    case LB_SETANCHORINDEX:
      if (!items_.valid(index)) return LB_ERR;
      items_.set_anchor(index);
      return LB_OKAY;
    case LB_GETANCHORINDEX:
      return items_.anchor();
    case LB_INITSTORAGE:
      try {
        items_.Reserve(wParam);
      } catch (const std::exception&) {
        return LB_ERRSPACE;
      }
      return static_cast<LRESULT>(items_.capacity());
    case LB_SETTABSTOPS:
      return SetTabStops(wParam, lParam);
    case LB_SETHORIZONTALEXTENT:
      horizontal_extent_ = static_cast<int>(wParam);
      horizontal_pos_ = 0;
      UpdateScrollBars();
      Redraw();
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return horizontal_extent_;
    case LB_GETLISTBOXINFO:
      return VisibleCount();
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

}  // namespace

LRESULT ListBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return ControlWindowProc<ListBoxControl, &HandleControlMessage<ListBoxControl>>(hwnd, message, wParam, lParam);
}

}  // namespace kp::ui
