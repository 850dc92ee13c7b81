// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/logical_name_order.h"

#include "platform/win/text.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The end of the run of `c` (a digit test or a zero test) that starts at `at`.
template <typename Test>
size_t RunEnd(std::wstring_view name, size_t at, Test test) {
  while (at < name.size() && test(name[at])) ++at;
  return at;
}

}  // namespace

// Against a character of the other name, a run of digits weighs as any digit does: no simple
// upper-case form of another character is a digit. Against a run of digits, the counts and
// then the digits without leading zeros order the values. The digit counts of the runs are
// found again by a second pass over the name, which needs no buffer of its own.
void AppendLogicalNameOrderKey(std::wstring_view name, std::u32string* keys) {
  for (size_t at = 0; at < name.size();) {
    if (!IsDigit(name[at])) {
      keys->push_back(static_cast<char32_t>(kp::ToUpperSimple(name[at++])));
      continue;
    }
    const size_t significant = RunEnd(name, at, [](wchar_t c) { return c == L'0'; });
    const size_t end = RunEnd(name, significant, IsDigit);
    keys->push_back(U'0');
    keys->push_back(static_cast<char32_t>(end - significant + 1));
    for (size_t digit = significant; digit < end; ++digit) keys->push_back(static_cast<char32_t>(name[digit]));
    at = end;
  }
  keys->push_back(U'\0');
  for (size_t at = 0; at < name.size();) {
    if (!IsDigit(name[at])) {
      ++at;
      continue;
    }
    const size_t end = RunEnd(name, at, IsDigit);
    keys->push_back(static_cast<char32_t>(end - at));
    at = end;
  }
}
