// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the description-file reader: every entry must stay within one line
// and the longest text, and a description set from it must come out normalised (no line
// break, no doubled or outer blank, within the longest description).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "klu/wizards/description_list.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DescriptionList list;
  list.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  DescriptionList normalised;
  for (const auto& [name, description] : list.Entries()) {
    Require(name.find('\n') == std::string::npos && description.find('\n') == std::string::npos);
    Require(name.size() + description.size() < DescriptionList::kMaxText);
    normalised.Set(name, description);
  }
  for (const auto& [name, description] : normalised.Entries()) {
    Require(description.size() <= DescriptionList::kMaxText);
    Require(description.find_first_of("\t\r\n") == std::string::npos && description.find("  ") == std::string::npos);
    Require(description.empty() || (description.front() != ' ' && description.back() != ' '));
  }
  return 0;
}
