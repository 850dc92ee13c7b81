// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history of a real document, driven with records that change a value of the test's
// own and report every replay, so that each call's effect on the steps can be seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/engine_services.h"
#include "kba/orv_undo.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/document/tests/recording_view.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/render/paint_server.h"

namespace kelvo::test {
namespace {

// The value the records change and the order in which they were replayed.
struct Ledger {
  int value = 0;
  std::vector<std::string> log;
};

// Adds `delta` to the ledger's value on redo and takes it off on undo; fails the replays it is
// told to fail.
class CountingRecord final : public COrvUnknown<IOrvUndoRecord, IID_IOrvUndoRecord> {
 public:
  CountingRecord(Ledger* ledger, int delta, std::string tag) : ledger_(ledger), delta_(delta), tag_(std::move(tag)) {}
  HRESULT Undo(RECT* dirty, IUnknown*) override { return Apply(-delta_, "u", dirty); }
  HRESULT Redo(RECT* dirty, IUnknown*) override { return Apply(delta_, "r", dirty); }
  bool fail_undo = false;
  bool fail_redo = false;

 private:
  HRESULT Apply(int delta, const char* how, RECT* dirty) {
    if ((delta < 0 && delta_ > 0 ? fail_undo : fail_redo)) return E_FAIL;
    ledger_->value += delta;
    ledger_->log.push_back(how + tag_);
    dirty->right = 10;
    return S_OK;
  }
  Ledger* ledger_;
  int delta_;
  std::string tag_;
};

class UndoManagerTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_EQ(document_->GetUndoManager(&manager_), S_OK);
    document_->SetDirty(0);
  }
  void TearDown() override {
    if (manager_) manager_->Release();
    DocumentTest::TearDown();
  }
  // Records one step of the given deltas, each applied as it is recorded.
  std::vector<CountingRecord*> Step(const char* name, std::vector<int> deltas) {
    std::vector<CountingRecord*> made;
    EXPECT_EQ(manager_->StartTracking(nullptr, name), S_OK);
    for (int delta : deltas) {
      auto* record = new CountingRecord(&ledger_, delta, std::to_string(delta));
      ledger_.value += delta;
      EXPECT_EQ(manager_->AddRecord(record), S_OK);
      made.push_back(record);
    }
    EXPECT_EQ(manager_->StopTracking(), S_OK);
    return made;
  }
  std::string UndoName() {
    const char* name = nullptr;
    manager_->GetUndoName(&name);
    return name ? name : "(none)";
  }
  std::string RedoName() {
    const char* name = nullptr;
    manager_->GetRedoName(&name);
    return name ? name : "(none)";
  }
  CUndoManager& Manager() { return *static_cast<CUndoManager*>(manager_); }

  IOrvUndoManager* manager_ = nullptr;
  Ledger ledger_;
};

TEST_F(UndoManagerTest, StepsUndoAndRedoWholeInOrder) {
  Step("first", {1, 2});
  Step("second", {10, 20});
  EXPECT_EQ(ledger_.value, 33);
  EXPECT_EQ(UndoName(), "second");
  EXPECT_EQ(manager_->Undo(), S_OK);
  EXPECT_EQ(ledger_.value, 3);
  EXPECT_EQ(ledger_.log, (std::vector<std::string>{"u20", "u10"}));
  EXPECT_EQ(UndoName(), "first");
  EXPECT_EQ(RedoName(), "second");
  EXPECT_EQ(manager_->Undo(), S_OK);
  EXPECT_EQ(manager_->Undo(), S_FALSE);
  EXPECT_EQ(ledger_.value, 0);
  EXPECT_EQ(manager_->Redo(), S_OK);
  EXPECT_EQ(manager_->Redo(), S_OK);
  EXPECT_EQ(manager_->Redo(), S_FALSE);
  EXPECT_EQ(ledger_.value, 33);
  EXPECT_EQ(ledger_.log, (std::vector<std::string>{"u20", "u10", "u2", "u1", "r1", "r2", "r10", "r20"}));
  EXPECT_EQ(RedoName(), "(none)");
}

TEST_F(UndoManagerTest, ReplaySendsEventsInsideViewBrackets) {
  Step("moved", {1});
  observer_.reports.clear();
  ASSERT_EQ(manager_->Undo(), S_OK);
  EXPECT_EQ(observer_.reports, (std::vector<Report>{Event(413), View(8), View(9), Event(414)}));
  EXPECT_EQ(data_->IsDirty(0), 1);
}

// The document's views draw their page again once a replay has let them draw: nothing else
// tells them that objects went or came back.
TEST_F(UndoManagerTest, ReplayRedrawsEveryViewAfterItsBracket) {
  std::vector<std::string> log;
  auto* view = new RecordingView("v", &log);
  view->AddRef();
  view->page = 1;
  ASSERT_NE(data_->GetPaintServer()->AddView(view), nullptr);
  Step("drawn", {1});
  for (HRESULT (IOrvUndoManager::*replay)() : {&IOrvUndoManager::Undo, &IOrvUndoManager::Redo}) {
    log.clear();
    EXPECT_EQ((manager_->*replay)(), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"v Command 8", "v Command 9", "v DrawDocument all"}));
  }
  data_->GetPaintServer()->RemoveView(view);
  view->Release();
}

TEST_F(UndoManagerTest, NestingMakesOneStepAndAnEmptyStepNone) {
  EXPECT_EQ(manager_->StartTracking(nullptr, "outer"), S_OK);
  EXPECT_EQ(manager_->StartTracking(nullptr, "inner"), S_OK);
  EXPECT_EQ(manager_->AddRecord(new CountingRecord(&ledger_, 1, "1")), S_OK);
  EXPECT_EQ(manager_->Undo(), E_UNEXPECTED);
  const char* name = nullptr;
  EXPECT_EQ(manager_->GetUndoName(&name), E_UNEXPECTED);
  EXPECT_EQ(manager_->StopTracking(), S_OK);
  EXPECT_EQ(data_->IsDirty(0), 0);  // only the outermost stop marks the document
  EXPECT_EQ(manager_->StopTracking(), S_OK);
  EXPECT_EQ(manager_->StopTracking(), E_UNEXPECTED);
  EXPECT_EQ(Manager().StepCount(), 1u);
  EXPECT_EQ(Manager().RecordCount(), 1u);
  EXPECT_EQ(UndoName(), "outer");
  document_->SetDirty(0);
  EXPECT_EQ(manager_->StartTracking(nullptr, "nothing"), S_OK);
  EXPECT_EQ(manager_->StopTracking(), S_OK);
  EXPECT_EQ(Manager().StepCount(), 1u);
  EXPECT_EQ(data_->IsDirty(0), 1);
}

TEST_F(UndoManagerTest, SuspendedRecordingDropsRecordsAndReplaysRecordNothing) {
  EXPECT_EQ(manager_->DisableTracking(), S_OK);
  EXPECT_EQ(manager_->StartTracking(nullptr, "x"), S_FALSE);
  EXPECT_EQ(manager_->IsTracking(), 0);
  EXPECT_EQ(KvdUndoIsTracking(document_), 0);
  EXPECT_EQ(manager_->EnableTracking(), S_OK);
  EXPECT_EQ(KvdUndoStartTracking(document_, nullptr, "open"), S_OK);
  EXPECT_EQ(KvdUndoIsTracking(document_), 1);
  EXPECT_EQ(KvdUndoDisableTracking(document_), S_OK);
  EXPECT_EQ(manager_->IsTracking(), 0);
  auto* dropped = new CountingRecord(&ledger_, 1, "1");
  dropped->AddRef();
  EXPECT_EQ(manager_->AddRecord(dropped), S_OK);
  EXPECT_EQ(dropped->Release(), 0u);  // the manager kept no reference
  EXPECT_EQ(manager_->StopTracking(), S_FALSE);
  EXPECT_EQ(KvdUndoEnableTracking(document_), S_OK);
  EXPECT_EQ(KvdUndoStopTracking(document_), S_OK);
  EXPECT_EQ(Manager().StepCount(), 0u);

  // A record that opens a step of its own while it is replayed is not recorded.
  class Reentrant final : public COrvUnknown<IOrvUndoRecord, IID_IOrvUndoRecord> {
   public:
    explicit Reentrant(IOrvUndoManager* manager) : manager_(manager) {}
    HRESULT Undo(RECT*, IUnknown*) override { return Nested(); }
    HRESULT Redo(RECT*, IUnknown*) override { return Nested(); }
    std::vector<HRESULT> answers;

   private:
    HRESULT Nested() {
      answers.push_back(manager_->StartTracking(nullptr, "during"));
      answers.push_back(manager_->IsTracking());
      return S_OK;
    }
    IOrvUndoManager* manager_;
  };
  auto* reentrant = new Reentrant(manager_);
  reentrant->AddRef();
  ASSERT_EQ(manager_->StartTracking(nullptr, "replayed"), S_OK);
  ASSERT_EQ(manager_->AddRecord(reentrant), S_OK);
  ASSERT_EQ(manager_->StopTracking(), S_OK);
  ASSERT_EQ(manager_->Undo(), S_OK);
  EXPECT_EQ(reentrant->answers, (std::vector<HRESULT>{S_FALSE, 0}));
  EXPECT_EQ(manager_->IsTracking(), 0);
  EXPECT_EQ(Manager().StepCount(), 1u);
  reentrant->Release();
}

TEST_F(UndoManagerTest, NewStepForgetsRedoAndRevertRefusesWhileUndone) {
  EXPECT_EQ(manager_->Revert(0), S_FALSE);
  Step("a", {1});
  Step("b", {2});
  Step("c", {4});
  ASSERT_EQ(manager_->Undo(), S_OK);
  ASSERT_EQ(manager_->Undo(), S_OK);
  EXPECT_EQ(manager_->Revert(0), E_UNEXPECTED);
  Step("d", {8});
  EXPECT_EQ(Manager().StepCount(), 2u);
  EXPECT_EQ(manager_->Redo(), S_FALSE);
  EXPECT_EQ(manager_->Revert(1), E_NOTIMPL);
  EXPECT_EQ(KvdUndoRevert(document_, 0), S_OK);
  EXPECT_EQ(UndoName(), "a");
  EXPECT_EQ(ledger_.value, 9);  // revert takes nothing back
  ASSERT_EQ(manager_->Undo(), S_OK);
  EXPECT_EQ(KvdUndoFlushRedo(document_), S_OK);
  EXPECT_EQ(Manager().StepCount(), 0u);
  EXPECT_EQ(KvdUndoFlushRedo(nullptr), E_INVALIDARG);
  EXPECT_EQ(KvdUndoStartTracking(manager_, nullptr, "x"), E_INVALIDARG);  // not a document
}

TEST_F(UndoManagerTest, HistoryIsTrimmedBeyondTheLimitOnlyWhenLarge) {
  struct Case {
    int32_t limit;
    int steps;
    int records;
    size_t kept;
  };
  for (const Case& c : {Case{2, 3, 200, 2}, Case{2, 150, 1, 100}, Case{20, 30, 1, 30}, Case{20, 30, 60, 20}}) {
    ASSERT_EQ(manager_->Flush(0), S_OK);
    ASSERT_EQ(manager_->SetLimit(c.limit), S_OK);
    for (int s = 0; s < c.steps; ++s) Step("s", std::vector<int>(c.records, 1));
    EXPECT_EQ(Manager().StepCount(), c.kept) << c.limit << ' ' << c.steps << ' ' << c.records;
  }
  // Undone steps are not counted and not cut.
  ASSERT_EQ(manager_->Flush(0), S_OK);
  ASSERT_EQ(manager_->SetLimit(20), S_OK);
  for (int s = 0; s < 25; ++s) Step("s", std::vector<int>(60, 1));
  for (int s = 0; s < 15; ++s) ASSERT_EQ(manager_->Undo(), S_OK);
  ASSERT_EQ(manager_->SetLimit(1), S_OK);
  EXPECT_EQ(Manager().StepCount(), 16u);
  EXPECT_EQ(manager_->Undo(), S_OK);
  EXPECT_EQ(manager_->Undo(), S_FALSE);
}

TEST_F(UndoManagerTest, NamesFromStringIdsAndMissingOnes) {
  char* expected = KvdLoadString(nullptr, 2284);
  ASSERT_NE(expected, nullptr);
  Step(reinterpret_cast<const char*>(uintptr_t{2284}), {1});
  EXPECT_EQ(UndoName(), "Insert Object");
  EXPECT_EQ(UndoName(), expected);
  KvdFreeLoadedString(expected);
  ASSERT_EQ(KvdLoadString(nullptr, 65000), nullptr);
  Step(reinterpret_cast<const char*>(uintptr_t{65000}), {1});
  const char* name = "set";
  EXPECT_EQ(manager_->GetUndoName(&name), S_OK);
  EXPECT_EQ(name, nullptr);
}

// A failing record stops the replay: the records already replayed come back, the record's
// failure is answered, and the steps that no longer fit the document are removed.
TEST_F(UndoManagerTest, FailingRecordStopsReplayAndDropsInvalidSteps) {
  Step("a", {1});
  auto b = Step("b", {2, 4, 8});
  Step("c", {16});
  ASSERT_EQ(manager_->Undo(), S_OK);  // c undone
  b[0]->fail_undo = true;             // the oldest record of b, replayed last
  ledger_.log.clear();
  EXPECT_EQ(manager_->Undo(), E_FAIL);
  EXPECT_EQ(ledger_.log, (std::vector<std::string>{"u8", "u4", "r4", "r8"}));
  EXPECT_EQ(ledger_.value, 15);  // as after b
  EXPECT_EQ(Manager().StepCount(), 1u);  // a and b are gone, c can still be redone
  EXPECT_EQ(manager_->Undo(), S_FALSE);
  EXPECT_EQ(manager_->Redo(), S_OK);
  EXPECT_EQ(ledger_.value, 31);

  auto d = Step("d", {32});
  auto e = Step("e", {64, 128});
  ASSERT_EQ(manager_->Undo(), S_OK);
  ASSERT_EQ(manager_->Undo(), S_OK);
  e[1]->fail_redo = true;
  EXPECT_EQ(manager_->Redo(), S_OK);  // d again
  EXPECT_EQ(manager_->Redo(), E_FAIL);
  EXPECT_EQ(ledger_.value, 63);  // as before e
  EXPECT_EQ(RedoName(), "(none)");
  EXPECT_EQ(UndoName(), "d");
  (void)d;

  // Records that cannot be brought back leave no step that fits.
  auto f = Step("f", {256, 512});
  f[1]->fail_redo = true;  // the newer record, replayed first on undo, refuses to come back
  f[0]->fail_undo = true;
  EXPECT_EQ(manager_->Undo(), E_FAIL);
  EXPECT_EQ(Manager().StepCount(), 0u);
}

}  // namespace
}  // namespace kelvo::test
