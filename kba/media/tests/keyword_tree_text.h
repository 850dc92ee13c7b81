// SPDX-License-Identifier: GPL-3.0-or-later
// A keyword set's tree as one line of text, for comparisons in tests: each place's name, "/"
// after a category, "=" and the description when there is one, the children in parentheses.
#pragma once

#include <string>
#include <vector>

#include "kba/keyword_hierarchy.h"

template <typename Payload>
std::wstring KeywordTreeText(CKdaKeywordSet<Payload>& set) {
  std::wstring text;
  std::vector<size_t> open;
  typename CKdaKeywordSet<Payload>::Walker walker(set, KdaKeywordWalk::kEvery);
  while (const auto* node = walker.Next()) {
    for (; !open.empty() && open.back() >= walker.Depth(); open.pop_back()) text += L")";
    const auto& keyword = *node->value.keyword->value;
    if (!text.empty() && text.back() != L'(') text += L" ";
    text += keyword.name + (keyword.IsCategory() ? L"/" : L"");
    if (!keyword.description.empty()) text += L"=" + keyword.description;
    if (keyword.IsCategory() && !keyword.children->Empty()) {
      text += L"(";
      open.push_back(walker.Depth());
    }
  }
  for (; !open.empty(); open.pop_back()) text += L")";
  return text;
}
