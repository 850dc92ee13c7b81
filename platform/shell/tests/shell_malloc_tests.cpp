// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/shell_malloc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/malloc.h"

namespace {

// Checks that SHGetMalloc hands out the same allocator object as CoGetMalloc, so that a block from
// one can be freed through the other.
TEST(ShellAllocator, IsTheTaskAllocator) {
  IMalloc* shell = nullptr;
  IMalloc* task = nullptr;
  ASSERT_EQ(SHGetMalloc(&shell), S_OK);
  ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &task), S_OK);
  EXPECT_EQ(shell, task);
  // Each getter gave a reference of its own, so both are released although the pointers are equal.
  shell->Release();
  task->Release();
}

TEST(ShellAllocator, AllocationsRoundTrip) {
  IMalloc* shell = nullptr;
  ASSERT_EQ(SHGetMalloc(&shell), S_OK);
  auto* block = static_cast<char*>(shell->Alloc(32));
  ASSERT_NE(block, nullptr);
  std::strcpy(block, "shell block");
  // Growing a block may move it, so the old pointer is replaced; the text must survive.
  block = static_cast<char*>(shell->Realloc(block, 64));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "shell block");
  shell->Free(block);

  void* freed_elsewhere = shell->Alloc(8);
  ASSERT_NE(freed_elsewhere, nullptr);
  CoTaskMemFree(freed_elsewhere);
  shell->Release();
}

TEST(ShellAllocator, RejectsNullOut) { EXPECT_EQ(SHGetMalloc(nullptr), E_INVALIDARG); }

}  // namespace
