// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword sets that the keywords writer helper saves: `count` keywords named after a
// stem, in categories of 50.
#pragma once

#include <string>

#include "kba/keyword_hierarchy.h"

inline void FillKeywordsWriterSet(CKdaKeywordSet<int>& set, const std::wstring& stem, int count) {
  CKdaKeywordSet<int>::Entry* category = nullptr;
  for (int i = 0; i < count; ++i) {
    if (i % 50 == 0) {
      set.AddKeyword(nullptr, (stem + L" category " + std::to_wstring(i)).c_str(), nullptr, nullptr, true, &category,
                     nullptr);
    }
    set.AddKeyword(category, (stem + L" keyword " + std::to_wstring(i)).c_str(), L"described", nullptr, false, nullptr,
                   nullptr);
  }
}
