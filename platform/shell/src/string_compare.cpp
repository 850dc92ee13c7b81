// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/string_compare.h"

#include <cstddef>
#include <cwchar>
#include <string_view>

#include "platform/win/text.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

int CompareSizes(size_t a, size_t b) {
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

// A run of digits split into its leading zeros and the digits that carry its value.
struct DigitRun {
  std::wstring_view significant;
  size_t length = 0;
};

// Reads the run of digits at text and steps text past it.
DigitRun TakeDigitRun(const wchar_t*& text) {
  const wchar_t* start = text;
  while (*text == L'0') ++text;
  const wchar_t* significant = text;
  while (IsDigit(*text)) ++text;
  return {std::wstring_view(significant, static_cast<size_t>(text - significant)), static_cast<size_t>(text - start)};
}

// Compares the digit runs at a and b by value and steps both past their runs. Without leading
// zeros, the longer run is the larger number and runs of equal length compare digit by
// digit, so numbers of any size compare exactly. When the values are equal and no tie is
// recorded yet, the shorter run becomes the tie-break.
int CompareDigitRuns(const wchar_t*& a, const wchar_t*& b, int& tie) {
  const DigitRun x = TakeDigitRun(a);
  const DigitRun y = TakeDigitRun(b);
  if (const int order = CompareSizes(x.significant.size(), y.significant.size())) return order;
  if (const int order = x.significant.compare(y.significant)) return order < 0 ? -1 : 1;
  if (tie == 0) tie = CompareSizes(x.length, y.length);
  return 0;
}

}  // namespace

int StrCmpLogicalW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  int tie = 0;
  while (*a && *b) {
    if (IsDigit(*a) && IsDigit(*b)) {
      if (const int order = CompareDigitRuns(a, b, tie)) return order;
      continue;
    }
    if (const int order = kp::CompareNoCase(std::wstring_view(a, 1), std::wstring_view(b, 1))) return order;
    ++a;
    ++b;
  }
  if (*a == *b) return tie;
  return *a ? 1 : -1;
}
