// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as "keywords.xml" to the keyword file reader; a set that loads has
// one place at most per keyword, and every place's keyword is in the set. Such a set is
// written back and read again: the second reading gives the same tree, and writing that
// gives the same bytes.

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_folder.h"
#include "kba/keywords_file.h"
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

// Both trees hold the same places at the same depths with the same names, descriptions and kinds.
void CheckSameTree(KeywordSet& first, KeywordSet& second) {
  KeywordSet::Walker one(first, KdaKeywordWalk::kEvery);
  KeywordSet::Walker other(second, KdaKeywordWalk::kEvery);
  for (;;) {
    const auto* a = one.Next();
    const auto* b = other.Next();
    FuzzCheck((a == nullptr) == (b == nullptr));
    if (!a) return;
    const auto& x = *a->value.keyword->value;
    const auto& y = *b->value.keyword->value;
    FuzzCheck(one.Depth() == other.Depth() && x.name == y.name && x.description == y.description &&
              x.IsCategory() == y.IsCategory());
  }
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  FuzzCheck(file != nullptr);
  char block[16384];
  for (size_t read; (read = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, read);
  std::fclose(file);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = FuzzFolder("keyword_hierarchy");
  FILE* file = std::fopen((folder + "/keywords.xml").c_str(), "wb");
  FuzzCheck(file != nullptr);
  FuzzCheck(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);
  KeywordSet set;
  if (!KdaLoadKeywordHierarchy(set, kp::Utf8ToWide(folder).c_str())) return 0;
  CheckPlaces(set, set.TopList(), nullptr);
  FuzzCheck(KdaSaveKeywordHierarchy(set, kp::Utf8ToWide(folder).c_str()));
  const std::string written = ReadAll(folder + "/keywords.xml");
  KeywordSet again;
  FuzzCheck(KdaLoadKeywordHierarchy(again, kp::Utf8ToWide(folder).c_str()) == 1);
  CheckSameTree(set, again);
  FuzzCheck(KdaSaveKeywordHierarchy(again, kp::Utf8ToWide(folder).c_str()));
  FuzzCheck(ReadAll(folder + "/keywords.xml") == written);
  return 0;
}
