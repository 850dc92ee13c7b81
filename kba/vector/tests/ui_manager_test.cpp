// SPDX-License-Identifier: GPL-3.0-or-later
// The UI manager: group records and their first states, state changes and the notices to
// controls, the thread rule (controls are called only on the manager's own thread, while states
// change from anywhere), and the process's manager with the dialog-data lookup.
#include "kba/vector/engine/ui_manager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kba/orv_unknown.h"
#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"
#include "platform/com/hresult.h"

namespace {

// Drives a UI manager through its interface with hand-written controls, and checks the returned
// codes, the state words and what the controls were told. A test registers a group, puts a control
// at one of its items, then changes states or invokes, and the manager calls back into the
// control. Manager and control are reference counted on both sides, so most of the care here goes
// into who holds the last reference. The last test turns to the manager shared by the process,
// which needs the engine started first.
constexpr IID IID_IOrvUICtrlObject = {0x5A5A0001, 0x1111, 0x2222, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr GUID kGroup = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

// A control that writes down what it is told and answers queries with 42.
class Recorder final : public COrvUnknown<IOrvUICtrlObject, IID_IOrvUICtrlObject> {
 public:
  // The group index is dropped and the calls are kept in order, so a test can compare the whole
  // history of notices at once.
  HRESULT StateChanged(uint32_t, uint32_t item, uint32_t value) override {
    told.push_back({item, value});
    return S_OK;
  }
  HRESULT Invoke(uint32_t, uint32_t, intptr_t) override {
    ++invoked;
    return S_OK;
  }
  // The address travels as an integer and eight bytes are written through it, so a caller has to
  // pass the address of an int64_t.
  HRESULT Query(uint32_t, uint32_t, intptr_t value) override {
    *reinterpret_cast<int64_t*>(value) = 42;
    return S_OK;
  }
  std::vector<std::pair<uint32_t, uint32_t>> told;
  int invoked = 0;
};

struct Manager {
  // The reference taken by QueryInterface is the one the destructor gives back; the constructing
  // call's own pointer is not released.
  Manager() { EXPECT_EQ(KvdConstructUIManager(0)->QueryInterface(IID_IOrvUIManager, reinterpret_cast<void**>(&it)), S_OK); }
  ~Manager() { it->Release(); }
  IOrvUIManager* it = nullptr;
};

TEST(UIManager, GroupsAndTheirFirstStates) {
  Manager m;
  uint32_t own[3] = {99, 99, 99};
  uint32_t index = 77;
  // The 99s are overwritten with 12, which is the enabled bit 4 and the shown bit 8. The fourth
  // argument picks the start: 0 gives this, 1 in the next registration clears the host's array.
  ASSERT_EQ(m.it->RegisterGroup(&kGroup, 3, own, 0, &index), S_OK);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(own[2], 12u) << "the host's array starts enabled and shown";
  uint32_t cleared[2] = {9, 9};
  ASSERT_EQ(m.it->RegisterGroup(nullptr, 2, cleared, 1, &index), S_OK);
  EXPECT_EQ(cleared[0], 0u);
  ASSERT_EQ(m.it->RegisterGroup(nullptr, 2, nullptr, 0, &index), S_OK);
  uint32_t* states = nullptr;
  ASSERT_EQ(m.it->GetStateArray(index, &states), S_OK);
  EXPECT_EQ(states[1], 0u) << "an array made here starts at 0";
  // Three groups are in already, so counting from 3 fills the table exactly and the next
  // registration has to fail.
  for (uint32_t i = 3; i < kUIMostGroups; ++i) ASSERT_EQ(m.it->RegisterGroup(nullptr, 1, nullptr, 0, nullptr), S_OK);
  EXPECT_EQ(m.it->RegisterGroup(nullptr, 1, nullptr, 0, nullptr), E_FAIL) << "a 33rd group";
  int32_t found = 5;
  EXPECT_EQ(m.it->FindGroup(&kGroup, &found), S_OK);
  EXPECT_EQ(found, 0);
  ASSERT_EQ(m.it->UnregisterGroup(1), S_OK);
  // A slot that is already empty and the no-group value are refused with different codes.
  EXPECT_EQ(m.it->UnregisterGroup(1), E_INVALIDARG);
  EXPECT_EQ(m.it->UnregisterGroup(kUINoGroup), E_FAIL);
  const GUID missing = {0xDEAD, 0, 0, {0}};
  EXPECT_EQ(m.it->FindGroup(&missing, &found), E_FAIL);
  // A failed search still writes its result, replacing the 0 left by the search before.
  EXPECT_EQ(found, -1);
}

TEST(UIManager, StatesNotifyTheirControls) {
  Manager m;
  uint32_t index = 0;
  ASSERT_EQ(m.it->RegisterGroup(&kGroup, 4, nullptr, 0, &index), S_OK);
  auto* recorder = new Recorder;
  // A new control starts with no references, so this makes the test's own. SetControl adds the
  // manager's, which is why the Release at the end returns 1.
  recorder->AddRef();
  ASSERT_EQ(m.it->SetControl(index, 1, recorder), S_OK);
  EXPECT_EQ(m.it->SetControl(index, 4, recorder), E_INVALIDARG) << "the item count itself";
  // The state runs 0, 5, then 5 | 2 = 7, then 7 without 4 = 3. The calls that return S_FALSE
  // change nothing and add no entry to the list.
  EXPECT_EQ(m.it->SetState(index, 1, 5, 1), S_OK);
  EXPECT_EQ(m.it->SetState(index, 1, 5, 1), S_FALSE) << "unchanged";
  EXPECT_EQ(m.it->SetStateBits(index, 1, 1, 1), S_FALSE) << "already set: no control called";
  EXPECT_EQ(m.it->SetStateBits(index, 1, 2, 1), S_OK);
  EXPECT_EQ(m.it->ClearStateBits(index, 1, 8, 1), S_FALSE);
  EXPECT_EQ(m.it->ClearStateBits(index, 1, 4, 1), S_OK);
  uint32_t value = 0;
  m.it->GetState(index, 1, &value);
  EXPECT_EQ(value, 3u);
  const std::vector<std::pair<uint32_t, uint32_t>> told = {{1, 5}, {1, 2}, {1, 4}};
  EXPECT_EQ(recorder->told, told) << "the bits, not the state, for the bit changes";
  // State 3 lacks the enabled bit 4. Once that is set the same code comes back for another reason,
  // so S_FALSE alone does not tell which condition stopped the command.
  EXPECT_EQ(m.it->FireCommand(index, 1), S_FALSE) << "not enabled";
  m.it->SetStateBits(index, 1, kUIStateEnabled, 0);
  EXPECT_EQ(m.it->FireCommand(index, 1), S_FALSE) << "no tool host";
  // The last argument asks for a refresh after the control ran, and the state is by now 3 | 4 = 7.
  EXPECT_EQ(m.it->Invoke(index, 1, 0, 1), S_OK);
  EXPECT_EQ(recorder->invoked, 1);
  EXPECT_EQ(recorder->told.back().second, 7u) << "refreshed with the current state";
  EXPECT_EQ(m.it->Invoke(index, 2, 0, 0), E_FAIL) << "no control";
  EXPECT_EQ(m.it->Refresh(index), S_OK);
  EXPECT_EQ(m.it->Refresh(kUINoGroup), E_INVALIDARG);
  EXPECT_EQ(recorder->Release(), 1u) << "the manager holds one";
}

TEST(UIManager, ControlsAreCalledOnlyOnTheManagersThread) {
  Manager m;
  uint32_t index = 0;
  ASSERT_EQ(m.it->RegisterGroup(&kGroup, 2, nullptr, 0, &index), S_OK);
  auto* recorder = new Recorder;
  recorder->AddRef();
  m.it->SetControl(index, 0, recorder);
  // The manager was made on the test's thread, so this one is foreign to it. Joining before the
  // checks below lets them read the recorder's plain fields without a race.
  std::thread([&] {
    EXPECT_EQ(m.it->SetState(index, 0, 9, 1), S_OK) << "the state changes, silently";
    EXPECT_EQ(m.it->Invoke(index, 0, 0, 1), S_FALSE);
    int64_t answer = 0;
    EXPECT_EQ(m.it->Query(index, 0, reinterpret_cast<intptr_t>(&answer)), S_FALSE);
    // The recorder would have written 42, so the untouched 0 shows that the query never reached
    // it.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(m.it->Refresh(index), S_FALSE);
  }).join();
  uint32_t value = 0;
  m.it->GetState(index, 0, &value);
  EXPECT_EQ(value, 9u);
  EXPECT_TRUE(recorder->told.empty());
  EXPECT_EQ(recorder->invoked, 0);
  recorder->Release();
}

// A control that withdraws its own group when invoked, as a closing panel does.
class Withdrawer final : public COrvUnknown<IOrvUICtrlObject, IID_IOrvUICtrlObject> {
 public:
  // The pointer is not counted: the manager holds the control, and a reference back would keep
  // both alive for good.
  explicit Withdrawer(IOrvUIManager* manager) : manager_(manager) {}
  HRESULT StateChanged(uint32_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Invoke(uint32_t index, uint32_t, intptr_t) override { return manager_->UnregisterGroup(index); }
  HRESULT Query(uint32_t, uint32_t, intptr_t) override { return S_OK; }

 private:
  IOrvUIManager* manager_;
};

TEST(UIManager, AControlThatWithdrawsItsGroupWhileInvokedOutlivesTheCall) {
  Manager m;
  uint32_t index = 0;
  ASSERT_EQ(m.it->RegisterGroup(&kGroup, 1, nullptr, 0, &index), S_OK);
  auto* control = new Withdrawer(m.it);
  control->AddRef();
  m.it->SetControl(index, 0, control);
  control->Release();  // the manager's reference is the only one, and the withdrawal drops it
  // The refresh asked for by the last argument comes due when the group is already gone, and the
  // call still has to succeed.
  EXPECT_EQ(m.it->Invoke(index, 0, 0, 1), S_OK);
  int32_t found = 0;
  EXPECT_EQ(m.it->FindGroup(&kGroup, &found), E_FAIL) << "the group is gone";
}

TEST(UIManager, TheProcesssManagerAnswersDialogData) {
  KbaInit();
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), 0);
  // With 0 the call just looks and finds nothing yet; with 1, below, it makes the manager. Both
  // later calls hand out a counted reference, hence the two releases at the end.
  EXPECT_EQ(KvdGetGlobalUIManager(0), nullptr);
  EXPECT_EQ(KvdGetDialogData(3), 0);
  IOrvUIManager* global = KvdGetGlobalUIManager(1);
  ASSERT_NE(global, nullptr);
  IOrvUIManager* again = KvdGetGlobalUIManager(1);
  EXPECT_EQ(again, global);
  uint32_t index = 0;
  ASSERT_EQ(global->RegisterGroup(&GUID_UIDialogData, 65, nullptr, 0, &index), S_OK);
  auto* recorder = new Recorder;
  recorder->AddRef();
  global->SetControl(index, 3, recorder);
  // The answer travels from the dialog-data group's item 3 through Recorder::Query, which supplies
  // the 42.
  EXPECT_EQ(KvdGetDialogData(3), 42);
  EXPECT_EQ(KvdGetDialogData(4), 0) << "no control";
  recorder->Release();
  again->Release();
  global->Release();
  KvdDone(0);  // gives back the engine's reference
  KbaDone();
}

}  // namespace
