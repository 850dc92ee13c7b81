// SPDX-License-Identifier: GPL-3.0-or-later
// The sanitizer build's leak check sees any block that is not freed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kba/strings.h"

namespace {

// A block whose second pointer-sized word links to the next one.
struct Block {
  void* payload;
  Block* next;
};

}  // namespace

TEST(DeleteChain, FreesEveryBlockAndClearsTheHead) {
  void* head = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    ASSERT_NE(block, nullptr);
    *block = Block{nullptr, static_cast<Block*>(head)};
    head = block;
  }
  KbaDeleteChain(&head);
  EXPECT_EQ(head, nullptr);
}

TEST(DeleteChain, AcceptsAnEmptyChainAndANullHead) {
  void* head = nullptr;
  KbaDeleteChain(&head);
  EXPECT_EQ(head, nullptr);
  KbaDeleteChain(nullptr);
}
