// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int> Take(int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(Random15());
  return values;
}

// The runtime's well-known sequence for seed 1, a seed repeating its sequence, the range, and a
// state of each thread's own.
TEST(Random15, SequencesRepeatPerSeedAndThread) {
  SeedRandom15(1);
  EXPECT_EQ(Take(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
  SeedRandom15(23);
  const std::vector<int> first = Take(1000);
  SeedRandom15(23);
  EXPECT_EQ(Take(1000), first);
  for (const int value : first) ASSERT_TRUE(value >= 0 && value <= 32767);
  std::vector<int> other;
  std::thread([&other] { other = Take(1); }).join();
  EXPECT_EQ(other, std::vector<int>{41});  // a new thread starts from seed 1
}

}  // namespace
