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
// then the digits without leading zeros order the values.
std::u32string LogicalNameOrderKey(std::wstring_view name) {
  std::u32string key;
  std::u32string runLengths;
  // Room for the common names, whose runs of digits add up to a few characters each.
  key.reserve(2 * name.size() + 2);
  for (size_t at = 0; at < name.size();) {
    if (!IsDigit(name[at])) {
      key.push_back(static_cast<char32_t>(kp::ToUpperSimple(name[at++])));
      continue;
    }
    const size_t significant = RunEnd(name, at, [](wchar_t c) { return c == L'0'; });
    const size_t end = RunEnd(name, significant, IsDigit);
    key.push_back(U'0');
    key.push_back(static_cast<char32_t>(end - significant + 1));
    for (size_t digit = significant; digit < end; ++digit) key.push_back(static_cast<char32_t>(name[digit]));
    runLengths.push_back(static_cast<char32_t>(end - at));
    at = end;
  }
  key.push_back(U'\0');
  key += runLengths;
  return key;
}
