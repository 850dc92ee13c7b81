// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/walk_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Entries = KdaWalkList<std::shared_ptr<int>>;

std::vector<int> ValuesOf(const Entries& list) {
  std::vector<int> values;
  for (auto* node = list.First(); node; node = list.Next(node)) values.push_back(*node->value);
  return values;
}

// A list whose nodes are allocated one by one and one whose nodes come from blocks of its own
// hold the same: entries stay in order through removals during walks and insertions after
// them, removed entries are released once, and a cleared list fills again.
TEST(WalkList, EntriesKeepTheirOrderAndAreReleasedOnceWhereverTheNodesLive) {
  const struct {
    const char* name;
    size_t largestBlock;  // 0: nodes one by one
  } cases[] = {{"nodes one by one", 0}, {"nodes in blocks", 64}};
  for (const auto& [name, largestBlock] : cases) {
    SCOPED_TRACE(name);
    std::vector<std::shared_ptr<int>> values;
    for (int i = 0; i < 300; ++i) values.push_back(std::make_shared<int>(i));
    {
      Entries list = largestBlock ? Entries(largestBlock) : Entries();
      for (const auto& value : values) list.Append(value);
      // Every third goes during a walk: skipped at once, released when the walk ends.
      list.BeginWalk();
      for (auto* node = list.First(); node; node = list.Next(node)) {
        if (*node->value % 3 == 0) list.Remove(node);
      }
      EXPECT_EQ(values[0].use_count(), 2);
      list.EndWalk();
      std::vector<int> kept;
      for (int i = 0; i < 300; ++i) {
        if (i % 3 != 0) kept.push_back(i);
        EXPECT_EQ(values[i].use_count(), i % 3 == 0 ? 1 : 2) << i;
      }
      EXPECT_EQ(ValuesOf(list), kept);
      // Entries put in front after the removals come first, the last put first.
      for (int i = 0; i < 300; i += 3) list.InsertBefore(list.First(), values[i]);
      for (int i = 297; i >= 0; i -= 3) kept.insert(kept.begin() + (297 - i) / 3, i);
      EXPECT_EQ(ValuesOf(list), kept);
      list.Clear();
      EXPECT_TRUE(list.Empty());
      for (const auto& value : values) EXPECT_EQ(value.use_count(), 1);
      for (int i = 0; i < 100; ++i) list.Append(values[i]);
      EXPECT_EQ(ValuesOf(list).size(), 100u);
    }
    for (const auto& value : values) EXPECT_EQ(value.use_count(), 1);
  }
}

}  // namespace
