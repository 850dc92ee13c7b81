// SPDX-License-Identifier: GPL-3.0-or-later
// Dates and times as text in a locale's default formats, with the Windows calls; ICU supplies
// the locale data. The user's (and the system's) default locale is read from LC_ALL, LC_TIME
// and LANG on every call, the first that is set and not empty; its code set and modifier are
// ignored, and "C" and "POSIX" (also without any variable) count as US English. Other LCIDs
// are mapped to ICU locales by ICU.
//
// The texts follow ICU's data with two adjustments towards the Windows defaults: the short
// date shows the full year (ICU's two-digit year is widened), and the narrow no-break space
// that newer ICU data puts before AM/PM is a plain blank, so texts do not change with the ICU
// version.
#pragma once

#include "platform/win/errors.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
// Accepted and ignored: there are no user overrides of the locale's formats here.
constexpr DWORD LOCALE_NOUSEROVERRIDE = 0x80000000;

constexpr DWORD DATE_SHORTDATE = 0x00000001;
constexpr DWORD DATE_LONGDATE = 0x00000002;
constexpr DWORD TIME_NOSECONDS = 0x00000002;

// The date of `date` (null: today, local time) in the locale's short date (the default) or
// long date (DATE_LONGDATE); the time fields are ignored. Returns the characters written
// including the terminator; with size 0 the characters needed, buffer untouched. 0 with the
// last error set: ERROR_INSUFFICIENT_BUFFER (nothing written), ERROR_INVALID_PARAMETER (a
// date out of range, an unknown LCID, a null buffer with a size, a negative size),
// ERROR_INVALID_FLAGS (both forms, another flag, or a form with a picture). A picture format
// ("dd.MM.yyyy", "dddd d MMMM", "'Day' d") uses the Windows codes d, dd, ddd, dddd, M to
// MMMM, y, yy, yyyy and g; text in single quotes ('' for a quote) and other characters stand
// as written.
extern "C" KPLATFORM_API int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format,
                                            LPWSTR buffer, int size);

// The time of `time` (null: now, local time) in the locale's time format, without seconds
// with TIME_NOSECONDS; the date fields are ignored. A picture format uses the codes h, hh, H,
// HH, m, mm, s, ss, t and tt. Results and errors as GetDateFormatW.
extern "C" KPLATFORM_API int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format,
                                            LPWSTR buffer, int size);

// What GetLocaleInfoW answers: the locale's short date, long date and time pictures, in the
// codes the format calls above take, so that formatting with the picture gives the text of
// the default form; and the locale's default ANSI code page as a decimal number, from its
// language (and for Chinese its region or script): 1250 Central European, 1251 Cyrillic, 1253
// Greek, 1254 Turkish, 1255 Hebrew, 1256 Arabic, 1257 Baltic, 1258 Vietnamese, 874 Thai, 932
// Japanese, 936 simplified and 950 traditional Chinese, 949 Korean, 1252 for every other
// language. The user's default locale for the code page is named by LC_ALL, LC_CTYPE or LANG.
using LCTYPE = DWORD;
constexpr LCTYPE LOCALE_SSHORTDATE = 0x0000001F;
constexpr LCTYPE LOCALE_SLONGDATE = 0x00000020;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x00001003;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;

// Results and errors as GetDateFormatW; another LCTYPE is ERROR_INVALID_FLAGS.
extern "C" KPLATFORM_API int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);

// The user's interface language, from LC_ALL, LC_MESSAGES or LANG (the first that is set and
// not empty) on every call; US English (0x0409) for "C", "POSIX", nothing set or a name ICU
// does not know.
extern "C" KPLATFORM_API LANGID GetUserDefaultUILanguage();

// The LCID of a locale name ("pl-PL", also "pl_PL" as desktops spell it), as ICU maps it; 0
// with the last error ERROR_INVALID_PARAMETER for a null, empty or unknown name. Flags are
// ignored.
extern "C" KPLATFORM_API LCID LocaleNameToLCID(LPCWSTR lpName, DWORD dwFlags);

constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_JAPANESE = 0x11;
constexpr WORD PRIMARYLANGID(LANGID language) { return static_cast<WORD>(language & 0x3FF); }

// Compares two texts in a locale's collation order (the user's default: LC_ALL, LC_COLLATE,
// then LANG, as for the formats). A length of -1 reads up to the terminator. NORM_IGNORECASE
// tells letters and accents apart but not case. Returns CSTR_LESS_THAN, CSTR_EQUAL or
// CSTR_GREATER_THAN; 0 with the last error ERROR_INVALID_PARAMETER (a null text, an unknown
// LCID) or ERROR_INVALID_FLAGS (another flag).
constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;
extern "C" KPLATFORM_API int CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1,
                                           LPCWSTR lpString2, int cchCount2);
