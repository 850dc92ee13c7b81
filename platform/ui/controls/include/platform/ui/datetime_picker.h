// SPDX-License-Identifier: GPL-3.0-or-later
// The date and time picker class ("SysDateTimePick32") with its Windows styles, messages and
// notification. The control shows a date and/or time in fields laid out by a picture (the
// codes of GetDateFormatW and GetTimeFormatW; by default the locale's short date, long date
// or time picture as the style says). With DTS_UPDOWN two arrow buttons at its right edge step
// the selected field; without it a drop button there (or F4, or Alt+Down) shows a month
// calendar under the field (DTN_DROPDOWN, DTM_GETMONTHCAL answers it while shown): a click on
// a day or Return takes that day, keeping the time of day, Escape or a click elsewhere closes
// it without a change (DTN_CLOSEUP either way). Left and Right
// select a field, Up and Down (or the arrows) step it, digits type it and, for the AM/PM
// field, its first letter sets it. DTS_SHOWNONE adds a check box in front: unchecked, the
// control holds no time (GDT_NONE); Space toggles it. Every change the user makes is told
// with DTN_DATETIMECHANGE; a time set by DTM_SETSYSTEMTIME is not.
#pragma once

#include "platform/ui/messages.h"
#include "platform/win/types.h"

inline constexpr wchar_t DATETIMEPICK_CLASSW[] = L"SysDateTimePick32";

constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHOWNONE = 0x0002;
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
constexpr DWORD DTS_SHORTDATECENTURYFORMAT = 0x000C;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;
constexpr DWORD DTS_APPCANPARSE = 0x0010;
constexpr DWORD DTS_RIGHTALIGN = 0x0020;

constexpr UINT DTM_FIRST = 0x1000;
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;  // lParam: SYSTEMTIME*; answers GDT_
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;  // wParam: GDT_VALID or GDT_NONE; lParam: SYSTEMTIME*
constexpr UINT DTM_GETRANGE = DTM_FIRST + 3;       // lParam: SYSTEMTIME[2]; answers GDTR_ flags
constexpr UINT DTM_SETRANGE = DTM_FIRST + 4;       // wParam: GDTR_ flags; lParam: SYSTEMTIME[2]
constexpr UINT DTM_GETMONTHCAL = DTM_FIRST + 8;    // answers the dropped-down calendar, null while closed
constexpr UINT DTM_SETFORMATW = DTM_FIRST + 50;    // lParam: picture, null for the style's default
constexpr UINT DTM_SETFORMAT = DTM_SETFORMATW;

constexpr LRESULT GDT_ERROR = -1;
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

constexpr DWORD GDTR_MIN = 0x0001;
constexpr DWORD GDTR_MAX = 0x0002;

constexpr UINT DTN_FIRST2 = 0u - 753u;
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST2 - 6;
constexpr UINT DTN_DROPDOWN = DTN_FIRST2 - 1;
constexpr UINT DTN_CLOSEUP = DTN_FIRST2;

struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;  // GDT_VALID or GDT_NONE
  SYSTEMTIME st;
};
using LPNMDATETIMECHANGE = NMDATETIMECHANGE*;
