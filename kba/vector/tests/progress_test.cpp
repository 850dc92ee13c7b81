// SPDX-License-Identifier: GPL-3.0-or-later
// The progress object seen through the process's UI manager: the percentages and texts its
// progress group's controls are given, sub-ranges, the delayed bar with the wait cursor, the
// cancel event, and the final 100 % with the bar hidden and the text cleared.
#include "kba/orv_progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kba/orv_unknown.h"
#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "platform/com/hresult.h"
#include "platform/ui/cursor.h"
#include "platform/win/sync.h"

namespace {

constexpr IID IID_ProgressRecorder = {0x5A5A0002, 0x1111, 0x2222, {3, 4, 5, 6, 7, 8, 9, 10}};

// A control of the progress group that writes down the percentages, texts and bar states.
class ProgressRecorder final : public COrvUnknown<IOrvUICtrlObject, IID_ProgressRecorder> {
 public:
  // Also told after each percentage, with the bar's state word.
  HRESULT StateChanged(uint32_t, uint32_t item, uint32_t value) override {
    // The recorder sits on both the bar and the text item, so the item number decides what is
    // kept; state changes of the text are dropped.
    if (item == kUIProgressBar) bar_states.push_back(value);
    return S_OK;
  }
  // The meaning of value depends on the item: a whole percentage for the bar, a pointer to
  // characters for the text. The text is copied into a string at once, and a null pointer is
  // written as a marker because a string cannot be built from it.
  HRESULT Invoke(uint32_t, uint32_t item, intptr_t value) override {
    if (item == kUIProgressBar) percents.push_back(static_cast<int>(value));
    if (item == kUIProgressText) texts.push_back(value ? reinterpret_cast<const char*>(value) : "<null>");
    return S_OK;
  }
  HRESULT Query(uint32_t, uint32_t, intptr_t) override { return E_NOTIMPL; }
  std::vector<int> percents;
  std::vector<std::string> texts;
  std::vector<uint32_t> bar_states;
};

// The engine with a process UI manager whose progress group has one recorder on items 4 and 5.
class ProgressTest : public ::testing::Test {
 protected:
  // The order matters: the engine must be up before its manager is asked for, and the group must
  // exist before controls are set on it. A failed ASSERT ends this method early, yet TearDown
  // still runs, which is why the pointers start as null and are checked there.
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(KvdInit(0, nullptr, nullptr), 0);
    manager_ = KvdGetGlobalUIManager(1);
    ASSERT_NE(manager_, nullptr);
    ASSERT_EQ(manager_->RegisterGroup(&GUID_UIProgress, 6, nullptr, 0, &group_), S_OK);
    recorder_ = new ProgressRecorder;
    // The fixture's own reference, which keeps the recorder readable after a progress object has
    // ended; TearDown gives it back.
    recorder_->AddRef();
    manager_->SetControl(group_, kUIProgressBar, recorder_);
    manager_->SetControl(group_, kUIProgressText, recorder_);
  }
  void TearDown() override {
    if (manager_) {
      // The group goes while the manager is still held, since the call is made through it; the
      // engine is shut down only after the manager and the recorder have been released.
      manager_->UnregisterGroup(group_);
      manager_->Release();
    }
    if (recorder_) recorder_->Release();
    KvdDone(0);
    KbaDone();
  }
  // A new progress object; the bar notices of its first report are forgotten.
  IOrvProgress* Make(HANDLE cancel = nullptr) {
    IOrvProgress* progress = nullptr;
    EXPECT_EQ(KvdCreateProgressControl(&progress, cancel), S_OK);
    // Only the bar states are cleared. The 0 % reported by the construction stays in percents, so
    // the tests expect it as their first entry.
    recorder_->bar_states.clear();
    return progress;
  }
  // Step takes the fraction by pointer, and a null pointer means that no fraction is given; this
  // wrapper supplies the address.
  static void StepTo(IOrvProgress* progress, float fraction) { progress->Step(&fraction, nullptr, nullptr); }

  IOrvUIManager* manager_ = nullptr;
  uint32_t group_ = 0;
  ProgressRecorder* recorder_ = nullptr;
};

struct Move {
  enum Kind { kStep, kPush, kNext } kind;
  // Ignored by kNext, and given as a float count for kPush, which is cast back to a whole number.
  float value;  // the fraction, or the number of even sub-ranges
  // Left empty for even sub-ranges; the test then passes a null pointer instead of weights.
  std::vector<float> weights{};
};

struct ReportCase {
  const char* name;
  std::vector<Move> moves;
  std::vector<int> reported;  // after the construction's 0
};

// Small moves are held back until they add up: 0.03 after 0 is silent, 0.06 reports 6. Weights of
// 0.25 and 0.75 end the first range at 25, and half of the second is 25 + 37.5 = 62.5, cut to 62.
// In the nested case the inner ranges split 50 to 100, so the last step is 75 + 12.5 = 87.5,
// reported as 87.
TEST_F(ProgressTest, FractionsAreReportedForwardAndInStepsAboveFivePercent) {
  const ReportCase cases[] = {
      {"backwards is not reported", {{Move::kStep, 0.5f}, {Move::kStep, 0.3f}, {Move::kStep, 0.56f}}, {50, 56}},
      {"0.95 is the end", {{Move::kStep, 0.95f}}, {100}},
      {"0.03 after 0 is too small", {{Move::kStep, 0.03f}, {Move::kStep, 0.06f}}, {6}},
      {"fractions are clamped", {{Move::kStep, 7.0f}}, {100}},
      {"weighted sub-ranges",
       {{Move::kPush, 2, {0.25f, 0.75f}}, {Move::kStep, 1.0f}, {Move::kNext, 0}, {Move::kStep, 0.5f}},
       {25, 62}},
      {"even sub-ranges nested in the second of two",
       {{Move::kPush, 2}, {Move::kNext, 0}, {Move::kPush, 2}, {Move::kStep, 1.0f}, {Move::kNext, 0}, {Move::kStep, 0.5f}},
       {50, 75, 87}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before the object is made, so that the construction's 0 belongs to this case and
    // nothing of the previous one remains.
    recorder_->percents.clear();
    IOrvProgress* progress = Make();
    for (const Move& move : c.moves) {
      if (move.kind == Move::kStep) StepTo(progress, move.value);
      if (move.kind == Move::kPush) {
        progress->PushRange(static_cast<uint32_t>(move.value), move.weights.empty() ? nullptr : move.weights.data(), 0);
      }
      if (move.kind == Move::kNext) {
        EXPECT_EQ(progress->NextRange(), S_OK);
      }
    }
    std::vector<int> expected = {0};
    expected.insert(expected.end(), c.reported.begin(), c.reported.end());
    EXPECT_EQ(recorder_->percents, expected);
    // Cleared again so that only what the release itself reports is left to compare.
    recorder_->percents.clear();
    progress->Release();
    // A case that already reached 100 expects silence at the end; one that stopped at, say, 62
    // expects a single 100.
    const std::vector<int> end = c.reported.back() == 100 ? std::vector<int>{} : std::vector<int>{100};
    EXPECT_EQ(recorder_->percents, end) << "the end shows 100 % once";
  }
}

TEST_F(ProgressTest, TheLastRangeHasNoNext) {
  IOrvProgress* progress = Make();
  progress->PushRange(2, nullptr, 0);
  EXPECT_EQ(progress->NextRange(), S_OK);
  // Past the last range the answer is S_FALSE, not an error, and the range counts as finished: the
  // 100 is recorded here, before the release.
  EXPECT_EQ(progress->NextRange(), S_FALSE);
  EXPECT_EQ(recorder_->percents, (std::vector<int>{0, 50, 100}));
  progress->Release();
}

TEST_F(ProgressTest, TextsAreShownUnlessTheRangeIsQuiet) {
  IOrvProgress* progress = Make();
  progress->Step(nullptr, nullptr, "Reading pages");
  // A small number in place of a pointer selects a stored text by its number; the expected list
  // shows which text comes back.
  progress->Step(nullptr, nullptr, reinterpret_cast<const char*>(static_cast<uintptr_t>(2243)));
  progress->PushRange(2, nullptr, 1);
  progress->Step(nullptr, nullptr, "quiet");
  // Quietness follows the innermost range: the outer one silences its text, and this nested one,
  // pushed with 0, lets texts through again.
  progress->PushRange(1, nullptr, 0);
  progress->Step(nullptr, nullptr, "loud again");
  // The empty first entry comes from the construction, and the quiet text leaves no entry at all.
  EXPECT_EQ(recorder_->texts, (std::vector<std::string>{"", "Reading pages", "Apply Styles", "loud again"}));
  EXPECT_EQ(recorder_->percents, (std::vector<int>{0})) << "a text alone moves nothing";
  recorder_->texts.clear();
  progress->Release();
  EXPECT_EQ(recorder_->texts, (std::vector<std::string>{""})) << "the end clears the text";
}

TEST_F(ProgressTest, ADelayedBarAndTheWaitCursorComeWithTheFirstStepAfterTheDelay) {
  const HCURSOR before = GetCursor();
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  // If the wait cursor were already set, the later checks could not tell whether the progress
  // object had changed it.
  ASSERT_NE(before, wait);
  IOrvProgress* progress = Make();
  EXPECT_EQ(progress->SetDelay(-1, 0), S_FALSE) << "no delay to cancel";
  EXPECT_EQ(progress->SetDelay(0, 1), S_OK);
  EXPECT_EQ(progress->SetDelay(500, 1), S_FALSE) << "a delay is pending";
  progress->ShowBar(1);
  EXPECT_TRUE(recorder_->bar_states.empty()) << "the bar waits for the delay";
  EXPECT_NE(GetCursor(), wait);
  // The delay has no effect until a step finds it over, so the loop keeps making empty steps. The
  // deadline turns a cursor that never changes into a failed check instead of an endless loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (GetCursor() != wait && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    progress->Step(nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(recorder_->bar_states, (std::vector<uint32_t>{kUIStateShown}));
  // The manager's own record of the state is read as well, so the test does not rest on the notice
  // to the recorder alone.
  uint32_t state = 0;
  manager_->GetState(group_, kUIProgressBar, &state);
  EXPECT_EQ(state, kUIStateShown);
  progress->Release();
  EXPECT_EQ(GetCursor(), before) << "the cursor comes back";
  manager_->GetState(group_, kUIProgressBar, &state);
  EXPECT_EQ(state, 0u) << "the bar is hidden at the end";
}

TEST_F(ProgressTest, TheBarShowsAtOnceWithoutADelayAndACancelledDelayKeepsItHidden) {
  IOrvProgress* progress = Make();
  progress->ShowBar(1);
  progress->ShowBar(1);
  progress->ShowBar(0);
  // Three calls but two notices: showing a bar that is already shown is not passed on.
  EXPECT_EQ(recorder_->bar_states, (std::vector<uint32_t>{kUIStateShown, 0}));
  // Ten seconds is far longer than the test takes, so the delay cannot run out before it is
  // cancelled.
  EXPECT_EQ(progress->SetDelay(10000, 0), S_OK);
  progress->ShowBar(1);
  EXPECT_EQ(progress->SetDelay(-1, 0), S_OK);
  // An empty step is what would bring up a delayed bar, so it is made here to show that cancelling
  // dropped the request as well.
  progress->Step(nullptr, nullptr, nullptr);
  EXPECT_EQ(recorder_->bar_states.size(), 2u) << "a cancelled delay shows nothing";
  progress->Release();
}

TEST_F(ProgressTest, ACancelSignalIsAnsweredWithoutStoppingTheReports) {
  // A manual-reset event starting unsignalled: once set it stays set, so checking it does not use
  // the signal up.
  HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(cancel, nullptr);
  IOrvProgress* progress = Make(cancel);
  float half = 0.5f;
  EXPECT_EQ(progress->Step(&half, nullptr, nullptr), S_OK);
  SetEvent(cancel);
  float more = 0.7f;
  // The cancel request shows only in the return value; the same step still reports its 70, and
  // stopping is left to the caller.
  EXPECT_EQ(progress->Step(&more, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(recorder_->percents, (std::vector<int>{0, 50, 70}));
  progress->Release();
  // The event is closed only after the progress object that was given it has been released.
  CloseHandle(cancel);
}

// Uses no fixture, because SetUp there would create the manager whose absence is tested here.
TEST(ProgressWithoutManager, ReportsNothingAndStillAnswersCancellation) {
  KbaInit();
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), 0);
  // Asked with 0, the function does not create a manager, whereas the fixture asks with 1 and gets
  // one.
  ASSERT_EQ(KvdGetGlobalUIManager(0), nullptr);
  // The event is created already signalled, so the very first step must answer S_FALSE.
  HANDLE cancel = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  IOrvProgress* progress = nullptr;
  ASSERT_EQ(KvdCreateProgressControl(&progress, cancel), S_OK);
  float half = 0.5f;
  EXPECT_EQ(progress->Step(&half, nullptr, "text"), S_FALSE);
  EXPECT_EQ(progress->ShowBar(1), S_OK);
  void* same = nullptr;
  EXPECT_EQ(progress->QueryInterface(IID_IOrvProgress, &same), S_OK);
  EXPECT_EQ(same, progress);
  // QueryInterface added a second reference, so two releases are needed, and the second must bring
  // the count to 0.
  progress->Release();
  EXPECT_EQ(progress->Release(), 0u);
  CloseHandle(cancel);
  EXPECT_EQ(KvdCreateProgressControl(nullptr, nullptr), E_INVALIDARG);
  KvdDone(0);
  KbaDone();
}

}  // namespace
