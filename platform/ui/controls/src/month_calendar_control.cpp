// SPDX-License-Identifier: GPL-3.0-or-later
// The month calendar: one month in a title line, a weekday line and six lines of weeks; the
// selected day is drawn highlighted and today framed. Days of the neighbouring months fill the
// first and last week in grey and select into their month when clicked.
#include "platform/ui/month_calendar.h"

#include <algorithm>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/common_control_classes.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/controls/src/datetime_fields.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/locale.h"

namespace kp::ui {
namespace {

constexpr int kColumns = 7, kWeeks = 6;
constexpr int kCellWidth = 24, kCellHeight = 16;
constexpr int kTitleHeight = 20, kNamesHeight = 16, kEdge = 2;

struct CalendarState {
  CaptionBasics basics;
  SYSTEMTIME selected{};
};

SYSTEMTIME DateOnly(SYSTEMTIME time) {
  time.wHour = time.wMinute = time.wSecond = time.wMilliseconds = 0;
  return WithWeekday(time);
}

// The day `days` away from the date.
SYSTEMTIME AddDays(const SYSTEMTIME& date, int days) {
  FILETIME file{};
  if (!SystemTimeToFileTime(&date, &file)) return date;
  uint64_t value = (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
  value += static_cast<uint64_t>(static_cast<int64_t>(days) * 864000000000LL);
  file.dwLowDateTime = static_cast<DWORD>(value);
  file.dwHighDateTime = static_cast<DWORD>(value >> 32);
  SYSTEMTIME moved = date;
  if (!FileTimeToSystemTime(&file, &moved)) return date;
  return DateOnly(moved);
}

// The same day `months` away, kept within the month.
SYSTEMTIME AddMonths(const SYSTEMTIME& date, int months) {
  const int index = date.wYear * 12 + (date.wMonth - 1) + months;
  SYSTEMTIME moved = date;
  moved.wYear = static_cast<WORD>(index / 12);
  moved.wMonth = static_cast<WORD>(index % 12 + 1);
  moved.wDay = static_cast<WORD>(std::min<int>(date.wDay, DaysInMonth(moved.wYear, moved.wMonth)));
  return IsValidTime(moved) ? DateOnly(moved) : date;
}

// Monday is the first column.
int ColumnOf(const SYSTEMTIME& date) { return (WithWeekday(date).wDayOfWeek + 6) % kColumns; }

// The day in the first cell of the grid of the selected month.
SYSTEMTIME FirstCell(const SYSTEMTIME& selected) {
  SYSTEMTIME first = selected;
  first.wDay = 1;
  return AddDays(DateOnly(first), -ColumnOf(first));
}

RECT TitleRect(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return RECT{client.left + kEdge, client.top + kEdge, client.right - kEdge, client.top + kEdge + kTitleHeight};
}

RECT ArrowRect(HWND hwnd, bool next) {
  const RECT title = TitleRect(hwnd);
  const int size = kTitleHeight - 4;
  const int top = title.top + 2;
  return next ? RECT{title.right - 2 - size, top, title.right - 2, top + size}
              : RECT{title.left + 2, top, title.left + 2 + size, top + size};
}

int GridLeft(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return std::max<int>(kEdge, (client.right - kColumns * kCellWidth) / 2);
}

int GridTop() { return kEdge + kTitleHeight + kNamesHeight; }

RECT CellRect(HWND hwnd, int index) {
  const int left = GridLeft(hwnd) + (index % kColumns) * kCellWidth;
  const int top = GridTop() + (index / kColumns) * kCellHeight;
  return RECT{left, top, left + kCellWidth, top + kCellHeight};
}

// ---- Changes ----

void Notify(HWND hwnd, const CalendarState& state, UINT code) {
  NMSELCHANGE change{};
  change.stSelStart = state.selected;
  change.stSelEnd = state.selected;
  NotifyParentOf(hwnd, change.nmhdr, code);
}

// A move of the selection (keys, the month arrows) is told as a change.
void SelectByUser(HWND hwnd, CalendarState& state, const SYSTEMTIME& date) {
  if (CompareTimes(date, state.selected) == 0) return;
  state.selected = DateOnly(date);
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, state, MCN_SELCHANGE);
}

// A day picked (clicked, or Return on the selected one) is told as a selection, after the
// change it makes.
void PickByUser(HWND hwnd, CalendarState& state, const SYSTEMTIME& date) {
  SelectByUser(hwnd, state, date);
  if (IsWindow(hwnd)) Notify(hwnd, state, MCN_SELECT);
}

// A calendar that takes no activation (the drop-down of a date picker) leaves the focus where
// it is.
bool TakesFocus(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) == 0; }

void OnButtonDown(HWND hwnd, CalendarState& state, POINT point) {
  if (TakesFocus(hwnd) && GetFocus() != hwnd) SetFocus(hwnd);
  for (const bool next : {false, true}) {
    const RECT arrow = ArrowRect(hwnd, next);
    if (PtInRect(&arrow, point)) {
      SelectByUser(hwnd, state, AddMonths(state.selected, next ? 1 : -1));
      return;
    }
  }
  const SYSTEMTIME first = FirstCell(state.selected);
  for (int i = 0; i < kColumns * kWeeks; ++i) {
    const RECT cell = CellRect(hwnd, i);
    if (PtInRect(&cell, point)) {
      PickByUser(hwnd, state, AddDays(first, i));
      return;
    }
  }
}

void OnKeyDown(HWND hwnd, CalendarState& state, WPARAM key) {
  SYSTEMTIME next = state.selected;
  switch (key) {
    case VK_LEFT: next = AddDays(state.selected, -1); break;
    case VK_RIGHT: next = AddDays(state.selected, 1); break;
    case VK_UP: next = AddDays(state.selected, -kColumns); break;
    case VK_DOWN: next = AddDays(state.selected, kColumns); break;
    case VK_PRIOR: next = AddMonths(state.selected, -1); break;
    case VK_NEXT: next = AddMonths(state.selected, 1); break;
    case VK_HOME: next.wDay = 1; break;
    case VK_END: next.wDay = static_cast<WORD>(DaysInMonth(next.wYear, next.wMonth)); break;
    case VK_RETURN: PickByUser(hwnd, state, next); return;
    default: return;
  }
  SelectByUser(hwnd, state, next);
}

// ---- Painting ----

std::wstring DateText(const SYSTEMTIME& date, const wchar_t* picture) {
  wchar_t text[80] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, picture, text, 80);
  return text;
}

void DrawCentred(HDC dc, const std::wstring& text, RECT box) {
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
}

void PaintTitle(HWND hwnd, const CalendarState& state, HDC dc, bool enabled) {
  const RECT title = TitleRect(hwnd);
  FillSysColor(dc, title, COLOR_ACTIVECAPTION);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  DrawCentred(dc, DateText(state.selected, L"MMMM yyyy"), title);
  const UINT disabled = enabled ? 0 : DFCS_INACTIVE;
  RECT previous = ArrowRect(hwnd, false), next = ArrowRect(hwnd, true);
  DrawFrameControl(dc, &previous, DFC_SCROLL, DFCS_SCROLLLEFT | disabled);
  DrawFrameControl(dc, &next, DFC_SCROLL, DFCS_SCROLLRIGHT | disabled);
}

void PaintCalendar(HWND hwnd, const CalendarState& state, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  FillSysColor(dc, client, COLOR_WINDOW);
  DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  const ScopedSelect font(dc, state.basics.DrawingFont());
  SetBkMode(dc, TRANSPARENT);
  PaintTitle(hwnd, state, dc, enabled);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  // The weekday names from a week that starts on a Monday.
  const SYSTEMTIME monday = DateOnly(SYSTEMTIME{2001, 1, 0, 1, 0, 0, 0, 0});
  for (int column = 0; column < kColumns; ++column) {
    const RECT cell = CellRect(hwnd, column);
    const std::wstring name = DateText(AddDays(monday, column), L"ddd").substr(0, 2);
    DrawCentred(dc, name, RECT{cell.left, GridTop() - kNamesHeight, cell.right, GridTop()});
  }
  SYSTEMTIME today{};
  GetLocalTime(&today);
  const SYSTEMTIME first = FirstCell(state.selected);
  for (int i = 0; i < kColumns * kWeeks; ++i) {
    const SYSTEMTIME day = AddDays(first, i);
    const RECT cell = CellRect(hwnd, i);
    const bool selected = CompareTimes(day, state.selected) == 0;
    const bool inMonth = day.wMonth == state.selected.wMonth;
    if (selected) FillSysColor(dc, cell, enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    const int colour = selected && enabled ? COLOR_HIGHLIGHTTEXT : (!enabled || !inMonth) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
    SetTextColor(dc, GetSysColor(colour));
    DrawCentred(dc, std::to_wstring(day.wDay), cell);
    if (day.wYear == today.wYear && day.wMonth == today.wMonth && day.wDay == today.wDay) {
      RECT frame = cell;
      DrawFocusRect(dc, &frame);
    }
  }
}

// ---- Messages ----

LRESULT GetSelection(const CalendarState& state, LPARAM lParam) {
  auto* date = reinterpret_cast<SYSTEMTIME*>(lParam);
  if (date == nullptr) return FALSE;
  *date = state.selected;
  return TRUE;
}

LRESULT SetSelection(HWND hwnd, CalendarState& state, LPARAM lParam) {
  const auto* date = reinterpret_cast<const SYSTEMTIME*>(lParam);
  if (date == nullptr || !IsValidTime(DateOnly(*date))) return FALSE;
  state.selected = DateOnly(*date);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT MinimumRect(LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (rect == nullptr) return FALSE;
  *rect = RECT{0, 0, kColumns * kCellWidth + 2 * kEdge, GridTop() + kWeeks * kCellHeight + kEdge};
  return TRUE;
}

LRESULT HandleCalendar(HWND hwnd, CalendarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result)) {
    if (message == WM_CREATE) {
      GetLocalTime(&state.selected);
      state.selected = DateOnly(state.selected);
    }
    return result;
  }
  switch (message) {
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintCalendar(hwnd, state, dc); });
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnButtonDown(hwnd, state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, state, wParam); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SIZE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case MCM_GETCURSEL: return GetSelection(state, lParam);
    case MCM_SETCURSEL: return SetSelection(hwnd, state, lParam);
    case MCM_GETMINREQRECT: return MinimumRect(lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterMonthCalendarClass() {
  return RegisterControlClass(MONTHCAL_CLASSW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<CalendarState, &HandleCalendar>);
}

}  // namespace kp::ui
