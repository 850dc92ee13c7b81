// SPDX-License-Identifier: GPL-3.0-or-later
// The file-name pattern and typed texts of the search dialogs.
#pragma once

#include <string>

inline constexpr wchar_t kSearchAllFiles[] = L"*.*";

// "*.*" and an empty pattern let every name through: no wildcard condition.
inline bool IsAnySearchName(const std::wstring& pattern) { return pattern.empty() || pattern == kSearchAllFiles; }

inline std::wstring TrimmedSearchText(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}
