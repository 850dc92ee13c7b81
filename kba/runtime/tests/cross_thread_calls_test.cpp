// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "kba/runtime/cross_thread_calls.h"
#include "kba/thread_calls.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/tls.h"

namespace {

using Counter = std::atomic<int>;

int Count(void* counter, void*) {
  ++*static_cast<Counter*>(counter);
  return 0;
}

int CountAndBreak(void* counter, void*) {
  Count(counter, nullptr);
  tcBreakPC();
  return 0;
}

int Break(void*, void*) {
  tcBreakPC();
  return 0;
}

int CurrentThreadIdCall(void*, void*) { return static_cast<int>(GetCurrentThreadId()); }

int AppendTag(void* tags, void* tag) {
  static_cast<std::vector<intptr_t>*>(tags)->push_back(reinterpret_cast<intptr_t>(tag));
  return 0;
}

int AddTwo(void* value, void*) { return *static_cast<int*>(value) + 2; }

// Runs `body` on a new thread, waits for it and returns its result.
template <typename Body>
auto OnOtherThread(Body body) {
  decltype(body()) result{};
  std::thread([&] { result = body(); }).join();
  return result;
}

// Takes every message of the calling thread's queue; on the main thread the wake-up
// messages that are left run the service's hook on the way.
void DrainMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// A thread that attaches itself and then runs `body`; the constructor returns once the
// thread is attached, Join (or the destructor) waits for it to end.
class AttachedThread {
 public:
  template <typename Body>
  explicit AttachedThread(Body body)
      : thread_([this, body] {
          id_ = GetCurrentThreadId();
          tcAttachThread();
          ready_.Set();
          body();
        }) {
    ready_.Wait();
  }
  ~AttachedThread() { Join(); }
  AttachedThread(const AttachedThread&) = delete;
  AttachedThread& operator=(const AttachedThread&) = delete;

  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  DWORD id() const { return id_; }

 private:
  kp::Event ready_{kp::Event::Mode::kManualReset};
  DWORD id_ = 0;
  std::thread thread_;
};

// A thread that serves calls until one of them breaks its loop; then it detaches and ends.
class Worker {
 public:
  ~Worker() {
    // Answers 0 when the worker has stopped already.
    tcAsyncCall(thread_.id(), Break, nullptr, nullptr);
  }

  DWORD id() const { return thread_.id(); }

 private:
  AttachedThread thread_{[] {
    tcProcessCalls(1);
    tcDetachThread();
  }};
};

// The test's thread starts the service, so it is the service's main thread, and attaches
// itself; everything is stopped again afterwards, so the next test starts afresh.
class CrossThreadCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tcInit(), 1);
    ASSERT_EQ(tcAttachThread(), 1);
  }
  void TearDown() override {
    DrainMessages();
    tcDetachThread();
    tcDone();
  }

  const DWORD main_id_ = GetCurrentThreadId();
};

constexpr UINT kOpenModal = WM_APP + 1;
constexpr UINT kCloseModal = WM_APP + 2;

// A message loop that knows nothing of the call service, as a modal dialog runs one.
void RunLoopUntil(UINT stop) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != stop) {
  }
}

int ReportModalLoop(void* in_modal_loop, void* seen) {
  *static_cast<bool*>(seen) = *static_cast<bool*>(in_modal_loop);
  return static_cast<int>(GetCurrentThreadId());
}

}  // namespace

TEST(CrossThreadCallService, StartsAndStopsCounted) {
  EXPECT_EQ(tcDone(), 1);  // not started: nothing happens
  EXPECT_EQ(tcAttachThread(), 0);

  ASSERT_EQ(tcInit(), 1);
  ASSERT_EQ(tcInit(), 1);
  EXPECT_EQ(tcDone(), 1);
  EXPECT_EQ(tcAttachThread(), 1);
  EXPECT_EQ(tcDetachThread(), 1);

  EXPECT_EQ(tcDone(), 1);
  EXPECT_EQ(tcAttachThread(), 0);
  EXPECT_EQ(tcDetachThread(), 0);
}

TEST(CrossThreadCallService, StartFailsWithoutAFreeThreadLocalSlot) {
  std::vector<DWORD> taken;
  for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) taken.push_back(slot);

  EXPECT_EQ(tcInit(), 0);
  EXPECT_EQ(tcAttachThread(), 0);
  EXPECT_EQ(tcDone(), 1);  // the failed start still counts
  for (const DWORD slot : taken) TlsFree(slot);

  ASSERT_EQ(tcInit(), 1);
  EXPECT_EQ(tcAttachThread(), 1);
  EXPECT_EQ(tcDetachThread(), 1);
  tcDone();
}

TEST(CrossThreadCallService, CallsToTheCallingThreadRunAtOnce) {
  for (const bool attached : {false, true}) {
    SCOPED_TRACE(attached ? "attached" : "service stopped");
    if (attached) {
      ASSERT_EQ(tcInit(), 1);
      ASSERT_EQ(tcAttachThread(), 1);
    }
    Counter count{0};
    EXPECT_EQ(tcAsyncCall(GetCurrentThreadId(), Count, &count, nullptr), 1);
    EXPECT_EQ(count, 1);

    int value = 40;
    int result = 0;
    EXPECT_EQ(tcSyncCall(GetCurrentThreadId(), AddTwo, &result, &value, nullptr), 1);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(tcSyncCall(GetCurrentThreadId(), Count, nullptr, &count, nullptr), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(tcCallAvaiable(0), 0);
    tcDetachThread();
    tcDone();
  }
}

TEST_F(CrossThreadCalls, SyncCallFromWorkerRunsOnMainThreadInsideNestedMessageLoop) {
  bool in_modal_loop = false;
  bool seen_in_modal_loop = false;
  kp::Event modal_open(kp::Event::Mode::kManualReset);
  int sent = 0;
  int ran_on = 0;
  std::thread worker([&] {
    modal_open.Wait();
    sent = tcSyncCall(main_id_, ReportModalLoop, &ran_on, &in_modal_loop, &seen_in_modal_loop);
    PostThreadMessageW(main_id_, kCloseModal, 0, 0);
  });

  ASSERT_TRUE(PostThreadMessageW(main_id_, kOpenModal, 0, 0));
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message != kOpenModal) continue;
    in_modal_loop = true;
    modal_open.Set();
    RunLoopUntil(kCloseModal);
    in_modal_loop = false;
    break;
  }
  worker.join();

  EXPECT_EQ(sent, 1);
  EXPECT_EQ(static_cast<DWORD>(ran_on), main_id_);
  EXPECT_TRUE(seen_in_modal_loop);
}

TEST_F(CrossThreadCalls, AsyncCallToMainThreadRunsWhenItsLoopRetrievesTheWakeUpMessage) {
  Counter count{0};
  EXPECT_EQ(OnOtherThread([&] { return tcAsyncCall(main_id_, Count, &count, nullptr); }), 1);
  EXPECT_EQ(count, 0);

  MSG message;
  ASSERT_GT(GetMessageW(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, kTcWakeUpMessage);
  EXPECT_EQ(message.wParam, 0u);
  EXPECT_EQ(message.lParam, 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(tcCallAvaiable(0), 0);
}

TEST_F(CrossThreadCalls, QueuedCallsRunInOrderWithinOneProcessCalls) {
  std::vector<intptr_t> tags;
  std::thread sender([&] {
    for (intptr_t tag = 1; tag <= 3; ++tag) tcAsyncCall(main_id_, AppendTag, &tags, reinterpret_cast<void*>(tag));
  });
  sender.join();

  EXPECT_EQ(tcCallAvaiable(0), 1);
  EXPECT_EQ(tcWaitForCall(0), 1);
  EXPECT_TRUE(tags.empty());
  tcProcessCalls(0);
  EXPECT_EQ(tags, (std::vector<intptr_t>{1, 2, 3}));
  EXPECT_EQ(tcCallAvaiable(0), 0);
  EXPECT_EQ(tcWaitForCall(0), 0);
}

TEST_F(CrossThreadCalls, CallsToAThreadThatIsNotAttachedAnswerZero) {
  for (const bool attached_before : {false, true}) {
    SCOPED_TRACE(attached_before ? "detached again" : "never attached");
    kp::Event ready(kp::Event::Mode::kManualReset);
    kp::Event release(kp::Event::Mode::kManualReset);
    DWORD target = 0;
    std::thread idle([&] {
      target = GetCurrentThreadId();
      if (attached_before) {
        tcAttachThread();
        tcDetachThread();
      }
      ready.Set();
      release.Wait();
    });
    ready.Wait();

    Counter count{0};
    int result = -7;
    EXPECT_EQ(tcAsyncCall(target, Count, &count, nullptr), 0);
    EXPECT_EQ(tcSyncCall(target, Count, &result, &count, nullptr), 0);
    EXPECT_EQ(result, -7);
    EXPECT_EQ(count, 0);
    release.Set();
    idle.join();
  }
}

TEST_F(CrossThreadCalls, RefusesANullFunction) {
  int result = -7;
  EXPECT_EQ(OnOtherThread([&] { return tcAsyncCall(main_id_, nullptr, nullptr, nullptr); }), 0);
  EXPECT_EQ(OnOtherThread([&] { return tcSyncCall(main_id_, nullptr, &result, nullptr, nullptr); }), 0);
  EXPECT_EQ(tcAsyncCall(main_id_, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(tcSyncCall(main_id_, nullptr, &result, nullptr, nullptr), 0);
  EXPECT_EQ(result, -7);
  EXPECT_EQ(tcCallAvaiable(0), 0);
}

TEST_F(CrossThreadCalls, NestedAttachesNeedAsManyDetaches) {
  Counter count{0};
  const auto send = [&] { return OnOtherThread([&] { return tcAsyncCall(main_id_, Count, &count, nullptr); }); };

  ASSERT_EQ(tcAttachThread(), 1);
  EXPECT_EQ(tcDetachThread(), 0);
  EXPECT_EQ(send(), 1);
  EXPECT_EQ(tcCallAvaiable(0), 1);

  EXPECT_EQ(tcDetachThread(), 1);  // drops the queued call
  EXPECT_EQ(tcCallAvaiable(0), 0);
  EXPECT_EQ(send(), 0);
  EXPECT_EQ(tcDetachThread(), 0);
  tcProcessCalls(0);
  EXPECT_EQ(count, 0);
}

TEST_F(CrossThreadCalls, SyncCallToAThreadThatDetachesAnswersZero) {
  int detached = 0;
  AttachedThread leaving([&] {
    tcCallAvaiable(1);  // the call is queued; leave without serving it
    detached = tcDetachThread();
  });

  Counter count{0};
  int result = -7;
  EXPECT_EQ(tcSyncCall(leaving.id(), Count, &result, &count, nullptr), 0);
  leaving.Join();
  EXPECT_EQ(detached, 1);
  EXPECT_EQ(result, -7);
  EXPECT_EQ(count, 0);
}

TEST_F(CrossThreadCalls, DetachDropsQueuedAsyncCalls) {
  kp::Event queued(kp::Event::Mode::kManualReset);
  int waiting_before = 0;
  int waiting_after = 1;
  AttachedThread leaving([&] {
    queued.Wait();
    waiting_before = tcCallAvaiable(0);
    tcDetachThread();
    waiting_after = tcCallAvaiable(0);
  });

  Counter count{0};
  EXPECT_EQ(tcAsyncCall(leaving.id(), Count, &count, nullptr), 1);
  EXPECT_EQ(tcAsyncCall(leaving.id(), Count, &count, nullptr), 1);
  queued.Set();
  leaving.Join();
  EXPECT_EQ(waiting_before, 1);
  EXPECT_EQ(waiting_after, 0);
  EXPECT_EQ(count, 0);
}

TEST_F(CrossThreadCalls, BreakEndsTheWaitingLoopAfterTheCurrentCall) {
  Counter count{0};
  std::thread sender([&] {
    for (const TcCallProc proc : {Count, CountAndBreak, Count, Count}) tcAsyncCall(main_id_, proc, &count, nullptr);
  });
  sender.join();

  tcProcessCalls(1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(tcCallAvaiable(0), 1);
  // The request was used up: this loop runs both remaining calls.
  tcProcessCalls(0);
  EXPECT_EQ(count, 4);
}

TEST_F(CrossThreadCalls, PendingBreakStopsTheNextLoopAfterItsFirstCall) {
  tcBreakPC();
  Counter count{0};
  std::thread sender([&] {
    tcAsyncCall(main_id_, Count, &count, nullptr);
    tcAsyncCall(main_id_, Count, &count, nullptr);
  });
  sender.join();

  tcProcessCalls(0);
  EXPECT_EQ(count, 1);
  tcProcessCalls(0);
  EXPECT_EQ(count, 2);
}

TEST_F(CrossThreadCalls, ThreadThatIsNotAttachedHasNoCallsToServe) {
  const auto answers = OnOtherThread([] {
    tcBreakPC();
    tcProcessCalls(1);  // returns at once
    return std::vector<int>{tcCallAvaiable(0), tcCallAvaiable(1), tcWaitForCall(INFINITE)};
  });
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 0}));
}

TEST_F(CrossThreadCalls, WorkerServesCallsOnItsOwnThread) {
  Worker worker;
  Counter count{0};
  EXPECT_EQ(tcAsyncCall(worker.id(), Count, &count, nullptr), 1);
  int ran_on = 0;
  EXPECT_EQ(tcSyncCall(worker.id(), CurrentThreadIdCall, &ran_on, nullptr, nullptr), 1);
  EXPECT_EQ(static_cast<DWORD>(ran_on), worker.id());
  EXPECT_EQ(count, 1);  // queued before, so run before
}

// Runs on the worker and calls back into the main thread while the main thread still waits
// for this call.
int CallBackIntoMain(void* main_id, void* inner_ran_on) {
  const auto target = static_cast<DWORD>(reinterpret_cast<uintptr_t>(main_id));
  tcSyncCall(target, CurrentThreadIdCall, static_cast<int*>(inner_ran_on), nullptr, nullptr);
  return static_cast<int>(GetCurrentThreadId());
}

TEST_F(CrossThreadCalls, TwoThreadsCallingEachOtherSynchronouslyDoNotDeadlock) {
  Worker worker;
  int outer_ran_on = 0;
  int inner_ran_on = 0;
  EXPECT_EQ(tcSyncCall(worker.id(), CallBackIntoMain, &outer_ran_on, reinterpret_cast<void*>(uintptr_t{main_id_}),
                       &inner_ran_on),
            1);
  EXPECT_EQ(static_cast<DWORD>(outer_ran_on), worker.id());
  EXPECT_EQ(static_cast<DWORD>(inner_ran_on), main_id_);
}

// The two wait functions: their answer for a signalled handle, and the limit of the timed one.
struct WaitCase {
  const char* name;
  int (*wait)(HANDLE);
  int answer;
};
constexpr WaitCase kWaitCases[] = {
    {"without limit", tcWaitForObjectAndProcessCalls, 0},
    {"with limit", [](HANDLE handle) { return tcWaitForObjectAndProcessCallsTimeOut(handle, 30000); }, 1},
};

TEST_F(CrossThreadCalls, WaitFunctionsRunQueuedCallsUntilTheHandleIsSignalled) {
  for (const WaitCase& test : kWaitCases) {
    SCOPED_TRACE(test.name);
    kp::Event finished(kp::Event::Mode::kManualReset);
    int ran_on = 0;
    std::thread sender([&] {
      tcSyncCall(main_id_, CurrentThreadIdCall, &ran_on, nullptr, nullptr);
      finished.Set();
    });
    EXPECT_EQ(test.wait(finished.Handle()), test.answer);
    sender.join();
    EXPECT_EQ(static_cast<DWORD>(ran_on), main_id_);
  }
}

// A call slower than a slice that counts itself and ends the run of calls it is part of.
int SlowCountAndBreak(void* counter, void*) {
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  return CountAndBreak(counter, nullptr);
}

// The timed wait runs the queued calls once before its first slice and once after each; every
// call here breaks its run, so the calls that ran count the runs. The limit is counted at 50 ms
// a slice whatever the calls took: calls slower than a slice do not end the wait sooner.
TEST_F(CrossThreadCalls, TimedWaitCountsItsSlicesNotTheTimeItsCallsTook) {
  struct Case {
    DWORD limit;
    int runs;  // 1 + (limit / 50) + 1 slices
  };
  const kp::Event never(kp::Event::Mode::kManualReset);
  for (const Case test : {Case{0, 2}, Case{50, 3}, Case{120, 4}}) {
    SCOPED_TRACE(test.limit);
    Counter runs{0};
    std::thread([&] {
      for (int i = 0; i < 5; ++i) EXPECT_EQ(tcAsyncCall(main_id_, SlowCountAndBreak, &runs, nullptr), 1);
    }).join();
    EXPECT_EQ(tcWaitForObjectAndProcessCallsTimeOut(never.Handle(), test.limit), 0);
    EXPECT_EQ(runs, test.runs);
    while (tcCallAvaiable(0)) tcProcessCalls(0);  // the calls left over
  }
}

TEST_F(CrossThreadCalls, WaitEndsAtOnceForAHandleThatCannotBeWaitedFor) {
  EXPECT_EQ(tcWaitForObjectAndProcessCalls(nullptr), 0);
  EXPECT_EQ(tcWaitForObjectAndProcessCallsTimeOut(nullptr, INFINITE), 0);
}

// A window that needs painting keeps its WM_PAINT at the head of the queue until something
// dispatches it: a wait that took messages would see it again and again and never return, not
// even for a handle signalled before it started. A watchdog ends the process, saying so, when a
// wait has not returned after a generous time.
TEST_F(CrossThreadCalls, WaitsBesideAWindowThatNeedsPaintingReturnAndLeaveMessagesQueued) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.lpszClassName = L"CrossThreadCallsTestWindow";
  RegisterClassW(&window_class);
  const HWND window = CreateWindowExW(0, window_class.lpszClassName, L"wait", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                      200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(InvalidateRect(window, nullptr, TRUE));
  ASSERT_TRUE(PostThreadMessageW(main_id_, kOpenModal, 0, 0));
  const kp::Event signalled(kp::Event::Mode::kManualReset, true);
  const kp::Event never(kp::Event::Mode::kManualReset);
  kp::Event returned(kp::Event::Mode::kManualReset);
  std::thread watchdog([&returned] {
    if (returned.Wait(120000)) return;
    std::fprintf(stderr, "a cross-thread wait beside a window that needs painting did not return\n");
    std::_Exit(1);
  });

  for (const WaitCase& test : kWaitCases) EXPECT_EQ(test.wait(signalled.Handle()), test.answer) << test.name;
  EXPECT_EQ(tcWaitForObjectAndProcessCallsTimeOut(never.Handle(), 0), 0);
  returned.Set();
  watchdog.join();

  EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, nullptr, kOpenModal, kOpenModal, PM_REMOVE));
  DestroyWindow(window);
}
