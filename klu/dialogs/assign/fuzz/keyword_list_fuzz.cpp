// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword page's handling of a photo's keyword value over arbitrary input: the value as
// UTF-16 units (zeros anywhere, no final zero, empty texts), then the keywords to remove and to
// add. It never faults, a value rebuilt from its keywords reads back the same, and the
// assignment ends with the keywords to add, in order, each of them there.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "klu/dialogs/assign/keyword_list.h"

namespace {

// The parts of the input between 0xFF bytes.
std::vector<std::string> Parts(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  return parts;
}

std::vector<std::wstring> Keywords(const std::string& bytes) {
  std::vector<wchar_t> units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  return SplitKeywordList(units.data(), units.size());
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool removeAll = (data[0] & 1) != 0;
  std::vector<std::string> parts = Parts(data + 1, size - 1);
  parts.resize(std::max<size_t>(parts.size(), 3));
  const std::vector<std::wstring> photo = Keywords(parts[0]), remove = Keywords(parts[1]), add = Keywords(parts[2]);
  for (const std::wstring& keyword : photo) Check(!keyword.empty() && keyword.find(L'\0') == std::wstring::npos);

  const std::vector<wchar_t> value = JoinKeywordList(photo);
  Check(value.empty() == photo.empty());
  if (!value.empty()) Check(value.back() == L'\0' && value[value.size() - 2] == L'\0');
  Check(SplitKeywordList(value.data(), value.size()) == photo);

  const std::vector<std::wstring> result = AssignKeywords(photo, removeAll, remove, add);
  Check(result.size() >= add.size() && result.size() <= photo.size() + add.size());
  Check(std::equal(add.begin(), add.end(), result.end() - static_cast<std::ptrdiff_t>(add.size())));
  if (removeAll) Check(result == add);
  return 0;
}
