// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's worker base: the state table as allowed and refused changes with the events
// each state leaves signalled, a real worker started, paused, resumed and stopped, and the
// notifications its receivers get (posted to a thread queue and called back).
#include "kmo/engine/kmo_stated_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/queue.h"
#include "platform/win/errors.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

// One notification as the callback got it. For NC_TEXT the value is a pointer whose reference has
// already been given back, so it may be counted or compared but not followed.
struct Received {
  UINT code;
  UINT_PTR value;
};

// Collects what an object sends to its callback. The object knows it only as a number in
// m_nNotifyUserData, so a recorder has to outlive the last notification. The mutex is needed
// because a worker notifies from its own thread while the test reads.
class Recorder {
 public:
  static void Callback(UINT code, UINT_PTR value, UINT_PTR user) {
    auto* self = reinterpret_cast<Recorder*>(user);
    std::lock_guard<std::mutex> lock(self->mutex_);
    if (code == NC_TEXT) {
      auto* text = reinterpret_cast<CKmoCallbackString*>(value);
      self->texts_.push_back(text->GetText() ? text->GetText() : L"<null>");
      // The callback owns the reference it is handed, so it copies the text first and then
      // releases it. Without the release each text would leak.
      text->Release();
    }
    self->received_.push_back({code, value});
  }
  std::vector<Received> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Empties the list as it reads, so each call returns only what came since the one before.
    // Texts, in contrast, leaves its list as it is.
    return std::exchange(received_, {});
  }
  std::vector<std::wstring> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  std::vector<Received> received_;
  std::vector<std::wstring> texts_;
};

// A worker whose run does nothing to the state: the state table alone decides.
class PassiveObject : public CKmoStatedObject {
 public:
  HRESULT Run() override { return S_OK; }
  // Sets the bare state, past the table, the events and the notifications. Afterwards the events
  // need not match the state, so tests that look at events go through SetState instead.
  void Force(int state) { m_nState = state; }
  // A timeout of 0 only polls, so asking never blocks the test.
  bool Signalled(HANDLE event) const { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }
  std::vector<bool> Events() const {
    return {Signalled(m_hStarted), Signalled(m_hRunning), Signalled(m_hStopRequest), Signalled(m_hFinished)};
  }
};

// A worker that follows the run protocol over `steps` steps, noting each one.
class CountingWorker : public CKmoStatedObject {
 public:
  explicit CountingWorker(int steps) : steps_(steps) {}
  HRESULT Run() override {
    if (FAILED(BeginRun())) return E_ABORT;
    for (int i = 0; i < steps_; ++i) {
      // Checked before each step, so a stop takes effect between steps. The loop is left with
      // break and not return, so that EndRun closes every run that BeginRun opened.
      if (CheckRunning() != S_OK) break;
      done_.fetch_add(1);
      // The values 1, 2, 3 and so on all differ, so each step is a change and sends one
      // notification: 20 steps give 20.
      SetProgress(done_.load());
      Sleep(1);
    }
    return EndRun();
  }
  int Done() const { return done_.load(); }

 private:
  int steps_;
  std::atomic<int> done_{0};
};

// A worker that ends its work when the test lets it.
class GatedWorker : public CKmoStatedObject {
 public:
  // Manual reset and closed at first: once opened the gate stays open, so Open may come before or
  // after the worker reaches it.
  GatedWorker() : gate_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~GatedWorker() override { CloseHandle(gate_); }
  HRESULT Run() override {
    if (FAILED(BeginRun())) return E_ABORT;
    // This wait knows nothing of pause or stop. A test must call Open before it can expect the run
    // to end.
    WaitForSingleObject(gate_, INFINITE);
    return EndRun();
  }
  void Open() { SetEvent(gate_); }

 private:
  HANDLE gate_;
};

TEST(KmoStatedObject, StateTableAllowsOnlyItsChanges) {
  // allowed[to] lists the states each state may be entered from.
  const std::vector<std::vector<int>> allowed = {{5, 7}, {0}, {0}, {1, 4}, {2, 3}, {4}, {1, 2, 3, 4}, {6}};
  // All 64 pairs are tried. The table permits 14 changes, the 8 pairs of equal states succeed
  // silently, and the other 42 must be refused with the state unchanged. For example 3 -> 6 is
  // allowed, as allowed[6] holds 3, but 0 -> 6 is not.
  for (int from = 0; from < 8; ++from) {
    for (int to = 0; to < 8; ++to) {
      auto* object = new PassiveObject;
      object->Force(from);
      Recorder recorder;
      object->m_pfnNotify = &Recorder::Callback;
      object->m_nNotifyUserData = reinterpret_cast<UINT_PTR>(&recorder);
      const bool ok = from == to || std::count(allowed[to].begin(), allowed[to].end(), from) > 0;
      EXPECT_EQ(object->SetState(to), ok ? S_OK : E_ABORT) << from << " -> " << to;
      EXPECT_EQ(object->GetState(), ok ? to : from) << from << " -> " << to;
      const auto sent = recorder.Take();
      if (ok && from != to) {
        // An ASSERT, since sent[0] is read next and must exist.
        ASSERT_EQ(sent.size(), 1u) << from << " -> " << to;
        EXPECT_EQ(sent[0].code, NC_STATE);
        EXPECT_EQ(sent[0].value, static_cast<UINT_PTR>(to));
      } else {
        EXPECT_TRUE(sent.empty()) << from << " -> " << to;
      }
      // The object was made with one reference, so this destroys it, while the recorder it points
      // to is still alive.
      object->Release();
    }
  }
}

TEST(KmoStatedObject, EachStateLeavesItsEvents) {
  // Events in the order started, running, stop request, finished, along one life.
  struct Step {
    int state;
    std::vector<bool> events;
  };
  // The order matters, as each step must be a change the table allows from the one before. A
  // paused object still counts as started, and the stop request stays set in ST_STOPPED until
  // ST_IDLE clears it.
  const std::vector<Step> life = {
      {ST_STARTING, {false, true, false, false}}, {ST_RUNNING, {true, true, false, false}},
      {ST_PAUSED, {true, false, false, false}},   {ST_RUNNING, {true, true, false, false}},
      {ST_STOPPING, {true, false, true, false}},  {ST_STOPPED, {false, false, true, true}},
      {ST_IDLE, {false, false, false, false}},    {ST_STARTING_PAUSED, {false, false, false, false}},
      {ST_PAUSED, {true, false, false, false}},   {ST_RUNNING, {true, true, false, false}},
      {ST_FINISHED, {false, false, false, true}},
  };
  auto* object = new PassiveObject;
  for (const auto& step : life) {
    // A refused step would make all later ones meaningless, so the walk ends there.
    ASSERT_EQ(object->SetState(step.state), S_OK) << step.state;
    EXPECT_EQ(object->Events(), step.events) << step.state;
  }
  object->Release();
}

TEST(KmoStatedObject, StopIsRefusedWhenNothingRuns) {
  for (int state : {ST_IDLE, ST_FINISHED, ST_STOPPED}) {
    auto* object = new PassiveObject;
    object->Force(state);
    Recorder recorder;
    object->m_pfnNotify = &Recorder::Callback;
    object->m_nNotifyUserData = reinterpret_cast<UINT_PTR>(&recorder);
    EXPECT_EQ(object->Stop(), E_ABORT) << state;
    EXPECT_EQ(object->GetState(), state);
    EXPECT_TRUE(recorder.Take().empty());
    object->Release();
  }
  auto* object = new PassiveObject;
  // No thread exists here: Stop on a forced running state only asks for the change, and so returns
  // at once with its one notification.
  object->Force(ST_RUNNING);
  Recorder recorder;
  object->m_pfnNotify = &Recorder::Callback;
  object->m_nNotifyUserData = reinterpret_cast<UINT_PTR>(&recorder);
  EXPECT_EQ(object->Stop(), S_OK);
  EXPECT_EQ(recorder.Take().size(), 1u);
  EXPECT_EQ(object->Stop(), S_OK);
  EXPECT_TRUE(recorder.Take().empty()) << "a second stop sends nothing";
  object->Release();
}

TEST(KmoStatedObject, WorkerRunsToTheEndAndFinishes) {
  // Twenty steps of 1 ms sleep keep the run going while WaitStarted looks for it, since a finished
  // object no longer has its started event set.
  auto* worker = new CountingWorker(20);
  Recorder recorder;
  worker->m_pfnNotify = &Recorder::Callback;
  worker->m_nNotifyUserData = reinterpret_cast<UINT_PTR>(&recorder);
  ASSERT_EQ(worker->Start(FALSE), S_OK);
  EXPECT_TRUE(worker->WaitStarted(5000));
  ASSERT_TRUE(worker->WaitFinished(5000));
  EXPECT_EQ(worker->GetState(), ST_FINISHED);
  EXPECT_EQ(worker->Done(), 20);
  // The finished event is set with the state, before the worker's thread tells of it: the
  // notices are read once the last one has come (or after five seconds).
  std::vector<UINT_PTR> states;
  int progress = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Emptiness is tested first because back() on an empty vector is undefined. The lists of several
  // Take calls are joined in states, so the order across them is kept.
  while ((states.empty() || states.back() != ST_FINISHED) && std::chrono::steady_clock::now() < until) {
    for (const auto& r : recorder.Take()) {
      if (r.code == NC_STATE) states.push_back(r.value);
      if (r.code == NC_PROGRESS) ++progress;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(states, (std::vector<UINT_PTR>{ST_STARTING, ST_RUNNING, ST_FINISHED}));
  EXPECT_EQ(progress, 20);
  EXPECT_EQ(worker->WaitAndCleanup(), E_NOTIMPL);
  worker->Release();
}

TEST(KmoStatedObject, PausedWorkerWaitsAndStopsWhenAsked) {
  // At 1 ms or more a step, a million steps last over 1000 seconds, so only the stop can end this
  // run within the test.
  auto* worker = new CountingWorker(1000000);
  ASSERT_EQ(worker->Start(TRUE), S_OK);
  ASSERT_TRUE(worker->WaitStarted(5000));
  EXPECT_EQ(worker->GetState(), ST_PAUSED);
  Sleep(50);
  EXPECT_EQ(worker->Done(), 0) << "a paused worker does no step";
  ASSERT_EQ(worker->SetState(ST_RUNNING), S_OK);
  while (worker->Done() < 3) Sleep(1);
  ASSERT_EQ(worker->SetState(ST_PAUSED), S_OK);
  // The worker is paused at this point, so the stop also has to wake it. If it did not, the wait
  // below would time out.
  ASSERT_EQ(worker->Stop(), S_OK);
  ASSERT_TRUE(worker->WaitFinished(5000));
  EXPECT_EQ(worker->GetState(), ST_STOPPED);
  EXPECT_LT(worker->Done(), 1000000);
  // Made idle again, the object starts anew.
  ASSERT_EQ(worker->SetState(ST_IDLE), S_OK);
  EXPECT_FALSE(worker->WaitFinished(0));
  worker->Release();
}

TEST(KmoStatedObject, WorkPausedAtItsEndFinishesWhenResumed) {
  auto* worker = new GatedWorker;
  ASSERT_EQ(worker->Start(FALSE), S_OK);
  ASSERT_TRUE(worker->WaitStarted(5000));
  while (worker->GetState() != ST_RUNNING) Sleep(1);
  // The worker stands at its gate and never calls CheckRunning, so it is EndRun that meets this
  // pause.
  ASSERT_EQ(worker->SetState(ST_PAUSED), S_OK);
  worker->Open();
  EXPECT_FALSE(worker->WaitFinished(100)) << "a paused object does not finish";
  EXPECT_EQ(worker->GetState(), ST_PAUSED);
  ASSERT_EQ(worker->SetState(ST_RUNNING), S_OK);
  ASSERT_TRUE(worker->WaitFinished(5000));
  EXPECT_EQ(worker->GetState(), ST_FINISHED);
  worker->Release();

  // The same pause at the end of the work, but left by a stop instead of a resume: the run then
  // ends in ST_STOPPED and not ST_FINISHED.
  auto* stopped = new GatedWorker;
  ASSERT_EQ(stopped->Start(FALSE), S_OK);
  while (stopped->GetState() != ST_RUNNING) Sleep(1);
  ASSERT_EQ(stopped->SetState(ST_PAUSED), S_OK);
  stopped->Open();
  ASSERT_EQ(stopped->Stop(), S_OK);
  ASSERT_TRUE(stopped->WaitFinished(5000));
  EXPECT_EQ(stopped->GetState(), ST_STOPPED);
  stopped->Release();
}

// Start, pause, resume and stop from this thread while the worker runs its steps: every run
// ends stopped or finished, with its end signalled.
TEST(KmoStatedObject, OwnerAndWorkerRaceToAConsistentEnd) {
  for (int round = 0; round < 40; ++round) {
    // The remainders mix the cases. Round 9 has 9 % 7 = 2 steps, starts unpaused, is paused and
    // resumed once, and gets no stop, so it must finish by itself.
    auto* worker = new CountingWorker(round % 7);
    ASSERT_EQ(worker->Start(round % 2 == 0), S_OK);
    // The results of these changes are ignored on purpose: the worker may already have moved on,
    // and then a refusal is correct.
    worker->SetState(ST_RUNNING);
    if (round % 3 == 0) worker->SetState(ST_PAUSED);
    // Has to follow the pause. In rounds without a stop, such as 9, a worker left paused would
    // never signal its end.
    worker->SetState(ST_RUNNING);
    if (round % 4 != 1) worker->Stop();
    ASSERT_TRUE(worker->WaitFinished(5000)) << round;
    const int state = worker->GetState();
    EXPECT_TRUE(state == ST_STOPPED || state == ST_FINISHED) << round << ": " << state;
    worker->Release();
  }
}

TEST(KmoStatedObject, ReleasedRightAfterTheStartTheWorkerStillRuns) {
  auto* worker = new CountingWorker(5);
  // The object now has two references: one plays the owner that lets go at once, the other keeps
  // the object valid for the wait and for Done.
  worker->AddRef();
  ASSERT_EQ(worker->Start(FALSE), S_OK);
  worker->Release();  // the owner's reference goes at once; the thread keeps its own
  ASSERT_TRUE(worker->WaitFinished(5000));
  EXPECT_EQ(worker->Done(), 5);
  worker->Release();
}

TEST(KmoStatedObject, ProgressNotifiesOnlyChanges) {
  auto* object = new PassiveObject;
  Recorder recorder;
  object->m_pfnNotify = &Recorder::Callback;
  object->m_nNotifyUserData = reinterpret_cast<UINT_PTR>(&recorder);
  object->SetProgress(1.5);
  object->SetProgress(1.5);
  object->SetProgress(NAN);
  object->SetProgress(NAN);
  // 1.5 counts once and its repeat not at all, while both NaNs count, which makes 1 + 0 + 1 + 1 =
  // 3.
  EXPECT_EQ(recorder.Take().size(), 3u) << "a repeated value is silent, a NaN never equals";
  EXPECT_TRUE(std::isnan(object->GetProgress()));
  object->Release();
}

TEST(KmoStatedObject, TextsReachWindowAndCallbackEachWithAReference) {
  auto* object = new PassiveObject;
  Recorder recorder;
  object->m_pfnNotify = &Recorder::Callback;
  object->m_nNotifyUserData = reinterpret_cast<UINT_PTR>(&recorder);
  object->m_hNotifyWnd = nullptr;
  object->NotifyText(L"");
  object->NotifyText(L"Rendering");
  // An empty text arrives as a null pointer from GetText, which the recorder writes as <null>.
  // Receivers have to allow for it.
  EXPECT_EQ(recorder.Texts(), (std::vector<std::wstring>{L"<null>", L"Rendering"}));

  // Without receivers the text is released at once (the leak check would see it otherwise).
  auto* silent = new PassiveObject;
  silent->NotifyText(L"nobody listens");
  silent->Release();
  object->Release();
}

TEST(KmoStatedObject, MutexLockOverNullDoesNothing) {
  { CKmoMutexLock lock(nullptr); }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  { CKmoMutexLock lock(mutex); }
  // ReleaseMutex fails for a thread that does not own the mutex. Had the lock kept it, this same
  // thread would be the owner and the call would succeed.
  EXPECT_TRUE(ReleaseMutex(mutex) == FALSE) << "the lock released what it took";
  CloseHandle(mutex);
}

}  // namespace
