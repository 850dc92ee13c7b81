// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/engine_thread.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "kdrk/develop/thread_calls.h"
#include "kdrk/develop/wic_engine.h"
#include "platform/ui/message_log.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "tests/support/started_library.h"

namespace kdrk {
namespace {

// An engine whose develops can be held at their start, counting what it developed; each
// preview carries its scale as the picture's width.
class GatedEngine final : public CBaseEngine {
 public:
  BOOL Open(const wchar_t*, const wchar_t*) override { return TRUE; }
  void Close() override {}
  HIMAGE DevelopPreview(DevelopProgress progress, void* context, int scale, const float*) override {
    // The hold comes before the progress call, so a held develop has reported nothing yet.
    Hold();
    // The answer is ignored, so a preview runs to its end even if its caller wants it stopped;
    // dropping a stale picture is then up to the worker.
    if (progress) progress(1, 2, context);
    ++developed;
    HIMAGE image = KimCreateImageEx(scale, 1, 24, 1, 1);
    KimSetImageUserData(image, new tagPreviewInfo{24, static_cast<UINT>(scale), 0, 0, 0, 0});
    return image;
  }
  BOOL DevelopToFile(DevelopProgress progress, void* context) override {
    Hold();
    ++developed;
    // Calls the progress function without a null check, so a request needs one. A negative answer
    // turns the develop into a failure.
    return progress(3, 4, context) >= 0;
  }
  void SetParamBlock(int, const void*) override {}
  void SetParamString(int, const wchar_t*) override {}
  void SetParamValue(int, float) override {}
  float GetParamValue(int) override { return 0; }
  BOOL IsParamSupported(int) override { return TRUE; }
  const wchar_t* GetSourcePath() override { return L""; }
  void ResetOrientation() override {}
  const wchar_t* GetDngPath() override { return nullptr; }

  // The next develop waits at its start until Release; Entered tells when it got there.
  void HoldNext() { hold_ = true; }
  // Returns once the worker is inside the held develop; what a test posts after that is certain to
  // queue behind it.
  void WaitEntered() { entered_.Wait(); }
  void Release() { release_.Set(); }

  std::atomic<int> developed{0};

 private:
  void Hold() {
    // The exchange uses up the flag, so one HoldNext stops one develop and later ones pass
    // straight through.
    if (!hold_.exchange(false)) return;
    // Must be signalled before the wait, or WaitEntered and the worker would wait for each other.
    entered_.Set();
    release_.Wait();
  }
  std::atomic<bool> hold_{false};
  kp::Event entered_{kp::Event::Mode::kAutoReset};
  kp::Event release_{kp::Event::Mode::kAutoReset};
};

// The callbacks fill both lists under the lock; the tests read them without it, after Sync has
// returned.
struct Delivered {
  kp::Event arrived{kp::Event::Mode::kAutoReset};
  std::mutex lock;
  std::vector<int> scales;
  std::vector<int> progress;
};

void TakePreview(void* context, int, HIMAGE image, int scale) {
  auto* delivered = static_cast<Delivered*>(context);
  const std::lock_guard guard(delivered->lock);
  // A picture is logged by its width, which is the scale it was asked for; a missing one by the
  // negative scale, so a failed request for scale 3 shows up as -3.
  delivered->scales.push_back(image ? KIMWidth(image) : -scale);
  // The picture belongs to this callback once delivered, so it is deleted here.
  DeletePreviewImage(image);
  // Signalled after the scale is stored, so a test woken by it finds the entry in the list.
  delivered->arrived.Set();
}

int CountProgress(int done, int, void* context) {
  auto* delivered = static_cast<Delivered*>(context);
  const std::lock_guard guard(delivered->lock);
  delivered->progress.push_back(done);
  return 0;
}

// The request is handed over to the worker by PostPreview, even when that refuses it. It points at
// `delivered`, which must live until the worker has stopped.
tagPreviewRequest* Preview(Delivered& delivered, int scale) {
  auto* request = new tagPreviewRequest;
  request->done = TakePreview;
  request->done_context = &delivered;
  request->progress = CountProgress;
  request->progress_context = &delivered;
  request->scale = scale;
  return request;
}

class EngineThread : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    ASSERT_TRUE(StartCalls());
    ASSERT_TRUE(Calls().Attach());
  }
  void TearDown() override {
    // The worker stops first because it may still have calls under way that need the call queue;
    // the rest is undone in the reverse order of SetUp.
    worker_.Stop();
    Calls().Detach();
    StopCalls();
    StartedLibrary::TearDown();
  }
  CEngineThread worker_;
  GatedEngine engine_;
  Delivered delivered_;
};

TEST_F(EngineThread, OnlyTheLastOfASliderStormIsDevelopedAndDelivered) {
  ASSERT_TRUE(worker_.Start(THREAD_PRIORITY_BELOW_NORMAL));
  // Holding the first develop makes the order certain: scales 2, 3 and 4 all arrive while scale 1
  // is running.
  engine_.HoldNext();
  ASSERT_TRUE(worker_.PostPreview(&engine_, Preview(delivered_, 1)));
  engine_.WaitEntered();
  for (const int scale : {2, 3, 4}) ASSERT_TRUE(worker_.PostPreview(&engine_, Preview(delivered_, scale)));
  engine_.Release();
  // Waiting by Sync would queue a call that makes the last request stale too.
  ASSERT_TRUE(delivered_.arrived.Wait(10000));
  // The picture has been delivered by now, so the call queued by Sync can no longer make it stale;
  // it makes the counts below final.
  ASSERT_TRUE(worker_.Sync());
  // Scales 1 and 4 are developed, which makes two, and each reports progress once. Scale 1 is
  // overtaken while it runs, so its picture never reaches the callback.
  EXPECT_EQ(engine_.developed, 2) << "the two waiting in between are dropped unseen";
  EXPECT_EQ(delivered_.scales, std::vector<int>{4}) << "the running one's picture is stale";
  EXPECT_EQ(delivered_.progress, (std::vector<int>{1, 1})) << "progress reaches the caller's function";
}

TEST_F(EngineThread, TheTurnComesAfterTheRunningDevelopAndDropsItsResult) {
  // Supplies a window class, so that the turn message has a real window whose queue can be looked
  // into.
  kp::ui::null_host::MessageLog log(L"KdrkTurnTarget");
  const HWND window = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(worker_.Start(THREAD_PRIORITY_BELOW_NORMAL));
  engine_.HoldNext();
  ASSERT_TRUE(worker_.PostPreview(&engine_, Preview(delivered_, 2)));
  engine_.WaitEntered();
  ASSERT_TRUE(worker_.PostTurn(&engine_, window));
  MSG message;
  // The turn is already posted, but it must wait behind the held develop, so nothing may have
  // reached the window.
  EXPECT_FALSE(PeekMessageW(&message, window, WM_DEVELOP_TURN, WM_DEVELOP_TURN, PM_NOREMOVE));
  engine_.Release();
  ASSERT_TRUE(worker_.Sync());
  // The turn was posted while the preview was running, which is enough to make its picture stale.
  EXPECT_TRUE(delivered_.scales.empty());
  ASSERT_TRUE(PeekMessageW(&message, window, WM_DEVELOP_TURN, WM_DEVELOP_TURN, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u);
  DestroyWindow(window);
}

// The callbacks write here while the test reads, hence the atomics. The slot starts at -1, a value
// no request here uses, so a missing progress call is noticed.
struct OutputLog {
  kp::Event finished{kp::Event::Mode::kAutoReset};
  std::atomic<int> done{0};
  std::atomic<int> result{0};
  std::atomic<int> slot_seen{-1};
};

void OutputFinished(void* context, tagOutputRequest* request) {
  auto* log = static_cast<OutputLog*>(context);
  log->result = request->result;
  ++log->done;
  // Signalled last, so that the result and the count are in place when the test wakes.
  log->finished.Set();
}

int OutputProgressSeen(int slot, int, int, void* context) {
  // Zero lets the develop go on; the gated engine would report failure for a negative answer.
  static_cast<OutputLog*>(context)->slot_seen = slot;
  return 0;
}

tagOutputRequest* Output(OutputLog& log) {
  auto* request = new tagOutputRequest;
  request->slot = 1;
  request->done = OutputFinished;
  request->done_context = &log;
  request->progress = OutputProgressSeen;
  request->progress_context = &log;
  return request;
}

TEST_F(EngineThread, OutputJobsReportOrDropThemselves) {
  OutputLog log;
  EXPECT_FALSE(worker_.PostFileDevelop(&engine_, Output(log))) << "no thread yet";
  ASSERT_TRUE(worker_.Start(THREAD_PRIORITY_IDLE));
  ASSERT_TRUE(worker_.PostFileDevelop(&engine_, Output(log)));
  ASSERT_TRUE(log.finished.Wait(10000));
  EXPECT_EQ(log.done, 1);
  EXPECT_EQ(log.result, kOutputSucceeded);
  EXPECT_EQ(log.slot_seen, 1);

  engine_.HoldNext();
  ASSERT_TRUE(worker_.PostFileDevelop(&engine_, Output(log)));
  engine_.WaitEntered();
  ASSERT_TRUE(worker_.PostFileDevelop(&engine_, Output(log)));  // waits behind: the running one is dropped
  engine_.Release();
  // One signal comes for the two jobs, from the second: the first was overtaken while running.
  ASSERT_TRUE(log.finished.Wait(10000));
  ASSERT_TRUE(worker_.Sync());
  EXPECT_EQ(log.done, 2) << "the dropped job calls no done function";
  // One develop from the first part and two from this one: the dropped job was still developed to
  // its end.
  EXPECT_EQ(engine_.developed, 3);
}

TEST_F(EngineThread, StartAndStopAreGuardedAndStopRunsWhatIsQueued) {
  kp::ui::null_host::MessageLog log(L"KdrkStopTarget");
  const HWND window = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
  worker_.Stop();  // not running: nothing happens
  ASSERT_TRUE(worker_.Start(THREAD_PRIORITY_BELOW_NORMAL));
  const DWORD first_id = worker_.ThreadId();
  // A second Start is refused and leaves the running thread in place, as the unchanged id shows.
  EXPECT_FALSE(worker_.Start(THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(worker_.ThreadId(), first_id);

  engine_.HoldNext();
  ASSERT_TRUE(worker_.PostPreview(&engine_, Preview(delivered_, 1)));
  engine_.WaitEntered();
  ASSERT_TRUE(worker_.PostTurn(&engine_, window));
  ASSERT_TRUE(worker_.PostTurn(&engine_, window));
  engine_.Release();
  // Both turns are still queued behind the develop when Stop is called, so it has to work through
  // the queue before the thread ends.
  worker_.Stop();
  EXPECT_FALSE(worker_.IsRunning());
  MSG message;
  int turns = 0;
  while (PeekMessageW(&message, window, WM_DEVELOP_TURN, WM_DEVELOP_TURN, PM_REMOVE)) ++turns;
  EXPECT_EQ(turns, 2) << "the calls pending at the stop ran";
  EXPECT_FALSE(worker_.PostPreview(&engine_, Preview(delivered_, 4))) << "refused and freed";
  // Without a thread Sync fails at once instead of waiting for an answer that cannot come.
  EXPECT_FALSE(worker_.Sync());
  DestroyWindow(window);
}

TEST_F(EngineThread, AnIdleWorkerRunsUnderTheIdleClass) {
  ASSERT_TRUE(worker_.Start(THREAD_PRIORITY_IDLE));
  // The thread id is passed to the Linux scheduler call as it is, so it has to be the kernel's own
  // id for the thread.
  EXPECT_EQ(sched_getscheduler(static_cast<pid_t>(worker_.ThreadId())), SCHED_IDLE);
}

// Opening fails for a camera file, and the other calls must still give harmless answers on the
// unopened engine: no image, false, an empty source path and a null DNG path.
TEST(SystemCodecEngine, OpensNothing) {
  CWICEngine engine;
  EXPECT_FALSE(engine.Open(L"/photos/a.nef", nullptr));
  EXPECT_EQ(engine.DevelopPreview(nullptr, nullptr, 1, nullptr), HIMAGE{0});
  EXPECT_FALSE(engine.DevelopToFile(nullptr, nullptr));
  EXPECT_FALSE(engine.IsParamSupported(4));
  EXPECT_STREQ(engine.GetSourcePath(), L"");
  EXPECT_EQ(engine.GetDngPath(), nullptr);
}

}  // namespace
}  // namespace kdrk
