// SPDX-License-Identifier: GPL-3.0-or-later
// The dash words of user dash styles, against hand-computed bit patterns.
#include <gtest/gtest.h>

#include <vector>

#include "kba/vector/pen/user_dashes.h"

namespace {

// Turns lists of dash and gap lengths into two words, a bit set for each drawn position and the
// pattern's length from bit 26 of the second word.
TEST(UserDashes, EntriesBecomePatternPositions) {
  struct Case {
    const char* what;
    std::vector<DWORD> entries;
    uint32_t width;
    uint32_t first, second;
  };
  // For {30, 10, 5} at width 10 there are three positions on, one off and one on: bits 0 to 2 and
  // 4, or 0x17, with length 5. For {400, 10}, 40 positions on split as 31 and 9, and the gap makes
  // 41.
  const Case cases[] = {
      {"a width of 0 counts as 254", {254 * 3, 254 * 2}, 0, 0x7, 5u << 26},
      {"a short entry takes one position", {30, 10, 5}, 10, 0x17, 5u << 26},
      {"positions beyond 31 go to the second word", {400, 10}, 10, 0x7FFFFFFF, 0x1FF | 41u << 26},
      {"the limit within the first two entries makes the style solid", {600, 10}, 10, 0xFFFFFFFF, 0xFFFFFFFF},
      {"the limit later cuts the pattern at 50", {10, 10, 10, 1000}, 10, 0x5, 50u << 26},
      {"no entries make the style solid", {}, 10, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    uint32_t dashes[2] = {0, 0};
    penMakeUserDashes(dashes, c.entries.data(), static_cast<uint32_t>(c.entries.size()), c.width);
    EXPECT_EQ(dashes[0], c.first) << c.what;
    EXPECT_EQ(dashes[1], c.second) << c.what;
  }
}

}  // namespace
