// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/values/value_text.h"

#include <locale.h>

#include <cwchar>
#include <string>

namespace {

constexpr int kReadLength = 18;
constexpr wchar_t kDefaultFormat[] = L"%10.4f";

// Puts the C locale in force on the calling thread while it lives, so that the conversion
// reads a full stop as the decimal point; other threads keep their locale.
class CLocaleScope {
 public:
  CLocaleScope() : previous_(Locale() ? uselocale(Locale()) : nullptr) {}
  ~CLocaleScope() {
    if (previous_) uselocale(previous_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  static locale_t Locale() {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return c_locale;
  }
  locale_t previous_;
};

}  // namespace

double ParseValueText(const wchar_t* text) {
  std::wstring cut(text ? text : L"");
  if (cut.size() > kReadLength) cut.resize(kReadLength);
  if (const size_t comma = cut.find(L','); comma != std::wstring::npos) cut[comma] = L'.';
  const CLocaleScope c_locale;
  return std::wcstod(cut.c_str(), nullptr);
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
