// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as "keywords.xml" to the keyword hierarchy reader; a set that loads
// has one place at most per keyword, and every place's keyword is in the set.

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_folder.h"
#include "kba/keyword_hierarchy.h"
#include "platform/win/text.h"

namespace {

using KeywordSet = CKdaKeywordSet<int>;

void CheckPlaces(KeywordSet& set, KeywordSet::PlaceList& list, KeywordSet::PlaceNode* parent) {
  for (auto* node = list.First(); node; node = list.Next(node)) {
    const auto& keyword = *node->value.keyword->value;
    FuzzCheck(node->value.parent == parent && keyword.place == node && keyword.links == 1);
    FuzzCheck(set.FindKeyword(keyword.name.c_str()) == node->value.keyword);
    if (keyword.IsCategory()) CheckPlaces(set, *keyword.children, node);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = FuzzFolder("keyword_hierarchy");
  FILE* file = std::fopen((folder + "/keywords.xml").c_str(), "wb");
  FuzzCheck(file != nullptr);
  FuzzCheck(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);
  KeywordSet set;
  if (KdaLoadKeywordHierarchy(set, kp::Utf8ToWide(folder).c_str())) CheckPlaces(set, set.TopList(), nullptr);
  return 0;
}
