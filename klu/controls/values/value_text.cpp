// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/values/value_text.h"

#include <locale.h>

#include <wchar.h>

#include <cwchar>
#include <string>

namespace {

constexpr int kReadLength = 18;
constexpr wchar_t kDefaultFormat[] = L"%10.4f";

// The C locale, made once: the conversion reads a full stop as the decimal point whatever
// locale the program or the thread has set.
locale_t CLocale() {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return c_locale;
}

}  // namespace

double ParseValueText(const wchar_t* text) {
  std::wstring cut(text ? text : L"");
  if (cut.size() > kReadLength) cut.resize(kReadLength);
  if (const size_t comma = cut.find(L','); comma != std::wstring::npos) cut[comma] = L'.';
  return CLocale() ? wcstod_l(cut.c_str(), nullptr, CLocale()) : std::wcstod(cut.c_str(), nullptr);
}

CString FormatValueText(const wchar_t* format, double value) {
  CString text;
  text.Format(format && *format ? format : kDefaultFormat, value);
  text.Trim();
  return text.GetLength() > kMaxValueTextLength ? text.Left(kMaxValueTextLength) : text;
}

CString LimitValueFormat(const wchar_t* format) {
  const CString all(format ? format : L"");
  return all.GetLength() > kMaxValueTextLength ? all.Left(kMaxValueTextLength) : all;
}
