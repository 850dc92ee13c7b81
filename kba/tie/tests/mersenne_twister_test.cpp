// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/mersenne_twister.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The published reference outputs of MT19937 seeded with 4357 by the multiply-by-69069
// routine, and words past the first two regenerations (checked against CPython's generator
// given the same 624 seed words).
TEST(MersenneTwister, RepeatsThePublishedSequenceForItsSeed) {
  CMersenneTwister generator;
  const uint32_t first[] = {3510405877u, 4290933890u, 2191955339u, 564929546u, 152112058u};
  for (uint32_t expected : first) EXPECT_EQ(generator.GetNext(), expected);
  uint32_t words[1300] = {};
  CMersenneTwister again;
  for (uint32_t& word : words) word = again.GetNext();
  EXPECT_EQ(words[623], 730882493u);
  EXPECT_EQ(words[624], 2222118351u);
  EXPECT_EQ(words[1247], 3705639611u);
  EXPECT_EQ(words[1299], 1495935118u);
}

}  // namespace
