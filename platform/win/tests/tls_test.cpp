// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/tls.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/sync.h"

namespace {

// Exercises the Win32 thread-local slot calls on the calling thread and on a second thread, using
// small integers cast to pointers as the stored values. The tests share the process's slot table,
// so a test that gets a slot frees it again. Where an error code matters, the last error is set
// beforehand, so that the value read afterwards must come from the call under test.
LPVOID Value(uintptr_t number) { return reinterpret_cast<LPVOID>(number); }

TEST(Tls, EachThreadHasItsOwnValue) {
  const DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  ASSERT_TRUE(TlsSetValue(slot, Value(1)));
  std::thread([slot] {
    // A stale error is planted because a stored null and a failed read both return nullptr. Only
    // the last error tells them apart, so a successful read has to reset it to ERROR_SUCCESS.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(TlsGetValue(slot), nullptr) << "a new thread reads 0";
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    ASSERT_TRUE(TlsSetValue(slot, Value(2)));
    EXPECT_EQ(TlsGetValue(slot), Value(2));
  }).join();
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(TlsGetValue(slot), Value(1));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(TlsFree(slot));
}

TEST(Tls, FreeClearsTheSlotInEveryThread) {
  const DWORD slot = TlsAlloc();
  ASSERT_TRUE(TlsSetValue(slot, Value(1)));
  kp::Event stored(kp::Event::Mode::kManualReset);
  kp::Event freed(kp::Event::Mode::kManualReset);
  std::thread other([&] {
    TlsSetValue(slot, Value(2));
    stored.Set();
    freed.Wait();
    EXPECT_EQ(TlsGetValue(slot), nullptr);
  });
  stored.Wait();
  ASSERT_TRUE(TlsFree(slot));
  // Taking the same index again makes it valid once more, so the null reads here and in the other
  // thread show cleared values, not a rejected index.
  ASSERT_EQ(TlsAlloc(), slot) << "the lowest free slot comes back";
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  freed.Set();
  other.join();
  EXPECT_TRUE(TlsFree(slot));
}

TEST(Tls, SlotsThatAreNotAllocatedAreRejected) {
  const DWORD slot = TlsAlloc();
  ASSERT_TRUE(TlsFree(slot));
  for (const DWORD index : {slot, DWORD{1088}, TLS_OUT_OF_INDEXES}) {
    SCOPED_TRACE(index);
    SetLastError(0);
    EXPECT_FALSE(TlsSetValue(index, Value(1)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(TlsGetValue(index), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_FALSE(TlsFree(index));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(Tls, ThereAreAtLeast1088Slots) {
  std::vector<DWORD> slots;
  // The final, failing TlsAlloc ends the loop and leaves the error that the next line checks.
  for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) slots.push_back(slot);
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
  EXPECT_GE(slots.size(), 1088u);
  ASSERT_TRUE(TlsSetValue(slots.back(), Value(3)));
  EXPECT_EQ(TlsGetValue(slots.back()), Value(3));
  for (const DWORD slot : slots) EXPECT_TRUE(TlsFree(slot));
}

}  // namespace
