// SPDX-License-Identifier: GPL-3.0-or-later
// The shape-tool base on a real page document and view: the object it starts on, the drag that
// another tool may claim, that Escape cancels and that hands an unused click on to the other
// tools, the apply that does not make the tool read its own change back, and the view-panel
// commands that are blocked or end the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/tools/shape_tool.h"
#include "kba/vector/tools/tests/creation_fixture.h"

namespace kelvo::test {
namespace {

// A shape tool that counts what the base asks of it.
class ProbeShapeTool final : public CShapeTool {
 public:
  // Runs the base's own apply path, so that a test can make a change come from the tool itself and
  // then see in refreshes whether it was read back.
  HRESULT Apply(tagORVTRANSPORTHEADER_RT* packet) { return ApplyPacket(packet, true); }
  // Hands out the base's pointer without adding a reference; the tests compare it and do not
  // release it.
  IOrvObject* Object() const { return object_; }

  // Running counts, not reset by the probe. A test that measures one step sets the count it needs
  // back to 0 just before that step.
  int hits = 0, finishes = 0, refreshes = 0, paints = 0;
  // What Finish reports for a released click: S_OK means it changed something, S_FALSE that it did
  // nothing, and then the base has to pass the click on.
  HRESULT finish_answer = S_OK;

 protected:
  void HitTest(POINT) override { ++hits; }
  // Counts only calls that bring a device context; a call with a null one adds 0.
  void OnPaintMarks(IOrvView*, IOrvMapper*, HDC dc) override { paints += dc ? 1 : 0; }
  HRESULT Finish(IOrvMapper*, POINT, POINT) override {
    ++finishes;
    return finish_answer;
  }
  HRESULT RefreshFromObject(bool) override {
    ++refreshes;
    return S_OK;
  }
};

class ShapeToolTest : public CreationTest {
 protected:
  // The base's SetUp comes first because it makes view_. The group index that RegisterGroup stores
  // is what ViewCommand puts into its records.
  void SetUp() override {
    CreationTest::SetUp();
    ASSERT_EQ(view_->GetViewUIManager(&view_panel_, 1), S_OK);
    ASSERT_EQ(view_panel_->RegisterGroup(&GUID_UIView, 64, nullptr, 1, &view_group_), S_OK);
  }
  void TearDown() override {
    // Null when SetUp stopped before it got the panel, since gtest still runs TearDown after a
    // failed assertion there. The group goes while the panel is still held, and both go before the
    // base takes the view down.
    if (view_panel_) {
      view_panel_->UnregisterGroup(view_group_);
      view_panel_->Release();
    }
    CreationTest::TearDown();
  }

  // A text frame, selected.
  void MakeObject() {
    MakeTextFrame();
    ASSERT_FALSE(Made().empty());
  }
  // The probe started on the selected object; the host holds it, and so does the caller.
  ProbeShapeTool* Start() {
    auto* tool = new ProbeShapeTool;
    tool->AddRef();
    tool->AddRef();
    Add(tool);
    // Events sent while the tool was being started are dropped, so Sent answers only for what the
    // test does next.
    styles_.sent.clear();
    return tool;
  }
  // Takes the tool out of the host, then gives back the caller's reference; the pointer must not
  // be used afterwards.
  void End(ProbeShapeTool* tool) {
    host_->RemoveTool(tool);
    tool->Release();
  }
  // Sends the property-changed record a click in the view panel would cause. The manager and group
  // together say which panel the item number belongs to. The result is the answer of the host's
  // tools: S_OK when one took the command, S_FALSE when none did.
  HRESULT ViewCommand(uint32_t item) {
    tagORVTOOLPROPERTY record{};
    record.size = sizeof record;
    record.version = 2;
    record.manager = view_panel_;
    record.group = static_cast<int32_t>(view_group_);
    record.control = static_cast<int32_t>(item);
    return KvdToolSendEvent(host_, nullptr, kToolPropertyChanged, &record);
  }
  // True if the code was sent at least once since styles_.sent was last cleared.
  bool Sent(uint32_t code) const { return std::count(styles_.sent.begin(), styles_.sent.end(), code) > 0; }

  IOrvUIManager* view_panel_ = nullptr;
  uint32_t view_group_ = 0;
};

TEST_F(ShapeToolTest, WithoutASelectedObjectTheToolDoesNotStart) {
  auto* tool = new ProbeShapeTool;
  tool->AddRef();
  // No frame has been made, so nothing is selected and the start fails with E_UNEXPECTED.
  EXPECT_EQ(host_->AddTool(tool, nullptr, nullptr, nullptr, 0, nullptr), E_UNEXPECTED);
  host_->RemoveTool(tool);
  tool->Release();
}

TEST_F(ShapeToolTest, AnObjectNamedByItsEventIsEditedInsteadOfTheSelectedOne) {
  MakeTextFrame();
  MakeTextFrame();
  IOrvObjectEnum* objects = nullptr;
  ASSERT_EQ(document_->CreateObjectEnum(1, 0, &objects), S_OK);
  tagOBJECTDATA first{};
  // The enumeration gives the frame made first, while the selection is on the second, so the two
  // candidates differ.
  ASSERT_EQ(objects->Next(&first), S_OK);
  objects->Release();
  ProbeShapeTool* tool = Start();
  void* named = nullptr;
  ASSERT_EQ(document_->GetObjectInterface(&first, &named), S_OK);
  EXPECT_NE(tool->Object(), named) << "the tool starts on the selected frame, the second";
  ShapeToolObject record{sizeof record, 1, document_, first};
  EXPECT_EQ(tool->OnEvent(nullptr, kToolEditObject, &record), S_OK);
  EXPECT_EQ(tool->Object(), named);
  // GetObjectInterface handed out a reference, which is given back once the pointer has been
  // compared.
  static_cast<IOrvObject*>(named)->Release();
  // A zeroed object record names no object, and the event has to fail instead of falling back on
  // the selection.
  record.object = tagOBJECTDATA{};
  EXPECT_EQ(tool->OnEvent(nullptr, kToolEditObject, &record), E_FAIL);
  End(tool);
}

TEST_F(ShapeToolTest, TheMarksGoIntoAViewThatJoinsAndOffOneThatLeavesUnlessTheHostIsLocked) {
  MakeObject();
  ProbeShapeTool* tool = Start();
  tagORVEVENT_VIEW record{sizeof record, 1, view_};
  struct Case {
    const char* name;
    uint32_t event;
    bool locked;
    int paints;
  };
  const Case cases[] = {
      {"a view joins", kToolViewAttached, false, 1},
      {"a view leaves", kToolViewDetached, false, 1},
      {"a view leaves a locked host", kToolViewDetached, true, 0},
  };
  for (const Case& c : cases) {
    tool->paints = 0;
    // The lock spans just this one event and is undone before the check, so a failing case does
    // not leave the host locked for the next.
    if (c.locked) host_->LockFeedback(1);
    tool->OnEvent(nullptr, c.event, &record);
    if (c.locked) host_->LockFeedback(0);
    EXPECT_EQ(tool->paints, c.paints) << c.name;
  }
  End(tool);
}

TEST_F(ShapeToolTest, AClickThatDidNothingGoesOnToTheOtherToolsAndAClaimedPressStartsNoDrag) {
  MakeObject();
  ProbeShapeTool* tool = Start();
  EXPECT_NE(tool->Object(), nullptr);
  struct Case {
    const char* name;
    bool claimed;
    HRESULT finish;
    int finishes;
    bool passed_on;
  };
  const Case cases[] = {
      {"a click that changed something", false, S_OK, 1, false},
      {"a click that did nothing", false, S_FALSE, 1, true},
      {"a press another tool claims", true, S_OK, 0, false},
  };
  // For the claimed press hits stays 0 as well as finishes: the base neither hit-tests nor starts
  // a drag, and the release that follows finds nothing to finish.
  for (const Case& c : cases) {
    tool->finishes = tool->hits = 0;
    tool->finish_answer = c.finish;
    styles_.guide_line_under_press = c.claimed;
    styles_.sent.clear();
    Mouse(kToolLeftDown, ViewPoint(100, 100));
    Mouse(kToolLeftUp, ViewPoint(100, 100));
    EXPECT_EQ(tool->finishes, c.finishes) << c.name;
    EXPECT_EQ(tool->hits, c.claimed ? 0 : 1) << c.name;
    EXPECT_EQ(Sent(kToolClickPassedOn), c.passed_on) << c.name;
  }
  End(tool);
}

TEST_F(ShapeToolTest, EscapeCancelsTheDragWithoutFinishingAndHandsTheClickOn) {
  MakeObject();
  ProbeShapeTool* tool = Start();
  Mouse(kToolLeftDown, ViewPoint(100, 100));
  // The button is still down here, so Escape arrives in the middle of a drag.
  Mouse(kToolMouseMove, ViewPoint(140, 120));
  EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_OK);
  EXPECT_EQ(tool->finishes, 0);
  EXPECT_TRUE(Sent(kToolClickPassedOn));
  // Without a drag Escape is not the shape tool's.
  EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_FALSE);
  End(tool);
}

TEST_F(ShapeToolTest, TheToolsOwnApplyIsNotReadBackButAChangeFromOutsideIs) {
  MakeObject();
  ProbeShapeTool* tool = Start();
  std::vector<uint8_t> record = Made();
  ASSERT_FALSE(record.empty());
  // Whatever the tool read while starting does not count; from here a refresh can only come from
  // the apply or the event below.
  tool->refreshes = 0;
  EXPECT_EQ(tool->Apply(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data())), S_OK);
  EXPECT_EQ(tool->refreshes, 0);
  // The same kind of notice without an apply of the tool around it: now the object has to be read
  // again, exactly once.
  host_->OnEvent(nullptr, kEventObjectChanged, nullptr);
  EXPECT_EQ(tool->refreshes, 1);
  End(tool);
}

TEST_F(ShapeToolTest, ViewPanelCommandsAreBlockedAndDeleteRemovesTheObjectAndEndsTheTool) {
  MakeObject();
  ProbeShapeTool* tool = Start();
  const int objects = ObjectCount();
  // S_OK means the command stops at the tool. Item 18, sent next, gets S_FALSE and so stays open
  // to others.
  for (uint32_t blocked : {15u, 16u, 21u}) EXPECT_EQ(ViewCommand(blocked), S_OK) << blocked;
  EXPECT_EQ(ViewCommand(18), S_FALSE);
  EXPECT_EQ(ObjectCount(), objects);
  commands_->Commands();
  EXPECT_EQ(ViewCommand(17), S_OK);
  EXPECT_EQ(ObjectCount(), objects - 1);
  EXPECT_FALSE(InHost(tool));
  const std::vector<std::string> passed = commands_->Commands();
  // Passed commands read as item and value, so item 3 with value 0 must be among them.
  EXPECT_NE(std::find(passed.begin(), passed.end(), "3 0"), passed.end());
  // The delete command already took the tool out of the host, so only the caller's reference is
  // left to give back and End is not used.
  tool->Release();
}

}  // namespace
}  // namespace kelvo::test
