// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "kba/media/util.h"

// Checks two trackers of nested element names, each built from an array of names that ends in a
// null pointer. The path tracker moves down only for the name one level below its position and up
// only for the name it stands on, so the calls of its test depend on one another. The counter
// tracker takes the listed names in whatever order they come and keeps one number for each array
// slot.
TEST(UtilParserTagPath, FollowsTheExpectedPathOnly) {
  const char* const names[] = {"root", "list", "item", nullptr};
  CParserTagPath path(names);
  EXPECT_EQ(path.Position(), -1);
  EXPECT_FALSE(path.IsCurrent("root"));
  EXPECT_FALSE(path.Leave("root"));
  EXPECT_FALSE(path.Enter("list"));
  EXPECT_TRUE(path.Enter("root"));
  EXPECT_TRUE(path.Enter("list"));
  EXPECT_TRUE(path.IsCurrent("list"));
  EXPECT_FALSE(path.Leave("root"));
  EXPECT_TRUE(path.Enter("item"));
  EXPECT_FALSE(path.Enter("item"));  // no level below the last
  EXPECT_EQ(path.Position(), 2);
  EXPECT_TRUE(path.Leave("item"));
  EXPECT_TRUE(path.Leave("list"));
  EXPECT_TRUE(path.Leave("root"));
  EXPECT_EQ(path.Position(), -1);
  EXPECT_FALSE(path.Enter("Root"));
  EXPECT_FALSE(path.Enter(nullptr));
  // Compares addresses: the path answers the caller's own array, not a copy of it.
  EXPECT_EQ(path.Names(), names);
}

TEST(UtilParserTagCounters, CountsOpenElementsPerName) {
  const char* const names[] = {"a", "b", "a", nullptr};
  CParserTagCounters counters(names);
  EXPECT_EQ(counters.Count(), 3u);
  EXPECT_FALSE(counters.IsInside("a"));
  EXPECT_TRUE(counters.Enter("a"));
  EXPECT_TRUE(counters.Enter("a"));
  EXPECT_FALSE(counters.Enter("c"));
  EXPECT_EQ(counters.Counters()[0], 2);
  EXPECT_EQ(counters.Counters()[2], 0);  // only the first equal name counts
  EXPECT_TRUE(counters.IsInside("a"));
  EXPECT_TRUE(counters.Leave("b"));  // equal name, counter already 0
  EXPECT_EQ(counters.Counters()[1], 0);
  EXPECT_TRUE(counters.Leave("a"));
  EXPECT_TRUE(counters.Leave("a"));
  EXPECT_FALSE(counters.IsInside("a"));
  EXPECT_FALSE(counters.Leave("c"));
  EXPECT_FALSE(counters.IsInside(nullptr));

  CParserTagCounters empty(nullptr);
  // A null array counts as a list without names.
  EXPECT_EQ(empty.Count(), 0u);
  EXPECT_FALSE(empty.Enter("a"));
}
