// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/controls/src/combobox_control.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_classes_b.h"
#include "platform/ui/controls/src/listbox_control.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/keys.h"
#include "platform/ui/listbox.h"
#include "platform/ui/monitor.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"

namespace kp::ui {
namespace {

constexpr int kBorder = 2;  // the sunken edge around the field

// The combo box messages that are the list's own, answered by the list as they are.
struct ListMessage {
  UINT combo;
  UINT list;
};
constexpr std::array<ListMessage, 15> kListMessages{{
    {CB_ADDSTRING, LB_ADDSTRING},
    {CB_INSERTSTRING, LB_INSERTSTRING},
    {CB_GETCOUNT, LB_GETCOUNT},
    {CB_GETCURSEL, LB_GETCURSEL},
    {CB_GETLBTEXT, LB_GETTEXT},
    {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
    {CB_FINDSTRING, LB_FINDSTRING},
    {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT},
    {CB_GETITEMDATA, LB_GETITEMDATA},
    {CB_SETITEMDATA, LB_SETITEMDATA},
    {CB_GETTOPINDEX, LB_GETTOPINDEX},
    {CB_SETTOPINDEX, LB_SETTOPINDEX},
    {CB_GETHORIZONTALEXTENT, LB_GETHORIZONTALEXTENT},
    {CB_SETHORIZONTALEXTENT, LB_SETHORIZONTALEXTENT},
    {CB_INITSTORAGE, LB_INITSTORAGE},
}};

class ComboBoxControl {
 public:
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  DWORD Kind() const { return style_ & 0x3; }
  bool Simple() const { return Kind() == CBS_SIMPLE; }
  bool DropList() const { return Kind() == CBS_DROPDOWNLIST; }
  bool OwnerDraw() const { return (style_ & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
  int Id() const { return GetDlgCtrlID(hwnd_); }
  LRESULT ToList(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageW(list_, message, wParam, lParam);
  }
  int Selection() const { return static_cast<int>(ToList(LB_GETCURSEL)); }
  std::wstring ItemText(int index) const;

  LRESULT Create(const CREATESTRUCTW& create);
  int MeasureField() const;
  RECT FieldRect() const;  // inside the edge, left of the button
  RECT ButtonRect() const;
  void Layout();

  void Paint(HDC dc) const;
  void PaintFieldItem(HDC dc, const RECT& item) const;

  void Drop();
  void CloseUp(bool choose);
  void ShowSelectionText();
  LRESULT SetEditText(const wchar_t* text);
  void FollowTypedText();
  void SelectAndNotify(int index);
  bool MoveSelection(UINT vk);
  bool HandleDropKey(UINT message, UINT vk);
  void MouseDown(POINT client);
  void HandOnPress(POINT screen);
  bool ForwardToHanded(UINT message, POINT client);
  void MouseMove(POINT client);
  void MouseUp(POINT client);
  int ListItemAt(POINT client) const;

  LRESULT ForwardOwnerItem(UINT message, LPARAM lParam) const;
  LRESULT ListCommand(WPARAM wParam, LPARAM lParam);
  LRESULT GetText(WPARAM wParam, LPARAM lParam) const;
  LRESULT SetText(LPARAM lParam);
  LRESULT ComboMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);

  HWND hwnd_ = nullptr;
  HWND parent_ = nullptr;
  HWND edit_ = nullptr;
  HWND list_ = nullptr;
  DWORD style_ = 0;
  HFONT font_ = nullptr;
  UiCues cues_;
  // The field's height: its item, a pixel of space above and below, and the border.
  int FieldHeight() const { return field_item_height_ + 2 * kBorder + 2; }
  int field_item_height_ = 0;
  int dropped_height_ = 0;
  int dropped_width_ = 0;
  int min_visible_ = 0;  // 0: none asked for
  bool dropped_ = false;
  bool pressed_ = false;      // the button looks pushed while the mouse holds it
  bool tracking_ = false;     // the mouse went down to drop the list and has not come up
  bool handing_on_ = false;   // a press on the open list's bar is being handed to it
  HWND handed_to_ = nullptr;  // the window over the list that took a handed press and the capture
  bool focused_ = false;
  bool setting_edit_text_ = false;  // the combo box itself is changing the edit child's text
  int selection_at_drop_ = -1;
};

std::wstring ComboBoxControl::ItemText(int index) const {
  const LRESULT length = ToList(LB_GETTEXTLEN, static_cast<WPARAM>(index));
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = ToList(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

// The field's item height: the parent's answer for itemID -1 when owner-drawn, else the
// font's height and two pixels.
int ComboBoxControl::MeasureField() const {
  const HDC dc = GetDC(hwnd_);
  TEXTMETRICW metrics{};
  {
    ScopedSelect select(dc, ControlFontOrDefault(font_));
    GetTextMetricsW(dc, &metrics);
  }
  ReleaseDC(hwnd_, dc);
  int height = static_cast<int>(metrics.tmHeight) + 2;
  if (OwnerDraw()) {
    MEASUREITEMSTRUCT measure{ODT_COMBOBOX, static_cast<UINT>(Id()), static_cast<UINT>(-1), 0,
                              static_cast<UINT>(height), 0};
    SendMessageW(parent_, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    height = std::max(1, static_cast<int>(measure.itemHeight));
  }
  return height;
}

RECT ComboBoxControl::ButtonRect() const {
  if (Simple()) return RECT{};
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int width = GetSystemMetrics(SM_CXVSCROLL);
  return RECT{std::max(kBorder, client.right - kBorder - width), kBorder, client.right - kBorder,
              kBorder + field_item_height_ + 2};
}

RECT ComboBoxControl::FieldRect() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int right = Simple() ? client.right - kBorder : ButtonRect().left;
  return RECT{kBorder + 1, kBorder + 1, std::max(kBorder + 1, right - 1), kBorder + 1 + field_item_height_};
}

LRESULT ComboBoxControl::Create(const CREATESTRUCTW& create) {
  InheritUiCues(hwnd_, cues_);
  // WS_VSCROLL and WS_HSCROLL of a combo box are its list's: the field shows no scroll bars.
  if (create.style & (WS_VSCROLL | WS_HSCROLL)) {
    SetWindowLongPtrW(hwnd_, GWL_STYLE, create.style & ~static_cast<LONG>(WS_VSCROLL | WS_HSCROLL));
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  field_item_height_ = MeasureField();
  dropped_height_ = std::max(0, create.cy - FieldHeight());
  DWORD list_style = WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_COMBOBOX | LBS_NOINTEGRALHEIGHT;
  if (style_ & CBS_OWNERDRAWFIXED) list_style |= LBS_OWNERDRAWFIXED;
  if (style_ & CBS_OWNERDRAWVARIABLE) list_style |= LBS_OWNERDRAWVARIABLE;
  if (style_ & CBS_HASSTRINGS) list_style |= LBS_HASSTRINGS;
  if (style_ & CBS_SORT) list_style |= LBS_SORT;
  if (style_ & CBS_DISABLENOSCROLL) list_style |= LBS_DISABLENOSCROLL;
  if (Simple()) {
    list_ = CreateWindowExW(0, WC_COMBOLBOXW, nullptr, list_style | WS_CHILD | WS_VISIBLE, 0, FieldHeight(), create.cx,
                            dropped_height_, hwnd_, nullptr, create.hInstance, nullptr);
  } else {
    // A pop-up owned by the combo box: its owner-item messages and notifications come here.
    // It never takes the activation, so the combo box keeps the focus while it is dropped.
    list_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, WC_COMBOLBOXW, nullptr, list_style | WS_POPUP, 0, 0,
                            create.cx, std::max(1, dropped_height_), hwnd_, nullptr, create.hInstance, nullptr);
    SetWindowPos(hwnd_, nullptr, 0, 0, create.cx, FieldHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!list_) return -1;
  if (!DropList()) {
    DWORD edit_style = WS_CHILD | WS_VISIBLE;
    if (style_ & CBS_AUTOHSCROLL) edit_style |= ES_AUTOHSCROLL;
    if (style_ & CBS_UPPERCASE) edit_style |= ES_UPPERCASE;
    if (style_ & CBS_LOWERCASE) edit_style |= ES_LOWERCASE;
    edit_ = CreateWindowExW(0, WC_EDITW, nullptr, edit_style, 0, 0, 1, 1, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(kComboEditId)), create.hInstance, nullptr);
    if (!edit_) return -1;
  }
  Layout();
  return 0;
}

void ComboBoxControl::Layout() {
  if (edit_) {
    const RECT field = FieldRect();
    MoveWindow(edit_, field.left, field.top, field.right - field.left, field.bottom - field.top, TRUE);
  }
  if (Simple() && list_) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    MoveWindow(list_, 0, FieldHeight(), client.right, std::max(0, static_cast<int>(client.bottom) - FieldHeight()), TRUE);
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// ---- Painting ----

void ComboBoxControl::PaintFieldItem(HDC dc, const RECT& item) const {
  const int selection = Selection();
  const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  const bool highlight = focused_ && !dropped_ && enabled;
  if (OwnerDraw()) {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_COMBOBOX;
    draw.CtlID = static_cast<UINT>(Id());
    draw.itemID = static_cast<UINT>(selection);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    if (cues_.HideFocus()) draw.itemState |= ODS_NOFOCUSRECT;
    draw.hwndItem = hwnd_;
    draw.hDC = dc;
    draw.rcItem = item;
    draw.itemData = selection >= 0 ? static_cast<ULONG_PTR>(ToList(LB_GETITEMDATA, static_cast<WPARAM>(selection))) : 0;
    // The parent draws in the control's font, as the dropped list's items are drawn.
    ScopedSelect select(dc, ControlFontOrDefault(font_));
    SendMessageW(parent_, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    return;
  }
  if (highlight) FillSysColor(dc, item, COLOR_HIGHLIGHT);
  const COLORREF text_color = SetTextColor(dc, GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT text_rect = item;
  text_rect.left += 2;
  {
    ScopedSelect select(dc, ControlFontOrDefault(font_));
    DrawControlText(dc, ItemText(selection), text_rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS,
                    !enabled);
  }
  SetTextColor(dc, text_color);
  if (highlight && !cues_.HideFocus()) DrawFocusRect(dc, &item);
}

void ComboBoxControl::Paint(HDC dc) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const HBRUSH background = ControlColorBrush(hwnd_, dc, WM_CTLCOLOREDIT);
  RECT field{0, 0, client.right, FieldHeight()};
  if (IsWindowEnabled(hwnd_)) {
    FillRect(dc, &field, background);
  } else {
    FillSysColor(dc, field, COLOR_BTNFACE);
  }
  DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT);
  if (!Simple()) {
    RECT button = ButtonRect();
    UINT state = DFCS_SCROLLCOMBOBOX;
    if (pressed_) state |= DFCS_PUSHED | DFCS_FLAT;
    if (!IsWindowEnabled(hwnd_)) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &button, DFC_SCROLL, state);
  }
  if (DropList()) PaintFieldItem(dc, FieldRect());
}

// ---- Dropping down and closing ----

void ComboBoxControl::Drop() {
  if (dropped_ || Simple()) return;
  NotifyParent(hwnd_, CBN_DROPDOWN);
  if (!IsWindow(hwnd_)) return;
  RECT window{};
  GetWindowRect(hwnd_, &window);
  // As tall as the combo box was made, and tall enough for the least number of items asked
  // for; never taller than the items.
  const int count = static_cast<int>(ToList(LB_GETCOUNT));
  int items_height = 0, least_height = 0;
  for (int i = 0; i < count && (items_height < dropped_height_ || i < min_visible_); ++i) {
    items_height += static_cast<int>(ToList(LB_GETITEMHEIGHT, static_cast<WPARAM>(i)));
    if (i < min_visible_) least_height = items_height;
  }
  const int item_height = static_cast<int>(ToList(LB_GETITEMHEIGHT, 0));
  const int edges = 2 * GetSystemMetrics(SM_CYBORDER);
  const int wanted = std::max(least_height, std::min(items_height, std::max(dropped_height_, item_height)));
  int height = std::max(wanted, item_height) + edges;
  const int width = std::max(static_cast<int>(window.right - window.left), dropped_width_);
  // Below the field, or above it when only there is room; with room on neither side, on the
  // side with more, cut to it.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
  const int below = monitor.rcWork.bottom - window.bottom, above = window.top - monitor.rcWork.top;
  const bool up = height > below && (height <= above || above > below);
  height = std::max(std::min(height, up ? above : below), item_height + edges);
  const int top = up ? window.top - height : window.bottom;
  selection_at_drop_ = Selection();
  dropped_ = true;
  ToList(LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, selection_at_drop_)));
  SetWindowPos(list_, HWND_TOPMOST, window.left, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetCapture(hwnd_);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// Choosing keeps the list's selection and reports it; cancelling puts back the one before.
// With no item selected the edit child keeps what was typed.
void ComboBoxControl::CloseUp(bool choose) {
  if (!dropped_) return;
  dropped_ = false;
  tracking_ = false;
  pressed_ = false;
  ShowWindow(list_, SW_HIDE);
  if (GetCapture() == hwnd_) ReleaseCapture();
  const int selection = Selection();
  if (choose) {
    if (selection >= 0) ShowSelectionText();
    NotifyParent(hwnd_, CBN_SELENDOK);
    if (IsWindow(hwnd_) && selection != selection_at_drop_) NotifyParent(hwnd_, CBN_SELCHANGE);
  } else {
    ToList(LB_SETCURSEL, static_cast<WPARAM>(selection_at_drop_));
    NotifyParent(hwnd_, CBN_SELENDCANCEL);
  }
  if (!IsWindow(hwnd_)) return;
  NotifyParent(hwnd_, CBN_CLOSEUP);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// The edit child shows the selected item's text, all of it selected.
void ComboBoxControl::ShowSelectionText() {
  if (edit_) {
    SetEditText(ItemText(Selection()).c_str());
    SendMessageW(edit_, EM_SETSEL, 0, -1);
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// A text the combo box or its owner puts into the edit child leaves the selection as it is.
LRESULT ComboBoxControl::SetEditText(const wchar_t* text) {
  setting_edit_text_ = true;
  const LRESULT set = SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  setting_edit_text_ = false;
  return set;
}

// Typed text selects the item it names in full (case aside); any other text leaves no item
// selected, so that the selection never stands for a text the field no longer shows.
void ComboBoxControl::FollowTypedText() {
  const int length = GetWindowTextLengthW(edit_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit_, text.data(), length + 1)));
  const LRESULT found =
      text.empty() ? LB_ERR : ToList(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  if (found != Selection()) ToList(LB_SETCURSEL, static_cast<WPARAM>(found));
}

void ComboBoxControl::SelectAndNotify(int index) {
  if (index == Selection()) return;
  ToList(LB_SETCURSEL, static_cast<WPARAM>(index));
  if (dropped_) return;  // reported when the list closes
  ShowSelectionText();
  NotifyParent(hwnd_, CBN_SELCHANGE);
}

// Up, Down, Page Up, Page Down, Home and End move the selection; true when the key was one.
bool ComboBoxControl::MoveSelection(UINT vk) {
  const int count = static_cast<int>(ToList(LB_GETCOUNT));
  if (count <= 0) return vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_HOME || vk == VK_END;
  const int current = Selection();
  const int page = std::max(1, dropped_height_ / std::max(1, static_cast<int>(ToList(LB_GETITEMHEIGHT, 0))));
  int next = current;
  switch (vk) {
    case VK_UP: next = current < 0 ? 0 : current - 1; break;
    case VK_DOWN: next = current + 1; break;
    case VK_PRIOR: next = current - page; break;
    case VK_NEXT: next = current < 0 ? page - 1 : current + page; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    default: return false;
  }
  SelectAndNotify(std::clamp(next, 0, count - 1));
  return true;
}

// F4 and Alt+Up/Down open or close the list; Enter chooses and Escape cancels while it is
// open. True when the key was taken.
bool ComboBoxControl::HandleDropKey(UINT message, UINT vk) {
  const bool alt_arrow = message == WM_SYSKEYDOWN && (vk == VK_UP || vk == VK_DOWN);
  if (vk == VK_F4 || alt_arrow) {
    if (dropped_) {
      CloseUp(true);
    } else {
      Drop();
    }
    return true;
  }
  if (!dropped_) return false;
  if (vk == VK_RETURN) {
    CloseUp(true);
    return true;
  }
  if (vk == VK_ESCAPE) {
    CloseUp(false);
    return true;
  }
  return false;
}

// ---- Mouse ----

int ComboBoxControl::ListItemAt(POINT client) const {
  POINT point = client;
  ClientToScreen(hwnd_, &point);
  ScreenToClient(list_, &point);
  RECT list_client{};
  GetClientRect(list_, &list_client);
  if (!PtInRect(&list_client, point)) return -1;
  const LRESULT hit = ToList(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
  return HIWORD(hit) ? -1 : static_cast<int>(LOWORD(hit));
}

void ComboBoxControl::MouseDown(POINT client) {
  RECT window{};
  GetClientRect(hwnd_, &window);
  const bool on_field = PtInRect(&window, client) != FALSE;
  if (dropped_) {
    RECT list{};
    GetWindowRect(list_, &list);
    POINT screen = client;
    ClientToScreen(hwnd_, &screen);
    if (!PtInRect(&list, screen)) {
      CloseUp(false);  // a press outside, or on the field again
    } else if (ListItemAt(client) < 0) {
      HandOnPress(screen);
    }
    return;
  }
  if (!on_field) return;
  if (GetFocus() != (edit_ ? edit_ : hwnd_)) SetFocus(hwnd_);
  const RECT button = ButtonRect();
  if (DropList() || PtInRect(&button, client)) {
    pressed_ = true;
    tracking_ = true;
    Drop();
  }
}

// A press on the open list outside its items (its scroll bar, or a window laid over the list
// such as a drawn bar) goes to what is there, which may take the capture while the button is
// held; the list stays open, and takes the capture back when the list's own bar is done.
void ComboBoxControl::HandOnPress(POINT screen) {
  const HWND under = WindowFromPoint(screen);
  if (!under || under == hwnd_) return;
  handing_on_ = true;
  if (under == list_) {
    const LRESULT hit = SendMessageW(list_, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTVSCROLL || hit == HTHSCROLL) {
      SendMessageW(list_, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
    }
  } else {
    POINT client = screen;
    ScreenToClient(under, &client);
    SendMessageW(under, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    if (GetCapture() == under) handed_to_ = under;
  }
  handing_on_ = false;
  if (IsWindow(hwnd_) && dropped_ && !GetCapture()) SetCapture(hwnd_);
}

// Mouse input that was on its way here before a window over the list took the capture goes
// on to that window while it holds it; true when it went.
bool ComboBoxControl::ForwardToHanded(UINT message, POINT client) {
  if (!handed_to_) return false;
  const HWND to = handed_to_;
  if (message == WM_LBUTTONUP || GetCapture() != to) handed_to_ = nullptr;
  if (!IsWindow(to) || GetCapture() != to) return false;
  MapWindowPoints(hwnd_, to, &client, 1);
  SendMessageW(to, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(client.x, client.y));
  return true;
}

void ComboBoxControl::MouseMove(POINT client) {
  if (ForwardToHanded(WM_MOUSEMOVE, client)) return;
  if (!dropped_) return;
  const int item = ListItemAt(client);
  if (item >= 0 && item != Selection()) ToList(LB_SETCURSEL, static_cast<WPARAM>(item));
}

// Releasing over an item chooses it; releasing elsewhere after the press that dropped the
// list leaves it open for a second click.
void ComboBoxControl::MouseUp(POINT client) {
  if (ForwardToHanded(WM_LBUTTONUP, client)) return;
  const bool was_tracking = tracking_;
  tracking_ = false;
  if (pressed_) {
    pressed_ = false;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  if (!dropped_) return;
  const int item = ListItemAt(client);
  if (item >= 0) {
    ToList(LB_SETCURSEL, static_cast<WPARAM>(item));
    CloseUp(true);
  } else if (!was_tracking) {
    CloseUp(false);
  }
}

// ---- Messages of the children ----

// The list's owner-item messages go to the parent as the combo box's.
LRESULT ComboBoxControl::ForwardOwnerItem(UINT message, LPARAM lParam) const {
  const UINT id = static_cast<UINT>(Id());
  switch (message) {
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measure->CtlType = ODT_COMBOBOX;
      measure->CtlID = id;
      break;
    }
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      draw->CtlType = ODT_COMBOBOX;
      draw->CtlID = id;
      draw->hwndItem = hwnd_;
      break;
    }
    case WM_COMPAREITEM: {
      auto* compare = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      compare->CtlType = ODT_COMBOBOX;
      compare->CtlID = id;
      compare->hwndItem = hwnd_;
      break;
    }
    case WM_DELETEITEM: {
      auto* deleted = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
      deleted->CtlType = ODT_COMBOBOX;
      deleted->CtlID = id;
      deleted->hwndItem = hwnd_;
      break;
    }
    default: break;
  }
  return SendMessageW(parent_, message, id, lParam);
}

LRESULT ComboBoxControl::ListCommand(WPARAM wParam, LPARAM lParam) {
  const auto from = reinterpret_cast<HWND>(lParam);
  const WORD code = HIWORD(wParam);
  if (from == edit_) {
    if (code == EN_CHANGE && !setting_edit_text_) FollowTypedText();
    if (code == EN_CHANGE) NotifyParent(hwnd_, CBN_EDITCHANGE);
    if (code == EN_UPDATE) NotifyParent(hwnd_, CBN_EDITUPDATE);
    return 0;
  }
  if (from != list_ || !Simple()) return 0;
  // The simple style's list is used directly: its changes are the combo box's.
  if (code == LBN_SELCHANGE) {
    ShowSelectionText();
    NotifyParent(hwnd_, CBN_SELCHANGE);
  } else if (code == LBN_DBLCLK) {
    NotifyParent(hwnd_, CBN_DBLCLK);
  }
  return 0;
}

// The text is the edit child's, or the selected item's for a drop-down list.
LRESULT ComboBoxControl::GetText(WPARAM wParam, LPARAM lParam) const {
  if (edit_) return SendMessageW(edit_, WM_GETTEXT, wParam, lParam);
  auto* buffer = reinterpret_cast<wchar_t*>(lParam);
  if (!buffer || wParam == 0) return 0;
  const std::wstring text = ItemText(Selection());
  const size_t copied = std::min(text.size(), static_cast<size_t>(wParam) - 1);
  std::copy_n(text.data(), copied, buffer);
  buffer[copied] = L'\0';
  return static_cast<LRESULT>(copied);
}

// A drop-down list selects the item of exactly that text (CB_ERR when none has it).
LRESULT ComboBoxControl::SetText(LPARAM lParam) {
  if (edit_) return SetEditText(reinterpret_cast<const wchar_t*>(lParam));
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  const LRESULT found = ToList(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text ? text : L""));
  if (found == LB_ERR) return CB_ERR;
  ToList(LB_SETCURSEL, static_cast<WPARAM>(found));
  InvalidateRect(hwnd_, nullptr, FALSE);
  return TRUE;
}

LRESULT ComboBoxControl::ComboMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  for (const ListMessage& pair : kListMessages) {
    if (pair.combo == message) return ToList(pair.list, wParam, lParam);
  }
  switch (message) {
    case CB_SETCURSEL: {
      const LRESULT result = ToList(LB_SETCURSEL, wParam);
      ShowSelectionText();
      return static_cast<int>(wParam) == -1 ? CB_ERR : result;
    }
    case CB_SELECTSTRING: {
      const LRESULT found = ToList(LB_FINDSTRING, wParam, lParam);
      if (found == LB_ERR) return CB_ERR;
      ToList(LB_SETCURSEL, static_cast<WPARAM>(found));
      ShowSelectionText();
      return found;
    }
    case CB_DELETESTRING: {
      const LRESULT left = ToList(LB_DELETESTRING, wParam);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return left;
    }
    case CB_RESETCONTENT:
      ToList(LB_RESETCONTENT);
      if (edit_) SetEditText(L"");
      InvalidateRect(hwnd_, nullptr, FALSE);
      return CB_OKAY;
    case CB_SHOWDROPDOWN:
      if (wParam) {
        Drop();
      } else {
        CloseUp(false);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE: return dropped_ ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return CB_ERR;
      GetWindowRect(hwnd_, rect);
      rect->bottom = rect->top + FieldHeight() + dropped_height_;
      return CB_OKAY;
    }
    case CB_SETITEMHEIGHT:
      if (static_cast<int>(wParam) == -1) {
        if (LOWORD(lParam) == 0) return CB_ERR;
        field_item_height_ = LOWORD(lParam);
        RECT window{};
        GetWindowRect(hwnd_, &window);
        if (!Simple()) {
          SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left, FieldHeight(),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Layout();
        return CB_OKAY;
      }
      return ToList(LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
      return static_cast<int>(wParam) == -1 ? field_item_height_ : ToList(LB_GETITEMHEIGHT, wParam);
    case CB_GETDROPPEDWIDTH: {
      RECT window{};
      GetWindowRect(hwnd_, &window);
      return std::max(dropped_width_, static_cast<int>(window.right - window.left));
    }
    case CB_SETDROPPEDWIDTH:
      dropped_width_ = static_cast<int>(wParam);
      return dropped_width_;
    case CB_SETMINVISIBLE:
      if (Simple() || static_cast<int>(wParam) < 1) return FALSE;
      min_visible_ = static_cast<int>(wParam);
      return TRUE;
    case CB_GETMINVISIBLE: return min_visible_;
    case CB_LIMITTEXT:
      if (!edit_) return CB_ERR;
      SendMessageW(edit_, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!edit_) return CB_ERR;
      return SendMessageW(edit_, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!edit_) return CB_ERR;
      SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
      return TRUE;
    case CB_SETEXTENDEDUI:
    case CB_GETEXTENDEDUI: return 0;
    case CB_GETCOMBOBOXINFO: {
      auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
      if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
      info->rcItem = FieldRect();
      info->rcButton = ButtonRect();
      info->stateButton = pressed_ ? 0x8 /* STATE_SYSTEM_PRESSED */ : 0;
      info->hwndCombo = hwnd_;
      info->hwndItem = edit_ ? edit_ : hwnd_;
      info->hwndList = list_;
      return TRUE;
    }
    default:
      *handled = false;
      return 0;
  }
}

LRESULT ComboBoxControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  hwnd_ = hwnd;
  LRESULT cues_result = 0;
  if (HandleUiCuesMessage(hwnd_, cues_, message, wParam, lParam, &cues_result)) return cues_result;
  bool handled = false;
  const LRESULT combo_result = ComboMessage(message, wParam, lParam, &handled);
  if (handled) return combo_result;
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      parent_ = create->hwndParent;
      style_ = static_cast<DWORD>(create->style);
      return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
    case WM_CREATE: return Create(*reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
      if (list_ && !Simple()) DestroyWindow(list_);
      list_ = nullptr;
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (edit_) SendMessageW(edit_, WM_SETFONT, wParam, 0);
      if (list_) SendMessageW(list_, WM_SETFONT, wParam, 0);
      if (!OwnerDraw()) field_item_height_ = MeasureField();
      Layout();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_SIZE: Layout(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintClient(hwnd_, [this](HDC dc) { Paint(dc); }); return 0;
    case WM_ENABLE:
      if (edit_) EnableWindow(edit_, static_cast<BOOL>(wParam));
      if (!wParam) CloseUp(false);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (dropped_ && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_SETFOCUS:
      if (edit_) {
        SetFocus(edit_);
        SendMessageW(edit_, EM_SETSEL, 0, -1);
      }
      if (!focused_) {
        focused_ = true;
        InvalidateRect(hwnd_, nullptr, FALSE);
        NotifyParent(hwnd_, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS: {
      const auto to = reinterpret_cast<HWND>(wParam);
      if (to && (to == edit_ || to == hwnd_)) return 0;
      CloseUp(true);
      focused_ = false;
      InvalidateRect(hwnd_, nullptr, FALSE);
      NotifyParent(hwnd_, CBN_KILLFOCUS);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (HandleDropKey(message, static_cast<UINT>(wParam))) return 0;
      if (message == WM_KEYDOWN && MoveSelection(static_cast<UINT>(wParam))) return 0;
      return DefWindowProcW(hwnd_, message, wParam, lParam);
    case WM_CHAR:
      if (DropList() && wParam >= L' ') {
        const wchar_t prefix[2] = {static_cast<wchar_t>(wParam), 0};
        const LRESULT found = ToList(LB_FINDSTRING, static_cast<WPARAM>(Selection()), reinterpret_cast<LPARAM>(prefix));
        if (found != LB_ERR) SelectAndNotify(static_cast<int>(found));
      }
      return 0;
    case WM_WINDOWPOSCHANGING: {
      // The height given to a drop-down combo box is its list's when dropped: the window keeps
      // the field's height.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!Simple() && !(pos->flags & SWP_NOSIZE) && pos->cy != FieldHeight()) {
        dropped_height_ = std::max(0, pos->cy - FieldHeight());
        pos->cy = FieldHeight();
      }
      return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: MouseDown(point); return 0;
    case WM_MOUSEMOVE: MouseMove(point); return 0;
    case WM_LBUTTONUP: MouseUp(point); return 0;
    case WM_MOUSEWHEEL:
      if (dropped_) return ToList(message, wParam, lParam);
      MoveSelection(static_cast<short>(HIWORD(wParam)) > 0 ? VK_UP : VK_DOWN);
      return 0;
    case WM_CAPTURECHANGED:
      if (dropped_ && !handing_on_ && reinterpret_cast<HWND>(lParam) != hwnd_) CloseUp(false);
      return 0;
    case WM_COMMAND: return ListCommand(wParam, lParam);
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM: return ForwardOwnerItem(message, lParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC: return SendMessageW(parent_, message, wParam, reinterpret_cast<LPARAM>(hwnd_));
    case WM_GETTEXT: return GetText(wParam, lParam);
    case WM_GETTEXTLENGTH: return edit_ ? SendMessageW(edit_, message, 0, 0) : static_cast<LRESULT>(ItemText(Selection()).size());
    case WM_SETTEXT: return SetText(lParam);
    default: return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

// The edit child of a drop-down combo box hands the keys that work the list to the combo box.
LRESULT ComboEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND combo = GetParent(edit);
  const auto previous = reinterpret_cast<WNDPROC>(GetPropW(edit, L"KelvoComboEditProc"));
  if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && combo) {
    const UINT vk = static_cast<UINT>(wParam);
    const bool dropped = SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
    const bool list_key = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_F4 ||
                          (dropped && (vk == VK_RETURN || vk == VK_ESCAPE));
    if (list_key) return SendMessageW(combo, message, wParam, lParam);
  }
  if (message == WM_GETDLGCODE && combo) {
    LRESULT code = previous ? CallWindowProcW(previous, edit, message, wParam, lParam) : 0;
    return code | (SendMessageW(combo, message, wParam, lParam) & DLGC_WANTMESSAGE);
  }
  if (message == WM_NCDESTROY) RemovePropW(edit, L"KelvoComboEditProc");
  return previous ? CallWindowProcW(previous, edit, message, wParam, lParam) : DefWindowProcW(edit, message, wParam, lParam);
}

}  // namespace

LRESULT ComboBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  const LRESULT result = ControlWindowProc<ComboBoxControl, HandleControlMessage<ComboBoxControl>>(hwnd, message, wParam, lParam);
  // The edit child is made during WM_CREATE; it is subclassed once it exists.
  if (message == WM_CREATE && result == 0) {
    const HWND edit = GetDlgItem(hwnd, kComboEditId);
    if (edit && !GetPropW(edit, L"KelvoComboEditProc")) {
      SetPropW(edit, L"KelvoComboEditProc", reinterpret_cast<HANDLE>(GetWindowLongPtrW(edit, GWLP_WNDPROC)));
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc));
    }
  }
  return result;
}

bool RegisterComboBoxClasses() {
  return RegisterControlClass(WC_COMBOBOXW, CS_DBLCLKS, ComboBoxWindowProc) &&
         RegisterControlClass(WC_COMBOLBOXW, CS_DBLCLKS | CS_SAVEBITS, ListBoxWindowProc);
}

}  // namespace kp::ui
