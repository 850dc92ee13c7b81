// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "kba/media/media_context.h"
#include "kba/media/notify.h"
#include "kba/media_events.h"
#include "kba/runtime/cross_thread_calls.h"
#include "kba/thread_calls.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "tests/support/started_media.h"

namespace {

// What the listener of the tests received.
struct Received {
  std::vector<int32_t> codes;
  std::vector<int> ids;         // of code 101: the request's id
  std::vector<HIMAGE> images;   // of code 100
  std::vector<uint32_t> flags;  // the handle's flags at delivery
  std::vector<DWORD> threads;   // the thread of each call
};

HRESULT Listen(void* user, tagKdaContext*, int32_t code, KdaOperation* operation, void* data) {
  auto* received = static_cast<Received*>(user);
  received->codes.push_back(code);
  received->threads.push_back(GetCurrentThreadId());
  received->flags.push_back(operation ? operation->flags : 0);
  if (code == KDA_EVENT_THUMBNAIL) received->images.push_back(reinterpret_cast<HIMAGE>(data));
  if (code == KDA_EVENT_LOADED) received->ids.push_back(*static_cast<int*>(data));
  return S_OK;
}

// Requests that meet: those that join it wait until `count` of them run at once; the others
// note whether all of those had ended when they began.
struct Meeting {
  int count = 0;
  std::atomic<int> running{0};
  std::atomic<int> ended{0};
  std::atomic<int> met{0};      // joiners that saw all of them run
  std::atomic<int> watched{0};  // others that began after all of them ended
};

// A request of the tests: its id, how often its file is busy, and where the worker notes it.
struct TestRequest {
  int id;
  int busyTimes = 0;
  std::vector<int>* served = nullptr;
  HANDLE started = nullptr;  // set when the work begins; the work then waits to be cancelled
  DWORD* worker = nullptr;   // where the work notes the thread it runs on
  Meeting* meeting = nullptr;
  bool joins = false;
  std::atomic<bool>* sawCancel = nullptr;
};

std::mutex g_servedLock;  // pool threads note their requests side by side

// Waits at most 30 s for the condition; true when it held.
template <typename Condition>
bool AwaitCondition(Condition holds) {
  for (int round = 0; round < 3000 && !holds(); ++round) Sleep(10);
  return holds();
}

void WaitToBeCancelled(TestRequest* request) {
  SetEvent(request->started);
  const bool cancelled = AwaitCondition([] { return KdaThreadCheckCancel() != 0; });
  if (request->sawCancel) *request->sawCancel = cancelled;
}

void Work(tagKdaContext* transfer, void*, void* data, BOOL* busy) {
  auto* request = static_cast<TestRequest*>(data);
  EXPECT_NE(transfer, nullptr);
  if (request->worker) *request->worker = GetCurrentThreadId();
  if (request->started) return WaitToBeCancelled(request);
  if (Meeting* meeting = request->meeting; meeting && request->joins) {
    ++meeting->running;
    if (AwaitCondition([&] { return meeting->running >= meeting->count; })) ++meeting->met;
    ++meeting->ended;
  } else if (meeting && meeting->ended == meeting->count) {
    ++meeting->watched;
  }
  if (request->served) {
    const std::lock_guard<std::mutex> hold(g_servedLock);
    request->served->push_back(request->id);
  }
  if (request->busyTimes != 0) {
    *busy = TRUE;
    if (request->busyTimes > 0) --request->busyTimes;
  }
}

void Discard(tagKdaContext*, KdaOperation*, void* data) { delete static_cast<TestRequest*>(data); }

void Complete(tagKdaContext*, KdaOperation* operation, void* data) {
  auto* request = static_cast<TestRequest*>(data);
  KdaNotifyFire(operation->notify, KDA_EVENT_LOADED, operation, &request->id);
  delete request;
}

class MediaWorker : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    notify_ = KdaNotifyCreateFromCallback(context_, Listen, &received_);
    ASSERT_NE(notify_, nullptr);
  }
  void TearDown() override {
    if (notify_) KdaNotifyClose(notify_);
    StartedMedia::TearDown();
  }
  KdaOperation* Submit(int id, int priority, int busyTimes = 0, HANDLE started = nullptr, DWORD* worker = nullptr) {
    return SubmitRequest(new TestRequest{id, busyTimes, &served_, started, worker}, priority, false);
  }
  KdaOperation* SubmitRequest(TestRequest* request, int priority, bool anyThread) {
    return KdaThreadSubmit(context_, notify_, priority, request, nullptr, Work, Discard, Complete, anyThread);
  }
  // Delivers events as results come back until `count` calls were received.
  void WaitForCalls(size_t count) {
    for (int round = 0; round < 200 && received_.codes.size() < count; ++round) {
      tcWaitForCall(100);
      KdaCheckForEvents(0);
    }
    ASSERT_EQ(received_.codes.size(), count);
  }

  KdaNotify* notify_ = nullptr;
  Received received_;
  std::vector<int> served_;
};

TEST_F(MediaWorker, PostedImageArrivesAsAThumbnailAtTheNextDispatch) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  KdaOperation* operation = KdaThreadPostImage(context_, image, notify_);
  ASSERT_NE(operation, nullptr);
  EXPECT_TRUE(received_.codes.empty());
  KdaCheckForEvents(100);
  ASSERT_EQ(received_.codes, std::vector<int32_t>{KDA_EVENT_THUMBNAIL});
  EXPECT_EQ(received_.images[0], image);
  KIMDeleteImage(image);
}

// An object whose releases are counted, with the thread of the last one.
struct CountedObject final : IUnknown {
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override {
    releasedOn = GetCurrentThreadId();
    return static_cast<ULONG>(--references);
  }
  std::atomic<int> references{1};
  std::atomic<DWORD> releasedOn{0};
};

TEST_F(MediaWorker, ObjectsOfTheWorkerAreReleasedOnTheWorker) {
  DWORD worker = 0;
  ASSERT_NE(Submit(1, 0, 0, nullptr, &worker), nullptr);
  WaitForCalls(1);
  ASSERT_NE(worker, 0u);
  CountedObject object;
  EXPECT_EQ(KdaThreadReleaseObject(&object, GetCurrentThreadId()), 0) << "not the worker: nothing happens";
  EXPECT_EQ(KdaThreadReleaseObject(nullptr, worker), 0);
  EXPECT_EQ(object.references, 1);
  ASSERT_EQ(KdaThreadReleaseObject(&object, worker), 1);
  for (int round = 0; round < 200 && object.references != 0; ++round) Sleep(10);
  EXPECT_EQ(object.references, 0);
  EXPECT_EQ(object.releasedOn, worker);
}

TEST_F(MediaWorker, LockedDispatchDeliversNothingUntilUnlocked) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  KdaThreadPostImage(context_, image, notify_);
  KdaLockEventsDispatch();
  KdaCheckForEvents(100);
  KdaCheckForPreviewEvents(100);
  EXPECT_TRUE(received_.codes.empty());
  KdaUnlockEventsDispatch();
  KdaCheckForPreviewEvents(0);
  EXPECT_EQ(received_.codes.size(), 1u);
  KIMDeleteImage(image);
}

TEST_F(MediaWorker, CancelledFinishedResultIsNeverDelivered) {
  KdaOperation* operation = KdaThreadPostImage(context_, KIMCreateImage(4, 4, 24), notify_);
  KdaNotifyCancelOperation(operation);
  KdaCheckForEvents(0);
  EXPECT_TRUE(received_.codes.empty());
}

TEST_F(MediaWorker, OneFinishedResultIsTakenAheadAndTheRestFollowInOrder) {
  // Each request passes its check on this thread, so it is finished as it is submitted.
  const auto ready = [](tagKdaContext*, KdaOperation*, void*) -> BOOL { return TRUE; };
  std::vector<KdaOperation*> operations;
  for (int id = 1; id <= 4; ++id) {
    operations.push_back(
        KdaThreadSubmit(context_, notify_, 0, new TestRequest{id}, ready, nullptr, Discard, Complete));
    ASSERT_NE(operations.back(), nullptr);
  }
  KdaThreadDeliverNow(operations[2]);
  EXPECT_EQ(received_.ids, std::vector<int>{3});
  KdaThreadCancel(operations[1]);  // finished, so dropped at once and never delivered
  KdaThreadDeliverNow(operations[2]);
  KdaThreadDeliverNow(operations[1]);
  EXPECT_EQ(received_.ids, std::vector<int>{3}) << "a result taken or dropped is not there any more";
  KdaCheckForEvents(0);
  EXPECT_EQ(received_.ids, (std::vector<int>{3, 1, 4}));
}

TEST_F(MediaWorker, ClosedListenerGetsNoCallbackAndIsFreedWithTheRequest) {
  KdaThreadPostImage(context_, KIMCreateImage(4, 4, 24), notify_);
  KdaNotifyClose(notify_);
  notify_ = nullptr;
  KdaCheckForEvents(0);
  EXPECT_TRUE(received_.codes.empty());
}

TEST_F(MediaWorker, QueueServesByClassThenInOrder) {
  KdaThreadPause(TRUE, FALSE);
  EXPECT_TRUE(KdaThreadHasRequests() == FALSE);
  Submit(1, 1);
  Submit(2, 3);
  Submit(3, 1);
  Submit(4, 1);
  Submit(5, 0);
  EXPECT_TRUE(KdaThreadHasRequests());
  KdaThreadPause(FALSE, TRUE);
  WaitForCalls(5);
  EXPECT_EQ(served_, (std::vector<int>{5, 1, 3, 4, 2}));
  EXPECT_EQ(received_.ids, served_);
}

// Retries are the worker's whether it runs the work itself or a pool thread runs it.
class MediaWorkerRetries : public MediaWorker, public testing::WithParamInterface<bool> {};

TEST_P(MediaWorkerRetries, BusyFileIsRetriedThenGivenUp) {
  const bool anyThread = GetParam();
  SubmitRequest(new TestRequest{1, 2, &served_}, 1, anyThread);   // busy twice, then served
  SubmitRequest(new TestRequest{2, -1, &served_}, 1, anyThread);  // busy for good
  WaitForCalls(2);
  EXPECT_EQ(received_.ids, (std::vector<int>{1, 2}));
  EXPECT_EQ(received_.flags[0] & KDA_OPERATION_GAVE_UP, 0u);
  EXPECT_NE(received_.flags[0] & KDA_OPERATION_BUSY_RETRY, 0u);
  EXPECT_EQ(received_.flags[1] & KDA_OPERATION_GAVE_UP, KDA_OPERATION_GAVE_UP);
  EXPECT_EQ(std::count(served_.begin(), served_.end(), 2), 11);  // the first try and 10 retries
}

INSTANTIATE_TEST_SUITE_P(OnTheWorkerAndOnThePool, MediaWorkerRetries, testing::Bool());

TEST_F(MediaWorker, PoolRequestsRunSideBySideAheadOfLaterClassesAndAnswerOnTheMainThread) {
  // The two requests of class 1 wait for each other, in vain when they do not run at once; the
  // background requests, made first, are served on the worker once both have ended.
  Meeting inView;
  inView.count = 2;  // the pool has at least two threads
  DWORD workers[5] = {};
  KdaThreadPause(TRUE, FALSE);
  for (int id = 1; id <= 3; ++id) {
    SubmitRequest(new TestRequest{id, 0, &served_, nullptr, &workers[id - 1], &inView}, 3, false);
  }
  for (int id = 4; id <= 5; ++id) {
    SubmitRequest(new TestRequest{id, 0, &served_, nullptr, &workers[id - 1], &inView, true}, 1, true);
  }
  KdaThreadPause(FALSE, TRUE);
  WaitForCalls(5);
  EXPECT_EQ(inView.met, 2) << "both requests of class 1 ran at once";
  EXPECT_EQ(inView.watched, 3) << "the background requests ran after both had ended";
  {
    const std::lock_guard<std::mutex> hold(g_servedLock);
    std::vector<int> background;
    std::copy_if(served_.begin(), served_.end(), std::back_inserter(background), [](int id) { return id <= 3; });
    EXPECT_EQ(background, (std::vector<int>{1, 2, 3}));
  }
  EXPECT_NE(workers[3], workers[4]);
  EXPECT_EQ(workers[0], workers[2]) << "the background requests keep the worker's one thread";
  EXPECT_NE(workers[3], workers[0]);
  for (const DWORD thread : received_.threads) EXPECT_EQ(thread, GetCurrentThreadId());
}

TEST_F(MediaWorker, CancellingAPoolRequestInProgressStopsItsWorkAndDropsItsResult) {
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> sawCancel{false};
  KdaOperation* operation =
      SubmitRequest(new TestRequest{1, 0, &served_, started, nullptr, nullptr, false, &sawCancel}, 1, true);
  ASSERT_EQ(WaitForSingleObject(started, 30000), WAIT_OBJECT_0);
  KdaNotifyCancelOperation(operation);
  SubmitRequest(new TestRequest{2, 0, &served_}, 1, true);
  WaitForCalls(1);
  EXPECT_EQ(received_.ids, std::vector<int>{2});
  EXPECT_TRUE(AwaitCondition([&] { return sawCancel.load(); })) << "the work learnt of its cancellation";
  CloseHandle(started);
}

TEST_F(MediaWorker, CancellingTheRequestInProgressDropsItsResult) {
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  KdaOperation* operation = Submit(1, 0, 0, started);
  ASSERT_EQ(WaitForSingleObject(started, 30000), WAIT_OBJECT_0);
  KdaNotifyCancelOperation(operation);
  Submit(2, 0);
  WaitForCalls(1);
  EXPECT_EQ(received_.ids, std::vector<int>{2});
  CloseHandle(started);
}

TEST_F(MediaWorker, StoppingAbandonsQueuedRequests) {
  KdaThreadPause(TRUE, FALSE);
  Submit(1, 1);
  KdaOperation* cancelled = Submit(2, 1);
  Submit(3, 1);
  KdaNotifyCancelOperation(cancelled);
  KdaDone();  // the fixture's own stop then finds the layer stopped and does nothing
  EXPECT_EQ(received_.codes, (std::vector<int32_t>{KDA_EVENT_ABANDONED, KDA_EVENT_ABANDONED}));
  EXPECT_TRUE(served_.empty());
}

// Stopping the layer cancels what runs, in the pool and on the worker itself, so that the end of
// the program waits only for the work's next check.
class MediaWorkerStop : public MediaWorker, public testing::WithParamInterface<bool> {};

TEST_P(MediaWorkerStop, StoppingCancelsTheWorkInProgress) {
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> sawCancel{false};
  SubmitRequest(new TestRequest{1, 0, &served_, started, nullptr, nullptr, false, &sawCancel}, 1, GetParam());
  ASSERT_EQ(WaitForSingleObject(started, 30000), WAIT_OBJECT_0);
  KdaDone();
  EXPECT_TRUE(sawCancel) << "the work learnt of the stop";
  EXPECT_TRUE(received_.ids.empty());
  CloseHandle(started);
}

INSTANTIATE_TEST_SUITE_P(PoolAndWorker, MediaWorkerStop, testing::Bool());

TEST_F(MediaWorker, SubmissionsNeedTheMainThreadAndTheContextsOwner) {
  EXPECT_EQ(KdaThreadSubmit(nullptr, notify_, 0, new TestRequest{1}, nullptr, Work, Discard, Complete), nullptr);
  KdaOperation* fromOther = reinterpret_cast<KdaOperation*>(1);
  std::thread([&] {
    fromOther = KdaThreadSubmit(context_, notify_, 0, new TestRequest{1}, nullptr, Work, Discard, Complete);
  }).join();
  EXPECT_EQ(fromOther, nullptr);
}

TEST_F(MediaWorker, SpeculativeWaitReturnsAtOnceWhileIdle) {
  DWORD elapsed = 7;
  EXPECT_EQ(KdaThreadSpeculativeWaitForRequestChangeFirst(120, &elapsed), 0u);
  EXPECT_EQ(elapsed, 0u);
  EXPECT_EQ(KdaThreadSpeculativeWaitForRequestChangeNext(120, 0, &elapsed), 0u);
}

TEST_F(MediaWorker, ClosingAContextWaitsForTheWorkerBetweenRequests) {
  Submit(1, 0);
  tagKdaContext* other = KdaContextCreate_V6W(0, 0);
  EXPECT_EQ(KdaContextClose(other), 1);
  WaitForCalls(1);
}

// A pool request that tells its start, takes a while and notes its end.
void SlowWork(tagKdaContext*, void*, void* data, BOOL*) {
  auto* request = static_cast<TestRequest*>(data);
  SetEvent(request->started);
  Sleep(300);
  *request->sawCancel = true;
}

// A slow pool request, submitted and started by Start.
struct SlowPoolRequest {
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> ended{false};  // its work ended
  ~SlowPoolRequest() { CloseHandle(started); }
  bool Start(tagKdaContext* context, KdaNotify* notify) {
    auto* request = new TestRequest{1, 0, nullptr, started, nullptr, nullptr, false, &ended};
    return KdaThreadSubmit(context, notify, 1, request, nullptr, SlowWork, Discard, Complete, true) &&
           WaitForSingleObject(started, 30000) == WAIT_OBJECT_0;
  }
};

TEST_F(MediaWorker, ClosingAContextWaitsForThePoolToo) {
  SlowPoolRequest slow;
  ASSERT_TRUE(slow.Start(context_, notify_));
  tagKdaContext* other = KdaContextCreate_V6W(0, 0);
  EXPECT_EQ(KdaContextClose(other), 1);
  EXPECT_TRUE(slow.ended) << "the worker answered while a pool thread still ran a request";
  WaitForCalls(1);
}

// A batch lasts while the pool runs its requests and ends with the last one's answer, even when
// no other call comes to the worker: a waiter sees the change.
TEST_F(MediaWorker, SpeculativeWaitSeesThePoolsBatchEndWithItsLastRequest) {
  SlowPoolRequest slow;
  ASSERT_TRUE(slow.Start(context_, notify_));
  DWORD elapsed = 0;
  const DWORD batch = KdaThreadSpeculativeWaitForRequestChangeFirst(0, &elapsed);
  EXPECT_NE(batch, 0u) << "no batch while the pool runs a request";
  EXPECT_EQ(KdaThreadSpeculativeWaitForRequestChangeNext(30000, batch, &elapsed), 0u) << "the batch never ended";
  EXPECT_TRUE(slow.ended);
  WaitForCalls(1);
  EXPECT_EQ(KdaThreadSpeculativeWaitForRequestChangeFirst(0, &elapsed), 0u);
}

}  // namespace
