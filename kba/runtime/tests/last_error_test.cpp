// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <thread>

#include "kba/runtime/last_error.h"

// Checks that each thread has its own last error, kept only between KbaErrorInit and KbaErrorDone;
// this test needs a process where no slot exists yet.
TEST(LastError, FailsQuietlyWhileNoSlotExists) {
  EXPECT_FALSE(KbaSetLastError(-3));
  EXPECT_EQ(KbaGetLastError(), 0);
}

TEST(LastError, KeepsOneCodePerThread) {
  KbaErrorInit();
  EXPECT_EQ(KbaGetLastError(), 0);
  ASSERT_TRUE(KbaSetLastError(-101));

  // Not 0, so that a 0 afterwards was really read by the thread.
  int32_t seen_by_other = 1;
  std::thread other([&] {
    seen_by_other = KbaGetLastError();
    KbaSetLastError(-2);
  });
  other.join();

  EXPECT_EQ(seen_by_other, 0);
  EXPECT_EQ(KbaGetLastError(), -101);
  KbaErrorDone();
  EXPECT_FALSE(KbaSetLastError(-1));
  EXPECT_EQ(KbaGetLastError(), 0);
}
