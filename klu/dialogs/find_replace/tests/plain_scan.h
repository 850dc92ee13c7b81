// SPDX-License-Identifier: GPL-3.0-or-later
// The reference that the matcher's test and fuzz target hold the Turbo Boyer-Moore search to:
// the positions of every occurrence, found by comparing at each position in turn.
#pragma once

#include <string_view>
#include <vector>

inline std::vector<int> PlainScan(std::wstring_view pattern, std::wstring_view text) {
  std::vector<int> found;
  for (size_t p = 0; !pattern.empty() && p + pattern.size() <= text.size(); ++p) {
    if (text.substr(p, pattern.size()) == pattern) found.push_back(static_cast<int>(p));
  }
  return found;
}
