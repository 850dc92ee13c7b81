// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/thread_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kba/call_service.h"
#include "kba/thread_calls.h"
#include "platform/ui/queue.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

// Checks that the converter's call service works apart from the support library's. Count and
// StopServing are the calls sent to threads: the first proves by counter and answer that it ran,
// the second ends the worker's ProcessCalls loop from inside. The fixture starts both services and
// attaches the test thread, then undoes this in reverse order.
int Count(void* counter, void*) {
  ++*static_cast<std::atomic<int>*>(counter);
  return 7;
}

int StopServing(void*, void*) {
  kdrk::Calls().RequestBreak();
  return 0;
}

// The converter's service and the library's are two objects: a thread attached to one is
// unknown to the other, and each main-thread hook runs only its own service's calls.
class ConverterCallService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::tcInit(), 1);
    ASSERT_TRUE(kdrk::StartCalls());
    ASSERT_TRUE(kdrk::Calls().Attach());
  }
  void TearDown() override {
    kdrk::Calls().Detach();
    kdrk::StopCalls();
    ::tcDone();
  }
};

TEST_F(ConverterCallService, AWorkerOfTheConverterIsNotAttachedToTheLibrarysService) {
  kp::Event attached(kp::Event::Mode::kManualReset);
  std::atomic<DWORD> worker_id{0};
  std::thread worker([&] {
    worker_id = GetCurrentThreadId();
    kdrk::Calls().Attach();
    attached.Set();
    kdrk::Calls().ProcessCalls(1);
    kdrk::Calls().Detach();
  });
  // The worker's id and its attachment are only certain once the event is set; a call sent earlier
  // could find no thread.
  attached.Wait();

  std::atomic<int> count{0};
  EXPECT_EQ(::tcAsyncCall(worker_id, Count, &count, nullptr), 0);
  int result = 0;
  EXPECT_TRUE(kdrk::Calls().SyncCall(worker_id, Count, &result, &count, nullptr));
  EXPECT_EQ(result, 7);
  EXPECT_EQ(count, 1);
  // The worker serves calls until this one breaks its loop, so without it join would wait forever.
  EXPECT_TRUE(kdrk::Calls().AsyncCall(worker_id, StopServing, nullptr, nullptr));
  worker.join();
}

TEST_F(ConverterCallService, TheMainThreadsLoopRunsTheConvertersCallsOnItsWakeUpMessage) {
  const DWORD main_id = GetCurrentThreadId();
  std::atomic<int> count{0};
  // Joining first makes sure the call is queued before WaitForCall looks with a timeout of 0.
  std::thread([&] { kdrk::Calls().AsyncCall(main_id, Count, &count, nullptr); }).join();
  EXPECT_EQ(kdrk::Calls().WaitForCall(0), 1);
  EXPECT_EQ(::tcCallAvaiable(0), 0);

  MSG message;
  ASSERT_GT(GetMessageW(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, Kba::kTcWakeUpMessage);
  // The message was never dispatched, so the call ran in the hook during GetMessageW.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(kdrk::Calls().WaitForCall(0), 0);
}

}  // namespace
