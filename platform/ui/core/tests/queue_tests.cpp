// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <latch>
#include <semaphore>
#include <thread>
#include <vector>

#include "platform/ui/cursor.h"
#include "platform/ui/host.h"
#include "platform/ui/queue.h"
#include "platform/win/errors.h"
#include "platform/win/sync.h"

namespace {

// These tests check the thread message queue: posting, filtered reads, quit handling, queue
// status, and waits on messages and handles. Most of them post to their own thread and read the
// messages back with PeekMessageW or GetMessageW, so no second thread is involved. Tests of a
// blocked wait install a SignallingHost through ScopedQueueHost, and another thread holds back its
// post or event until the host reports a waiter. Tests that run on one thread share its queue, so
// each test takes out what it posted before it ends.
DWORD ThisThreadId() { return static_cast<DWORD>(gettid()); }

// Milliseconds since boot, cut to 32 bits: 5 s and 250,000,000 ns give 5250. The value wraps after
// about 49.7 days, so callers compare differences and not the values themselves.
DWORD TickNow() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

// A host that reports each thread that starts waiting in it, then polls like the default.
class SignallingHost : public kp::ui::QueueHost {
 public:
  // The descriptor is stored before the semaphore is released, so a thread returning from
  // AwaitWaiter reads the fd of the wait that woke it. The signal comes just before the poll
  // begins, so a post may arrive before the thread really sleeps.
  bool WaitForWork(int wake_fd, int timeout_ms) override {
    last_fd_ = wake_fd;
    waiting_.release();
    return kp::ui::PollWakeFd(wake_fd, timeout_ms);
  }

  // Returns once some thread waits in the host.
  void AwaitWaiter() { waiting_.acquire(); }
  int last_fd() const { return last_fd_; }

 private:
  // A semaphore remembers a release that comes before the acquire, so it does not matter whether
  // the waiter or the waker gets there first.
  std::counting_semaphore<> waiting_{0};
  // Written by the waiting thread and read by the test thread, hence atomic. It is -1 until the
  // first wait.
  std::atomic<int> last_fd_{-1};
};

// Installs a host for one scope and puts the former one back. Declare it after the host it
// installs: locals are destroyed in reverse order, so the queue stops using the host before the
// host goes away.
class ScopedQueueHost {
 public:
  explicit ScopedQueueHost(kp::ui::QueueHost* host) : previous_(kp::ui::SetQueueHost(host)) {}
  ~ScopedQueueHost() { kp::ui::SetQueueHost(previous_); }

 private:
  // Borrowed, not owned; it is only handed back to SetQueueHost.
  kp::ui::QueueHost* previous_;
};

// Takes every message now in the calling thread's queue.
std::vector<MSG> DrainQueue() {
  // A pending quit would be collected too, because the loop looks only at the return value of
  // PeekMessageW, which does not single out WM_QUIT as GetMessageW does.
  std::vector<MSG> taken;
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) taken.push_back(msg);
  return taken;
}

TEST(MessageQueue, PassesThreadMessageAndWakesBlockedGetMessage) {
  SignallingHost host;
  ScopedQueueHost scoped(&host);
  std::promise<DWORD> consumer_id;
  std::atomic<int> consumer_fd{-1};
  MSG received{};
  // Starts at a value GetMessageW returns only for an error, so a call that never completed cannot
  // pass for success.
  BOOL result = -1;
  std::thread consumer([&] {
    // Asking for the wake descriptor creates the queue. This must come before the id is published,
    // since a post to a thread without a queue fails.
    consumer_fd = kp::ui::QueueWakeFd();
    consumer_id.set_value(ThisThreadId());
    result = GetMessageW(&received, nullptr, 0, 0);
  });
  const DWORD consumer_tid = consumer_id.get_future().get();
  // Makes sure the consumer found its queue empty and went into the host, so the post has to wake
  // it and is not simply found there.
  host.AwaitWaiter();
  EXPECT_EQ(host.last_fd(), consumer_fd.load());
  ASSERT_TRUE(PostThreadMessageW(consumer_tid, WM_APP + 4, 11, -22));
  // The join also makes the consumer's writes to the plain variables received and result visible
  // here.
  consumer.join();

  EXPECT_EQ(result, 1);
  EXPECT_EQ(received.message, WM_APP + 4);
  EXPECT_EQ(received.wParam, 11u);
  EXPECT_EQ(received.lParam, -22);
  EXPECT_EQ(received.hwnd, nullptr);
}

TEST(MessageQueue, KeepsPostOrderAndStampsPostTime) {
  // Posts carry the cursor position of their time; nothing moves it during the test.
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  // The two readings bracket the posts, and every stamped time must lie between them.
  const DWORD before = TickNow();
  ASSERT_TRUE(PostThreadMessageW(ThisThreadId(), WM_USER + 1, 1, 0));
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 2, 2, 0));
  ASSERT_TRUE(PostThreadMessageA(ThisThreadId(), WM_USER + 3, 3, 0));
  ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 4, 4, 0));
  const DWORD after = TickNow();

  const std::vector<MSG> taken = DrainQueue();
  ASSERT_EQ(taken.size(), 4u);
  for (size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(taken[i].message, WM_USER + 1 + i);
    EXPECT_EQ(taken[i].wParam, i + 1);
    EXPECT_EQ(taken[i].hwnd, nullptr);
    EXPECT_EQ(taken[i].pt.x, cursor.x);
    EXPECT_EQ(taken[i].pt.y, cursor.y);
    // Both sides are unsigned distances from before, so the check survives a wrap of the tick
    // count. With before 0xFFFFFFFE, a stamp of 1 and after 2, it compares 3 with 4. A stamp
    // earlier than before becomes a huge distance and fails.
    EXPECT_LE(static_cast<DWORD>(taken[i].time - before), static_cast<DWORD>(after - before));
  }
}

TEST(MessageQueue, FiltersByMessageRange) {
  // The order matters: where several messages match a filter, the case expects the one posted
  // first. WM_NULL, which is 0, comes last, so finding it shows that the earlier ones were
  // skipped.
  const UINT posted[] = {WM_TIMER, WM_USER, WM_USER + 5, WM_APP, WM_NULL};
  struct Case {
    UINT first;
    UINT last;
    // The expected result of PeekMessageW; message is compared only when this is TRUE.
    BOOL found;
    UINT message;
  } const cases[] = {
      {0, 0, TRUE, WM_TIMER},
      {0, 1, TRUE, WM_NULL},
      {WM_TIMER, WM_TIMER, TRUE, WM_TIMER},
      {WM_USER + 1, 0xFFFF, TRUE, WM_USER + 5},
      {WM_APP, WM_APP + 10, TRUE, WM_APP},
      {0x200, 0x300, FALSE, 0},
      {WM_APP, WM_TIMER - 1, TRUE, WM_APP},           // reversed: outside (WM_TIMER - 1, WM_APP)
      {WM_USER + 1, WM_TIMER - 1, TRUE, WM_USER + 5},  // reversed: outside (WM_TIMER - 1, WM_USER + 1)
  };
  for (const UINT message : posted) ASSERT_TRUE(PostMessageW(nullptr, message, 0, 0));
  // Peeking without removal leaves all five messages in place, so the cases do not depend on each
  // other. The filter 0, 0 means no filter, while 0, 1 is a real range that passes over WM_TIMER
  // (0x113) and reaches WM_NULL. The reversed range from 0x401 to 0x112 leaves out WM_TIMER and
  // WM_USER (0x400), so WM_USER + 5 is the first match.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    MSG msg{};
    ASSERT_EQ(PeekMessageW(&msg, nullptr, c.first, c.last, PM_NOREMOVE), c.found);
    if (c.found) {
      EXPECT_EQ(msg.message, c.message);
    }
  }

  MSG msg{};
  // Takes a message from the middle of the queue; the rest must keep their order.
  ASSERT_EQ(GetMessageW(&msg, nullptr, WM_USER, WM_USER + 5), 1);
  EXPECT_EQ(msg.message, WM_USER);
  std::vector<UINT> rest;
  for (const MSG& m : DrainQueue()) rest.push_back(m.message);
  EXPECT_EQ(rest, (std::vector<UINT>{WM_TIMER, WM_USER + 5, WM_APP, WM_NULL}));
}

TEST(MessageQueue, NoRemoveLeavesMessageInQueue) {
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER, 7, 0));
  MSG msg{};
  // Two peeks in a row must see the same message, and the removing call after them must still find
  // it.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 7u);
  }
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, DeliversQuitAfterOtherMessages) {
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 1, 0, 0));
  // Posted between two messages yet delivered after both: the quit is held back until no other
  // message is left.
  PostQuitMessage(7);
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 2, 0, 0));

  MSG msg{};
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER + 2);
  // GetMessageW returns 0 for WM_QUIT, which is what ends a usual message loop. The peek below
  // shows that the quit is delivered once.
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, QuitMatchesAnyFilterOnceNoMessageMatches) {
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));
  PostQuitMessage(-3);

  MSG msg{};
  // WM_USER is queued but does not match the filter, so the quit is reported although it is no
  // WM_APP message. PM_NOREMOVE keeps it pending for the last read.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  // The exit code travels in the unsigned wParam; the signed cast brings -3 back.
  EXPECT_EQ(static_cast<LPARAM>(msg.wParam), -3);
  // Without a filter WM_USER matches again and goes ahead of the quit that was already seen.
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER);
  ASSERT_EQ(GetMessageA(&msg, nullptr, WM_APP, WM_APP), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
}

TEST(MessageQueue, PostingToThreadWithoutQueueFails) {
  std::promise<DWORD> ended_id;
  std::thread([&] {
    PostQuitMessage(0);  // makes this thread's queue, which ends with the thread
    ended_id.set_value(ThisThreadId());
  }).join();

  std::promise<DWORD> idle_id;
  // Keeps the idle thread alive during the posts, so its case tests a running thread that has made
  // no queue.
  std::latch release(1);
  std::thread idle([&] {
    idle_id.set_value(ThisThreadId());
    release.wait();
  });

  // Waiting on the idle thread's id proves that it has started. The other thread was joined
  // before, so its queue is gone by now.
  const DWORD targets[] = {idle_id.get_future().get(), ended_id.get_future().get(), 0};
  for (const DWORD target : targets) {
    SCOPED_TRACE(target);
    // Clears the error so that each target has to set it anew and cannot pass on the previous
    // one's.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PostThreadMessageW(target, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  }
  release.count_down();
  idle.join();
}

TEST(MessageQueue, RejectsNullMessageAndWindows) {
  const HWND window = reinterpret_cast<HWND>(0x1234);
  MSG msg{};
  struct Case {
    const char* call;
    // A callable lets one table cover functions with different arguments. Failure differs between
    // them: GetMessageW returns -1, since 0 already means quit, while the other two return FALSE.
    std::function<BOOL()> run;
    BOOL expected;
    DWORD error;
  } const cases[] = {
      {"GetMessageW(null)", [&] { return GetMessageW(nullptr, nullptr, 0, 0); }, -1, ERROR_INVALID_PARAMETER},
      {"GetMessageW(hwnd)", [&] { return GetMessageW(&msg, window, 0, 0); }, -1, ERROR_INVALID_WINDOW_HANDLE},
      {"PeekMessageW(null)", [&] { return PeekMessageW(nullptr, nullptr, 0, 0, PM_REMOVE); }, FALSE,
       ERROR_INVALID_PARAMETER},
      {"PeekMessageW(hwnd)", [&] { return PeekMessageW(&msg, window, 0, 0, PM_REMOVE); }, FALSE,
       ERROR_INVALID_WINDOW_HANDLE},
      {"PostMessageW(hwnd)", [&] { return PostMessageW(window, WM_USER, 0, 0); }, FALSE, ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(c.run(), c.expected);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(MessageQueue, ThreadMessagesOnlyFilterTakesThreadMessages) {
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));
  MSG msg{};
  // A window filter of -1 selects messages that belong to no window, such as one posted with a
  // null window.
  ASSERT_EQ(GetMessageW(&msg, reinterpret_cast<HWND>(intptr_t{-1}), 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER);
}

TEST(MessageQueue, WaitMessageReturnsForMessagesNotYetSeen) {
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));
  EXPECT_TRUE(WaitMessage());  // posted since the last look: no wait

  // The queue still holds WM_USER, but it has been seen: the next wait needs a new post.
  MSG msg{};
  // Peeking marks the message as seen even though it stays queued.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  SignallingHost host;
  ScopedQueueHost scoped(&host);
  // Read here because inside the lambda the call would give the poster's own id.
  const DWORD waiter = ThisThreadId();
  std::thread poster([&] {
    host.AwaitWaiter();
    PostThreadMessageW(waiter, WM_USER + 1, 0, 0);
  });
  // Has to block: the poster sends only after this thread has entered the host.
  EXPECT_TRUE(WaitMessage());
  poster.join();
  std::vector<UINT> messages;
  for (const MSG& m : DrainQueue()) messages.push_back(m.message);
  EXPECT_EQ(messages, (std::vector<UINT>{WM_USER, WM_USER + 1}));
}

TEST(MessageQueue, ReportsPostedMessagesInQueueStatus) {
  // Needs an empty queue at the start, so a message left by an earlier test on this thread would
  // fail here.
  EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));
  // The high word tells what is in the queue, the low word what is new since the last query. With
  // QS_POSTMESSAGE being 8, the first query gives 0x80008 and the second 0x80000.
  EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), (QS_POSTMESSAGE << 16) | QS_POSTMESSAGE);
  EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), QS_POSTMESSAGE << 16);  // no longer new
  EXPECT_EQ(GetQueueStatus(QS_TIMER), 0u);
  DrainQueue();
  EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
  EXPECT_FALSE(GetInputState());
}

// An event handle closed at the end of the scope.
struct OwnedEvent {
  // The second argument makes it an auto-reset event: a wait that succeeds takes the signal, which
  // the tests use to see whether a handle was consumed.
  explicit OwnedEvent(bool signalled) : handle(CreateEventW(nullptr, FALSE, signalled, nullptr)) {}
  ~OwnedEvent() { CloseHandle(handle); }
  HANDLE handle;
};

TEST(MessageQueue, MsgWaitSeesReadyHandlesAndNewMessagesOfItsMask) {
  struct Case {
    const char* what;
    bool event_set;
    bool post;
    BOOL wait_all;
    DWORD mask;
    // With two handles, WAIT_OBJECT_0 + 0 and + 1 name a handle, and + 2, the handle count, stands
    // for input.
    DWORD expected;
  };
  const Case cases[] = {
      {"nothing ready", false, false, FALSE, QS_ALLINPUT, WAIT_TIMEOUT},
      {"second handle ready", true, false, FALSE, QS_ALLINPUT, WAIT_OBJECT_0 + 1},
      {"handles come before input", true, true, FALSE, QS_ALLINPUT, WAIT_OBJECT_0 + 1},
      {"new post in the mask", false, true, FALSE, QS_POSTMESSAGE, WAIT_OBJECT_0 + 2},
      {"new post outside the mask", false, true, FALSE, QS_KEY | QS_MOUSE, WAIT_TIMEOUT},
      {"wait-all without input", true, false, TRUE, QS_ALLINPUT, WAIT_TIMEOUT},
      {"wait-all lacking a handle", false, true, TRUE, QS_ALLINPUT, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New events for each case, because a successful wait resets the one it took.
    OwnedEvent unset(false), maybe_set(c.event_set);
    if (c.post) {
      ASSERT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));
    }
    const HANDLE handles[] = {unset.handle, maybe_set.handle};
    // A timeout of 0 turns the wait into a poll, so cases that expect WAIT_TIMEOUT return at once.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, c.wait_all, 0, c.mask), c.expected);
    DrainQueue();
  }

  // Wait-all takes every handle once input arrived with them; a seen message is no longer new.
  OwnedEvent first(true), second(true);
  const HANDLE both[] = {first.handle, second.handle};
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, TRUE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
  // A second wait finds the event unsignalled, so the wait-all did consume it.
  EXPECT_EQ(WaitForSingleObject(first.handle, 0), WAIT_TIMEOUT) << "auto-reset events were taken";
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  // With no handles the call waits for input alone. The message is still queued but was seen by
  // the peek, so it does not count.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
  DrainQueue();
}

TEST(MessageQueue, MsgWaitRefusesBadArguments) {
  OwnedEvent event(false);
  // The queue itself takes one of the 64 wait slots, so 64 handles are one too many even though
  // each of them is valid.
  std::vector<HANDLE> too_many(MAXIMUM_WAIT_OBJECTS, event.handle);
  const HANDLE stale[] = {reinterpret_cast<HANDLE>(intptr_t{0x7ff00004})};
  SetLastError(0);
  EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, too_many.data(), FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, stale, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(MessageQueue, BlockedMsgWaitWakesForAHandleOrAPostFromAnotherThread) {
  SignallingHost host;
  ScopedQueueHost scoped(&host);
  OwnedEvent event(false);
  const DWORD waiter = ThisThreadId();
  const std::function<void()> wakers[] = {
      [&] { SetEvent(event.handle); },
      [&] { PostThreadMessageW(waiter, WM_USER, 0, 0); },
  };
  // With one handle, the event answers as index 0 and the post as index 1.
  const DWORD expected[] = {WAIT_OBJECT_0, WAIT_OBJECT_0 + 1};
  for (size_t i = 0; i < std::size(wakers); ++i) {
    std::thread waker([&] {
      host.AwaitWaiter();
      wakers[i]();
    });
    // The first round's wait takes the auto-reset event, so in the second round only the post can
    // end the wait.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event.handle, FALSE, INFINITE, QS_ALLINPUT), expected[i]);
    waker.join();
    DrainQueue();
  }
}

TEST(MessageQueue, ManyProducersKeepPerProducerOrder) {
  constexpr int kProducers = 8;
  constexpr int kPerProducer = 2000;
  const DWORD consumer = ThisThreadId();
  ASSERT_GE(kp::ui::QueueWakeFd(), 0);  // the consumer's queue exists before anyone posts

  std::latch start(kProducers);
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    // The producer number is captured by value because the loop changes p while the threads run.
    producers.emplace_back([&, p] {
      // Holds every producer until all eight are ready, so that their posts really interleave.
      start.arrive_and_wait();
      for (int i = 0; i < kPerProducer; ++i) PostThreadMessageW(consumer, WM_APP, static_cast<WPARAM>(i), p);
    });
  }

  // Failures are counted, not asserted, so the producers are always joined.
  std::vector<WPARAM> next(kProducers, 0);
  int out_of_order = 0;
  MSG msg{};
  for (int received = 0; received < kProducers * kPerProducer; ++received) {
    // The producer number is checked before it is used as an index below.
    if (GetMessageW(&msg, nullptr, 0, 0) != 1 || msg.lParam < 0 || msg.lParam >= kProducers) break;
    // Each producer numbers its posts from 0, so next holds the number due from it. After a
    // mismatch the count goes on from the number received, so one gap is counted once. At the end
    // every entry must be 2000, for 16,000 messages in all.
    if (msg.wParam != next[msg.lParam]) ++out_of_order;
    next[msg.lParam] = msg.wParam + 1;
  }
  for (std::thread& producer : producers) producer.join();
  EXPECT_EQ(out_of_order, 0);
  EXPECT_EQ(next, std::vector<WPARAM>(kProducers, kPerProducer));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
