// SPDX-License-Identifier: GPL-3.0-or-later
// The month calendar class ("SysMonthCal32") with its Windows messages and notifications. The
// control shows one month: a title line with the month and year between two arrow buttons that
// page to the previous and next month, a line of weekday names and the days in weeks starting
// on Monday, the selected day marked. A click on a day or the keys (Left and Right a day, Up
// and Down a week, Page Up and Page Down a month, Home and End the month's first and last day)
// move the selection; every change of the selection the user makes is told with MCN_SELCHANGE,
// and a day picked (clicked, or Return) then with MCN_SELECT, also when it was selected
// already; a day set by MCM_SETCURSEL is not told.
#pragma once

#include "platform/ui/messages.h"
#include "platform/win/types.h"

inline constexpr wchar_t MONTHCAL_CLASSW[] = L"SysMonthCal32";

constexpr UINT MCM_FIRST = 0x1000;
constexpr UINT MCM_GETCURSEL = MCM_FIRST + 1;      // lParam: SYSTEMTIME* (the time of day 0); TRUE
constexpr UINT MCM_SETCURSEL = MCM_FIRST + 2;      // lParam: SYSTEMTIME*; FALSE for a date it cannot show
constexpr UINT MCM_GETMINREQRECT = MCM_FIRST + 9;  // lParam: RECT* of the size one month needs

constexpr UINT MCN_FIRST = 0u - 750u;
constexpr UINT MCN_SELCHANGE = MCN_FIRST + 1;
constexpr UINT MCN_SELECT = MCN_FIRST + 4;

struct NMSELCHANGE {
  NMHDR nmhdr;
  SYSTEMTIME stSelStart;
  SYSTEMTIME stSelEnd;
};
using LPNMSELCHANGE = NMSELCHANGE*;
