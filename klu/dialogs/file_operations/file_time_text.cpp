// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/file_time_text.h"

#include <cwchar>

// Converts the time to the local zone and formats it into 63 characters at most; a failed
// conversion or a result that does not fit gives an empty string.
std::wstring LocalTimeText(const wchar_t* format, time_t when) {
  struct tm local {};
  wchar_t text[64] = {};
  if (!localtime_r(&when, &local) || std::wcsftime(text, 64, format, &local) == 0) return {};
  return text;
}
