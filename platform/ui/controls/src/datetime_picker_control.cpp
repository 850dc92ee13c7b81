// SPDX-License-Identifier: GPL-3.0-or-later
// The date and time picker: the check box (DTS_SHOWNONE), the fields of its picture on one
// line, and at the right edge either two arrow buttons that step the selected field
// (DTS_UPDOWN) or a drop button that shows a month calendar under the field. Changes the user
// makes stay within the range (DTM_SETRANGE) and are told with DTN_DATETIMECHANGE.
#include "platform/ui/datetime_picker.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/common_control_classes.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/button.h"
#include "platform/ui/controls/src/datetime_fields.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/keys.h"
#include "platform/ui/monitor.h"
#include "platform/ui/month_calendar.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/locale.h"

namespace kp::ui {
namespace {

// Implements the picker as a window procedure over one PickerState. HandlePicker offers each
// message to the shared caption handling, then deals with input and painting, and passes the rest
// to OnPickerMessage for the DTM_ messages and text. Edits by keys, mouse or calendar meet in
// ChangeByUser, which clamps to the range, stores, repaints and notifies the parent; DTM_ messages
// change the state without a notice. While the calendar is open, `state.calendar` is set and
// decides where keys and clicks go. Painting and hit testing share the geometry functions, so both
// see the same boxes.
constexpr int kEdge = 2;      // the sunken frame
constexpr int kPadding = 2;   // between the frame, the check box and the text
constexpr int kCheckBox = 13;

struct PickerState {
  CaptionBasics basics;
  // Holds a full date and time even when the picture shows just part of it, and keeps its value
  // while the box is unchecked. The code that stores it refreshes the weekday.
  SYSTEMTIME time{};
  bool checked = true;
  std::optional<std::wstring> picture;  // none: the style's default
  std::vector<DateTimeField> fields;
  // Must be -1 or the index of an editable field; ReadPicture restores this whenever the fields
  // are rebuilt.
  int selected = -1;  // index into fields, -1 for none
  std::wstring typed;  // digits typed into the selected field so far
  DWORD range_flags = 0;
  // Minimum, then maximum. An entry counts only while its GDTR_ bit is set in `range_flags`.
  SYSTEMTIME range[2]{};
  HWND calendar = nullptr;  // the dropped-down month calendar, null while closed
};

bool ShowsNone(HWND hwnd) { return (WindowStyle(hwnd) & DTS_SHOWNONE) != 0; }
bool HasDropButton(HWND hwnd) { return (WindowStyle(hwnd) & DTS_UPDOWN) == 0; }

// These styles are groups of bits that overlap, so each group is compared whole. The century
// format contains the long date bit and must be tested before it. The time format contains
// DTS_UPDOWN, so a time picker gets arrow buttons and no calendar.
LCTYPE DefaultPictureOf(DWORD style) {
  if ((style & DTS_SHORTDATECENTURYFORMAT) == DTS_SHORTDATECENTURYFORMAT) return LOCALE_SSHORTDATE;
  if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return LOCALE_STIMEFORMAT;
  return (style & DTS_LONGDATEFORMAT) ? LOCALE_SLONGDATE : LOCALE_SSHORTDATE;
}

// Must run after the picture or the style changes. Half-typed digits belong to the old fields and
// are dropped, and a selection that now points past the end or at a literal is cleared. If the
// locale gives no picture, the field list is empty, and the key and mouse code finds nothing to
// select.
void ReadPicture(HWND hwnd, PickerState& state) {
  std::wstring picture;
  if (state.picture) {
    picture = *state.picture;
  } else {
    wchar_t text[128] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, DefaultPictureOf(WindowStyle(hwnd)), text, 128) > 0) picture = text;
  }
  state.fields = ParsePicture(picture);
  state.typed.clear();
  if (state.selected >= static_cast<int>(state.fields.size()) ||
      (state.selected >= 0 && !IsEditable(state.fields[static_cast<size_t>(state.selected)].kind))) {
    state.selected = -1;
  }
}

// ---- Geometry ----

RECT Inner(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  InflateRect(&client, -kEdge, -kEdge);
  return client;
}

RECT ArrowsRect(HWND hwnd) {
  RECT rect = Inner(hwnd);
  // In a control narrower than a scroll bar the buttons shrink to the inner width instead of
  // reaching over the left frame.
  rect.left = std::max(rect.left, rect.right - GetSystemMetrics(SM_CXVSCROLL));
  return rect;
}

RECT CheckRect(HWND hwnd) {
  const RECT inner = Inner(hwnd);
  // Centres the square: in a client area 24 high the inner part runs from 2 to 22, so the top is
  // (24 - 13) / 2 = 5 and the bottom 18.
  const int top = (inner.top + inner.bottom - kCheckBox) / 2;
  return RECT{inner.left + kPadding, top, inner.left + kPadding + kCheckBox, top + kCheckBox};
}

int TextLeft(HWND hwnd) {
  return ShowsNone(hwnd) ? CheckRect(hwnd).right + kPadding : Inner(hwnd).left + kPadding;
}

// Each field's box, left to right on the text line.
std::vector<RECT> FieldRects(HWND hwnd, const PickerState& state) {
  std::vector<RECT> rects;
  const RECT inner = Inner(hwnd);
  int x = TextLeft(hwnd);
  for (const DateTimeField& field : state.fields) {
    // Widths follow the current text, so a change of value, such as a longer month name, moves the
    // fields to its right. The boxes are not cut off at the arrow buttons.
    const int width = TextWidthOf(hwnd, state.basics.DrawingFont(), FieldText(field, state.time));
    rects.push_back(RECT{x, inner.top, x + width, inner.bottom});
    x += width;
  }
  return rects;
}

// ---- Changes ----

void Notify(HWND hwnd, const PickerState& state) {
  NMDATETIMECHANGE change{};
  change.dwFlags = state.checked ? GDT_VALID : GDT_NONE;
  // The time is filled in for GDT_NONE too; the receiver tells by dwFlags whether a date is set.
  change.st = WithWeekday(state.time);
  NotifyParentOf(hwnd, change.nmhdr, DTN_DATETIMECHANGE);
}

// Compares complete times, not just days: with a minimum of 10 May 12:00, 10 May 09:00 becomes
// 12:00. A bound whose flag is not set is ignored.
SYSTEMTIME ClampToRange(const PickerState& state, const SYSTEMTIME& time) {
  if ((state.range_flags & GDTR_MIN) && CompareTimes(time, state.range[0]) < 0) return state.range[0];
  if ((state.range_flags & GDTR_MAX) && CompareTimes(time, state.range[1]) > 0) return state.range[1];
  return time;
}

bool InRange(const PickerState& state, const SYSTEMTIME& time) {
  return CompareTimes(ClampToRange(state, time), time) == 0;
}

// A change the user made: a field edit also checks the box.
void ChangeByUser(HWND hwnd, PickerState& state, const SYSTEMTIME& time, bool checked) {
  const SYSTEMTIME next = ClampToRange(state, time);
  // Compares after clamping, so pushing against the end of the range sends no notice. An edit that
  // keeps the time but checks an unchecked box still counts as a change.
  if (CompareTimes(next, state.time) == 0 && checked == state.checked) return;
  state.time = WithWeekday(next);
  state.checked = checked;
  InvalidateRect(hwnd, nullptr, TRUE);
  // Comes last, when the state is complete, since the parent may query the picker from inside the
  // notice.
  Notify(hwnd, state);
}

void Select(HWND hwnd, PickerState& state, int index) {
  if (index == state.selected) return;
  state.selected = index;
  // Digits typed into the previous field must not continue in the new one.
  state.typed.clear();
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Answers the first editable field from `start` on in the direction `step` (1 or -1), or -1.
// `start` may lie just outside the list, so callers can pass the neighbour of an end field
// unchecked.
int EditableFrom(const PickerState& state, int start, int step) {
  for (int i = start; i >= 0 && i < static_cast<int>(state.fields.size()); i += step) {
    if (IsEditable(state.fields[static_cast<size_t>(i)].kind)) return i;
  }
  return -1;
}

int SelectedOrFirst(PickerState& state) {
  // Does not repaint, so a caller that may cause a new selection here has to invalidate the window
  // itself.
  if (state.selected < 0) state.selected = EditableFrom(state, 0, 1);
  return state.selected;
}

void Step(HWND hwnd, PickerState& state, int delta) {
  const int index = SelectedOrFirst(state);
  if (index < 0) return;
  state.typed.clear();
  ChangeByUser(hwnd, state, StepField(state.fields[static_cast<size_t>(index)].kind, state.time, delta), true);
  // Needed although ChangeByUser invalidates: it returns early when the time stays the same, as at
  // the last year, while SelectedOrFirst may have just selected a field.
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Digits build the field's value; once it holds as many digits as the field takes, the next
// digit starts again. A value the field cannot take is kept typed until it can (a year) or
// dropped for the new digit.
void TypeDigit(HWND hwnd, PickerState& state, wchar_t digit) {
  const int index = SelectedOrFirst(state);
  if (index < 0) return;
  const DateTimeField& field = state.fields[static_cast<size_t>(index)];
  if (static_cast<int>(state.typed.size()) >= TypedDigits(field)) state.typed.clear();
  state.typed.push_back(digit);
  // At most four digits reach std::stoi, so it cannot overflow. In a day field of a 31-day month,
  // 3 gives day 3 and a following 1 gives 31.
  std::optional<SYSTEMTIME> next = SetField(field, state.time, std::stoi(state.typed));
  // Typing 4 then 5 into a day field makes 45, which is refused, so 5 starts afresh and gives day
  // 5. A four-digit year is exempt: 2, 20 and 202 are refused but stay in `typed` until 2025 is
  // complete. A lone 0 is refused twice for a month but also stays, so 05 works.
  if (!next && field.kind != FieldKind::kYear) {
    state.typed.assign(1, digit);
    next = SetField(field, state.time, digit - L'0');
  }
  if (next) ChangeByUser(hwnd, state, *next, true);
}

void TypeAmPm(HWND hwnd, PickerState& state, wchar_t letter) {
  if (state.selected < 0 || state.fields[static_cast<size_t>(state.selected)].kind != FieldKind::kAmPm) return;
  const bool pm = letter == L'p' || letter == L'P';
  if (!pm && letter != L'a' && letter != L'A') return;
  // Flips only when the letter names the other half of the day, so pressing P twice does not go
  // back to the morning.
  if ((state.time.wHour >= 12) != pm) ChangeByUser(hwnd, state, StepField(FieldKind::kAmPm, state.time, 1), true);
}

void ToggleCheck(HWND hwnd, PickerState& state) {
  if (!ShowsNone(hwnd)) return;
  // The time is left alone, so checking the box again brings back the former date.
  state.checked = !state.checked;
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, state);
}

// ---- The drop-down calendar ----

// The calendar's day with the picker's time of day, checked and within the range.
void TakeCalendarDay(HWND hwnd, PickerState& state) {
  SYSTEMTIME day{};
  if (!SendMessageW(state.calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&day))) return;
  // `time` still carries the weekday of the old date here; ChangeByUser recomputes it before
  // storing.
  SYSTEMTIME time = state.time;
  time.wYear = day.wYear;
  time.wMonth = day.wMonth;
  time.wDay = day.wDay;
  ChangeByUser(hwnd, state, time, true);
}

// Below the field (above it when only there is room), at its left edge or with
// DTS_RIGHTALIGN at its right edge.
POINT CalendarPlace(HWND hwnd, SIZE size) {
  RECT window{};
  GetWindowRect(hwnd, &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
  // Goes up only if the calendar overruns the bottom of the work area and also fits above. With
  // the picker at 1000 to 1024, a work area of 0 to 1040 and a calendar 160 high, 1184 is past
  // 1040 and 840 is not below 0, so its top is 840. If neither side has room, it opens below.
  const bool up = window.bottom + size.cy > monitor.rcWork.bottom && window.top - size.cy >= monitor.rcWork.top;
  const int left = (WindowStyle(hwnd) & DTS_RIGHTALIGN) ? window.right - size.cx : window.left;
  return POINT{left, up ? window.top - size.cy : window.bottom};
}

// The calendar is a pop-up owned by the picker, which keeps the focus and the mouse capture
// while it is shown and hands it the clicks and keys meant for it; its notices come here.
void Drop(HWND hwnd, PickerState& state) {
  if (state.calendar) return;
  NotifyParentOf(hwnd, DTN_DROPDOWN);
  // The parent may destroy the picker while handling the notice, and `state` must not be touched
  // after that.
  if (!IsWindow(hwnd)) return;
  state.calendar = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, MONTHCAL_CLASSW, nullptr,
                                   WS_POPUP | WS_BORDER, 0, 0, 1, 1, hwnd, nullptr, nullptr, nullptr);
  if (!state.calendar) return;
  // A pop-up made over a child is owned by the child's top-level window: the picker becomes
  // its owner, so that the calendar's notices come here.
  SetWindowLongPtrW(state.calendar, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hwnd));
  // The font has to be set before the size is asked for, since the space the calendar needs
  // depends on it. Until then the window stays hidden at 1 x 1.
  SendMessageW(state.calendar, WM_SETFONT, reinterpret_cast<WPARAM>(state.basics.font), FALSE);
  SYSTEMTIME shown = state.time;
  // With the box unchecked no date is chosen, so the calendar opens on today; the picker's own
  // time is not changed.
  if (!state.checked) GetLocalTime(&shown);
  SendMessageW(state.calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&shown));
  RECT need{};
  SendMessageW(state.calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need));
  // The required rectangle covers the calendar's client area, so the frame on both sides is added
  // for the window size.
  const int border = 2 * GetSystemMetrics(SM_CXBORDER);
  const SIZE size{need.right - need.left + border, need.bottom - need.top + border};
  const POINT place = CalendarPlace(hwnd, size);
  SetWindowPos(state.calendar, HWND_TOPMOST, place.x, place.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // The capture brings presses over the calendar to the picker, where ButtonDownWhileDropped sorts
  // them.
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void CloseUp(HWND hwnd, PickerState& state) {
  if (!state.calendar) return;
  const HWND calendar = state.calendar;
  // Cleared before the calls below, because releasing the capture, destroying the window and the
  // notice can all lead back into this window procedure. A nested CloseUp then finds null and
  // returns, so the calendar is destroyed once and DTN_CLOSEUP is sent once.
  state.calendar = nullptr;
  if (GetCapture() == hwnd) ReleaseCapture();
  DestroyWindow(calendar);
  NotifyParentOf(hwnd, DTN_CLOSEUP);
  if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
}

// A press while the calendar is shown: on the calendar it goes there, anywhere else it closes
// the calendar without a change.
void ButtonDownWhileDropped(HWND hwnd, PickerState& state, POINT point) {
  POINT screen = point;
  ClientToScreen(hwnd, &screen);
  RECT calendar{};
  GetWindowRect(state.calendar, &calendar);
  // The press that closes the calendar is used up here. A click on the drop button therefore
  // closes it and does not open it again at once.
  if (!PtInRect(&calendar, screen)) {
    CloseUp(hwnd, state);
    return;
  }
  POINT inside = screen;
  ScreenToClient(state.calendar, &inside);
  // The position has gone from picker to screen to calendar coordinates. If the press picks a day,
  // MCN_SELECT returns through OnCalendarNotice, which closes the calendar during this call, so
  // `state.calendar` may be null afterwards.
  SendMessageW(state.calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
}

// Keys while the calendar is shown: Return takes its day, Escape and F4 close it, the keys
// that move its selection go to it.
void KeyWhileDropped(HWND hwnd, PickerState& state, WPARAM key) {
  switch (key) {
    case VK_RETURN:
      // The day must be read before CloseUp destroys the calendar. The parent thus hears
      // DTN_DATETIMECHANGE, if the date changed, before DTN_CLOSEUP.
      TakeCalendarDay(hwnd, state);
      CloseUp(hwnd, state);
      break;
    case VK_ESCAPE:
    case VK_F4: CloseUp(hwnd, state); break;
    default: SendMessageW(state.calendar, WM_KEYDOWN, key, 0); break;
  }
}

LRESULT OnCalendarNotice(HWND hwnd, PickerState& state, const NMHDR* header) {
  // Checks the sender as well as the code, so notices from other windows, or arriving after the
  // calendar is closed, change nothing.
  if (header && header->hwndFrom == state.calendar && header->code == MCN_SELECT) {
    TakeCalendarDay(hwnd, state);
    CloseUp(hwnd, state);
  }
  return 0;
}

void OnKeyDown(HWND hwnd, PickerState& state, WPARAM key) {
  if (state.calendar) {
    KeyWhileDropped(hwnd, state, key);
    return;
  }
  if (key == VK_F4 && HasDropButton(hwnd)) {
    Drop(hwnd, state);
    return;
  }
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
      const int step = key == VK_LEFT ? -1 : 1;
      // Without a selection, Right starts at the first field and Left at the last. In "M/d/yyyy"
      // the slashes are fields 1 and 3, so Right from the month (0) starts at 1 and lands on the
      // day (2). From the year (4) it starts at 5, finds nothing and stays; the selection does not
      // wrap.
      const int from = state.selected < 0 ? (step > 0 ? 0 : static_cast<int>(state.fields.size()) - 1)
                                          : state.selected + step;
      const int next = EditableFrom(state, from, step);
      if (next >= 0) Select(hwnd, state, next);
      break;
    }
    case VK_UP: Step(hwnd, state, 1); break;
    case VK_DOWN: Step(hwnd, state, -1); break;
    default: break;
  }
}

void OnChar(HWND hwnd, PickerState& state, wchar_t ch) {
  if (ch == L' ') {
    ToggleCheck(hwnd, state);
  } else if (ch >= L'0' && ch <= L'9') {
    TypeDigit(hwnd, state, ch);
  } else {
    TypeAmPm(hwnd, state, ch);
  }
}

void OnButtonDown(HWND hwnd, PickerState& state, POINT point) {
  if (state.calendar) {
    ButtonDownWhileDropped(hwnd, state, point);
    return;
  }
  // Comes before the rest because gaining focus selects the first field if there is none, and a
  // click on a field then replaces that choice.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  const RECT check = CheckRect(hwnd);
  if (ShowsNone(hwnd) && PtInRect(&check, point)) {
    ToggleCheck(hwnd, state);
    return;
  }
  // Tested before the fields, since a long text can run beneath the buttons, which are painted
  // over it.
  const RECT arrows = ArrowsRect(hwnd);
  if (PtInRect(&arrows, point)) {
    if (HasDropButton(hwnd)) {
      Drop(hwnd, state);
    } else {
      // The upper half steps up and the lower half down, split at the same middle as the two
      // buttons in PaintPicker.
      Step(hwnd, state, point.y < (arrows.top + arrows.bottom) / 2 ? 1 : -1);
    }
    return;
  }
  const std::vector<RECT> rects = FieldRects(hwnd, state);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (PtInRect(&rects[i], point) && IsEditable(state.fields[i].kind)) Select(hwnd, state, static_cast<int>(i));
  }
}

// ---- Painting ----

std::wstring DisplayText(const PickerState& state) {
  std::wstring text;
  for (const DateTimeField& field : state.fields) text += FieldText(field, state.time);
  return text;
}

void PaintPicker(HWND hwnd, const PickerState& state, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  FillSysColor(dc, client, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  if (ShowsNone(hwnd)) DrawCheckGlyph(dc, CheckRect(hwnd), state.checked ? BST_CHECKED : BST_UNCHECKED, false, !enabled);
  const ScopedSelect font(dc, state.basics.DrawingFont());
  SetBkMode(dc, TRANSPARENT);
  const bool greyed = !enabled || !state.checked;
  const std::vector<RECT> rects = FieldRects(hwnd, state);
  for (size_t i = 0; i < rects.size(); ++i) {
    // The highlight needs focus, an enabled window and a checked box. Without them the selection
    // is still remembered, just not shown.
    const bool selected = static_cast<int>(i) == state.selected && GetFocus() == hwnd && !greyed;
    if (selected) FillSysColor(dc, rects[i], COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : greyed ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    const std::wstring text = FieldText(state.fields[i], state.time);
    RECT box = rects[i];
    // DT_NOPREFIX keeps an "&" in the picture's literal text as a character instead of underlining
    // the next one.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // Drawn after the text so that the buttons cover whatever runs under them.
  RECT arrows = ArrowsRect(hwnd);
  const UINT disabled = enabled ? 0 : DFCS_INACTIVE;
  if (HasDropButton(hwnd)) {
    DrawFrameControl(dc, &arrows, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | disabled | (state.calendar ? DFCS_PUSHED : 0));
    return;
  }
  const int middle = (arrows.top + arrows.bottom) / 2;
  RECT up{arrows.left, arrows.top, arrows.right, middle};
  RECT down{arrows.left, middle, arrows.right, arrows.bottom};
  DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | disabled);
  DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | disabled);
}

// ---- Messages ----

LRESULT GetTime(const PickerState& state, LPARAM lParam) {
  auto* time = reinterpret_cast<SYSTEMTIME*>(lParam);
  // For GDT_ERROR and GDT_NONE the caller's buffer is left untouched.
  if (time == nullptr) return GDT_ERROR;
  if (!state.checked) return GDT_NONE;
  *time = WithWeekday(state.time);
  return GDT_VALID;
}

LRESULT SetTime(HWND hwnd, PickerState& state, WPARAM flag, LPARAM lParam) {
  const auto* time = reinterpret_cast<const SYSTEMTIME*>(lParam);
  if (flag == GDT_NONE) {
    // A picker without a check box has no way to show "no date", so the request is refused.
    if (!ShowsNone(hwnd)) return FALSE;
    state.checked = false;
  } else if (flag != GDT_VALID || time == nullptr || !IsValidTime(*time) || !InRange(state, *time)) {
    return FALSE;
  } else {
    state.time = WithWeekday(*time);
    state.checked = true;
  }
  state.typed.clear();
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT GetRange(const PickerState& state, LPARAM lParam) {
  auto* range = reinterpret_cast<SYSTEMTIME*>(lParam);
  if (range == nullptr) return 0;
  // A side without a bound is written as zeros, so the caller gets no leftover value from an
  // earlier range.
  range[0] = (state.range_flags & GDTR_MIN) ? state.range[0] : SYSTEMTIME{};
  range[1] = (state.range_flags & GDTR_MAX) ? state.range[1] : SYSTEMTIME{};
  return state.range_flags;
}

// The time moves into a new range.
LRESULT SetRange(HWND hwnd, PickerState& state, WPARAM flags, LPARAM lParam) {
  const auto* range = reinterpret_cast<const SYSTEMTIME*>(lParam);
  // All checks come before the first assignment, so a refused call leaves the old range whole.
  // With neither flag set, `range` is not read and may be null; that call removes the range.
  if ((flags & (GDTR_MIN | GDTR_MAX)) && range == nullptr) return FALSE;
  if (((flags & GDTR_MIN) && !IsValidTime(range[0])) || ((flags & GDTR_MAX) && !IsValidTime(range[1]))) return FALSE;
  if ((flags & GDTR_MIN) && (flags & GDTR_MAX) && CompareTimes(range[0], range[1]) > 0) return FALSE;
  // Replaces both flags: setting just a minimum also drops an earlier maximum.
  state.range_flags = static_cast<DWORD>(flags & (GDTR_MIN | GDTR_MAX));
  if (flags & GDTR_MIN) state.range[0] = range[0];
  if (flags & GDTR_MAX) state.range[1] = range[1];
  state.time = WithWeekday(ClampToRange(state, state.time));
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT CopyText(const PickerState& state, WPARAM size, LPARAM lParam) {
  auto* buffer = reinterpret_cast<wchar_t*>(lParam);
  if (buffer == nullptr || size == 0) return 0;
  const std::wstring text = DisplayText(state);
  // `size` includes the terminating null. "5/12/2025" needs 10; with 5 the buffer gets "5/12" and
  // the null. The answer does not count the null.
  const size_t count = std::min(text.size(), static_cast<size_t>(size) - 1);
  text.copy(buffer, count);
  buffer[count] = L'\0';
  return static_cast<LRESULT>(count);
}

LRESULT OnPickerMessage(HWND hwnd, PickerState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case DTM_GETSYSTEMTIME: return GetTime(state, lParam);
    case DTM_SETSYSTEMTIME: return SetTime(hwnd, state, wParam, lParam);
    case DTM_GETRANGE: return GetRange(state, lParam);
    case DTM_SETRANGE: return SetRange(hwnd, state, wParam, lParam);
    case DTM_GETMONTHCAL: return reinterpret_cast<LRESULT>(state.calendar);
    case WM_NOTIFY: return OnCalendarNotice(hwnd, state, reinterpret_cast<const NMHDR*>(lParam));
    case DTM_SETFORMATW: {
      const auto* picture = reinterpret_cast<const wchar_t*>(lParam);
      // Copies the string, so the caller may free its own. Null goes back to the picture of the
      // style and locale, while an empty string is kept as a picture without fields.
      state.picture = picture != nullptr ? std::optional<std::wstring>(picture) : std::nullopt;
      ReadPicture(hwnd, state);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case WM_GETTEXT: return CopyText(state, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(DisplayText(state).size());
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT HandlePicker(HWND hwnd, PickerState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Runs first because the state's font and basics are set up there; WM_CREATE then adds the
  // starting time and the fields.
  if (HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result)) {
    if (message == WM_CREATE) {
      GetLocalTime(&state.time);
      // The fields go no finer than seconds, and CompareTimes counts milliseconds, so a hidden
      // remainder would make times that look the same differ.
      state.time.wMilliseconds = 0;
      ReadPicture(hwnd, state);
    }
    return result;
  }
  switch (message) {
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintPicker(hwnd, state, dc); });
      return 0;
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick presses arrives as this
    // message. Handling it as a press keeps fast clicking on the arrows from losing every other
    // step.
    case WM_LBUTTONDBLCLK:
      OnButtonDown(hwnd, state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, state, wParam); return 0;
    case WM_SYSKEYDOWN:
      // Alt+Down opens the calendar, Alt+Up closes it.
      if (wParam == VK_DOWN && HasDropButton(hwnd)) {
        Drop(hwnd, state);
      } else if (wParam == VK_UP) {
        CloseUp(hwnd, state);
      } else {
        // Other Alt combinations must reach DefWindowProcW, or Alt+F4 and the menu keys would stop
        // working here.
        return DefWindowProcW(hwnd, message, wParam, lParam);
      }
      return 0;
    case WM_CHAR:
      // A key pressed while the calendar is open also produces its character; dropping it keeps
      // digits and spaces from editing the fields behind the calendar.
      if (!state.calendar) OnChar(hwnd, state, static_cast<wchar_t>(wParam));
      return 0;
    // While the calendar is open the picker claims all keys, so Return and Escape reach
    // KeyWhileDropped instead of pressing the dialog's default or cancel button.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (state.calendar ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      SelectedOrFirst(state);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KILLFOCUS:
      // The calendar gets its keys through the picker, so it cannot stay open once the focus is
      // gone. CloseUp does nothing if it is already closed.
      CloseUp(hwnd, state);
      state.typed.clear();
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_STYLECHANGED:
      // The style chooses the default picture, so the fields may have to be read anew.
      ReadPicture(hwnd, state);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_DESTROY:
      CloseUp(hwnd, state);
      return 0;
    case WM_ENABLE:
      if (!wParam) CloseUp(hwnd, state);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SIZE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    default: return OnPickerMessage(hwnd, state, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterDateTimePickerClass() {
  return RegisterControlClass(DATETIMEPICK_CLASSW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<PickerState, &HandlePicker>);
}

}  // namespace kp::ui
