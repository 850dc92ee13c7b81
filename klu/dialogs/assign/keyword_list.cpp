// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/assign/keyword_list.h"

#include <algorithm>

namespace {

// Splits a zero-separated value into keywords, joins them back, and edits the list between; each
// removal takes one exact match, so further copies stay.
void RemoveFirst(std::vector<std::wstring>& keywords, const std::wstring& keyword) {
  const auto found = std::find(keywords.begin(), keywords.end(), keyword);
  if (found != keywords.end()) keywords.erase(found);
}

}  // namespace

std::vector<std::wstring> SplitKeywordList(const wchar_t* value, size_t length) {
  std::vector<std::wstring> keywords;
  if (value == nullptr) return keywords;
  size_t start = 0;
  // Goes one step past the last character so that the end closes a keyword too: "ab" with length 2
  // is added at i = 2, without reading value[2].
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && value[i] != L'\0') continue;
    if (i > start) keywords.emplace_back(value + start, i - start);
    start = i + 1;
  }
  return keywords;
}

std::vector<wchar_t> JoinKeywordList(const std::vector<std::wstring>& keywords) {
  std::vector<wchar_t> value;
  for (const std::wstring& keyword : keywords) {
    // An empty keyword would leave two zeros in a row, which mark the list's end.
    if (keyword.empty()) continue;
    value.insert(value.end(), keyword.begin(), keyword.end());
    value.push_back(L'\0');
  }
  if (!value.empty()) value.push_back(L'\0');
  return value;
}

std::vector<std::wstring> AssignKeywords(std::vector<std::wstring> photo, bool removeAll,
                                         const std::vector<std::wstring>& remove,
                                         const std::vector<std::wstring>& add) {
  if (removeAll) photo.clear();
  for (const std::wstring& keyword : remove) RemoveFirst(photo, keyword);
  // With sea in both lists, a photo's sea, dune, sea loses both copies and becomes dune, sea.
  for (const std::wstring& keyword : add) RemoveFirst(photo, keyword);
  photo.insert(photo.end(), add.begin(), add.end());
  return photo;
}
