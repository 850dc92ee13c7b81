// SPDX-License-Identifier: GPL-3.0-or-later
// Global memory blocks grown in place: the handle and the bytes stay, locked and fixed blocks
// refuse to move.
#include "platform/win/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/errors.h"

namespace {

TEST(GlobalMemory, AMovableBlockGrowsUnderItsHandle) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_NE(block, nullptr);
  std::memcpy(GlobalLock(block), "abcd", 4);
  GlobalUnlock(block);
  ASSERT_EQ(GlobalReAlloc(block, 100000, GMEM_ZEROINIT), block);
  EXPECT_EQ(GlobalSize(block), 100000U);
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  EXPECT_EQ(std::memcmp(bytes, "abcd", 4), 0);
  EXPECT_EQ(bytes[99999], 0);
  // Locked, it cannot move.
  EXPECT_EQ(GlobalReAlloc(block, 10, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(GlobalSize(block), 100000U);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalReAlloc(block, 10, 0), nullptr);  // freed
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(GlobalMemory, AFixedBlockDoesNotMove) {
  const HGLOBAL block = GlobalAlloc(GPTR, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalReAlloc(block, 64, 0), nullptr);
  EXPECT_EQ(GlobalSize(block), 8U);
  GlobalFree(block);
}

}  // namespace
