// SPDX-License-Identifier: GPL-3.0-or-later
// File times as the user's local date and time.
#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "kba/strings.h"
#include "platform/win/clock.h"
#include "platform/win/locale.h"

namespace {

using LocaleFormatter = int (*)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);

// The date or time text of the user's locale; nothing when it cannot be formatted.
std::optional<std::wstring> LocaleText(LocaleFormatter format, DWORD flags, const SYSTEMTIME& time) {
  const int size = format(LOCALE_USER_DEFAULT, flags, &time, nullptr, nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring text(static_cast<size_t>(size), L'\0');
  const int written = format(LOCALE_USER_DEFAULT, flags, &time, nullptr, text.data(), size);
  if (written <= 0) return std::nullopt;
  text.resize(static_cast<size_t>(written - 1));
  return text;
}

// The local calendar fields of the file time; nothing when it lies outside the calendar.
std::optional<SYSTEMTIME> LocalFields(uint64_t file_time, bool is_local) {
  const FILETIME given = kp::MakeFileTime(file_time);
  FILETIME local = given;
  if (!is_local && !FileTimeToLocalFileTime(&given, &local)) return std::nullopt;
  SYSTEMTIME fields = {};
  if (!FileTimeToSystemTime(&local, &fields) || fields.wYear == 0) return std::nullopt;
  return fields;
}

wchar_t* NewString(const std::wstring& text) {
  auto* copy = new (std::nothrow) wchar_t[text.size() + 1];
  if (copy) std::copy_n(text.c_str(), text.size() + 1, copy);
  return copy;
}

}  // namespace

wchar_t* KbaFileTimeToText(uint64_t file_time, BOOL is_local, BOOL short_form) {
  const std::optional<SYSTEMTIME> fields = LocalFields(file_time, is_local);
  if (!fields) return nullptr;
  try {
    const std::optional<std::wstring> date =
        LocaleText(GetDateFormatW, short_form ? DATE_SHORTDATE : DATE_LONGDATE, *fields);
    const std::optional<std::wstring> time = LocaleText(GetTimeFormatW, short_form ? TIME_NOSECONDS : 0, *fields);
    if (!date || !time) return nullptr;
    return NewString(*date + L' ' + *time);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
