// SPDX-License-Identifier: GPL-3.0-or-later
// The pan tool on a real page document and view: middle-button drags, drags under Space or
// after the pan command, the wheel, and Alt suspending snapping during a left-button drag.
#include <gtest/gtest.h>

#include <vector>

#include "kba/vector/tools/pan_tool.h"
#include "kba/vector/tools/tests/creation_fixture.h"
#include "kba/vector/tools/text_create_tool.h"
#include "platform/ui/keys.h"

namespace kelvo::test {
namespace {

// Each test drives a pan tool that sits in the fixture's tool host, sending it mouse events,
// injected keys and command notices, then reads back how far the view scrolled, the pan mode flag,
// the checked state of the pan command or the snap property of a layer. Scrolled reports movement
// since its previous call, so tests call it once up front to discard the scroll made during
// set-up. Keys reach the tool only while the host is registered for key tracking, which is why
// set-up registers it before any test and tear-down lifts all keys before unregistering it.
class PanToolTest : public CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    ASSERT_EQ(document_->GetVirtualLayers(&layers_), S_OK);
    HWND window = nullptr;
    view_->GetHWND(&window);
    SetForegroundWindow(window);
    SetFocus(window);
    ASSERT_EQ(KvdSetKeyTrackingHost(host_), S_OK);
    // The document group as the editor registers it, with the pan command.
    manager_->UnregisterGroup(group_);
    // 141 commands give the indexes 0 to 140, and the last of them is the pan command that the
    // tests send and query.
    ASSERT_EQ(manager_->RegisterGroup(&GUID_UIDocument, 141, nullptr, 1, &group_), S_OK);
    for (uint32_t command = 0; command <= 140; ++command) {
      manager_->SetControl(group_, command, commands_);
      manager_->SetStateBits(group_, command, kUIStateEnabled, 0);
    }
    // Room to scroll every way.
    SIZE middle{200, 200};
    view_->ScrollBy(&middle, 0);
    view_->ScrollEnd();
    tool_ = new CPanTool;
    // Two references are taken: one goes with the host's hold on the tool, the other is the test's
    // own and is released in TearDown after RemoveTool.
    tool_->AddRef();
    tool_->AddRef();
    Add(tool_);
  }
  void TearDown() override {
    // Some tests end with keys still down, such as Ctrl and Space, so they are lifted here while
    // the tracking host can still see it, and the next test starts with none held.
    Hold({VK_SPACE, VK_CONTROL, VK_MENU, VK_SHIFT}, false);
    KvdSetKeyTrackingHost(nullptr);
    // A failed assertion in SetUp returns early and TearDown still runs, so the tool and the
    // layers may be null here.
    if (host_ && tool_) host_->RemoveTool(tool_);
    if (tool_) tool_->Release();
    if (layers_) layers_->Release();
    CreationTest::TearDown();
  }
  // Keys go through the engine's hooks as a window's message loop removes them.
  void Hold(const std::vector<uint32_t>& keys, bool down) {
    for (uint32_t key : keys) kp::ui::InjectKey(key, down);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  // The last point gets both a move and the release, and the result is that of the release alone.
  HRESULT Middle(const std::vector<POINT>& points) {
    Mouse(kToolMiddleDown, points.front());
    for (size_t i = 1; i < points.size(); ++i) Mouse(kToolMouseMove, points[i]);
    return Mouse(kToolMiddleUp, points.back());
  }
  HRESULT DocumentCommand(uint32_t command) {
    tagORVTOOLPROPERTY record{};
    record.manager = manager_;
    record.group = static_cast<int32_t>(group_);
    record.control = static_cast<int32_t>(command);
    return KvdToolSendEvent(host_, nullptr, kToolPropertyChanged, &record);
  }
  bool PanCommandChecked() {
    uint32_t state = 0;
    manager_->GetState(group_, 140, &state);
    return state & 1;
  }
  // The first argument of Properties selects reading with 0 and writing with 1. A failed read
  // leaves the value at 0 and counts as snapping off.
  bool Snap(int32_t layer) {
    uint32_t id = kLayerSnap;
    int64_t value = 0;
    layers_->Properties(0, layer, &id, &value, 1);
    return value != 0;
  }
  void SetSnap(int32_t layer, int64_t value) {
    uint32_t id = kLayerSnap;
    ASSERT_EQ(layers_->Properties(1, layer, &id, &value, 1), S_OK);
  }

  IOrvVirtualLayers* layers_ = nullptr;
  CPanTool* tool_ = nullptr;
};

using Moved = std::vector<POINT>;
bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// The scroll is the start point minus the end point: from (200,150) to (150,100) the steps add up
// to (20,10) + (30,40) = (50,50).
TEST_F(PanToolTest, AMiddleButtonDragPansByThePointersSteps) {
  struct Case {
    std::vector<POINT> points;
    POINT scrolled;
  };
  const Case cases[] = {
      {{{200, 150}, {180, 140}, {150, 100}}, {50, 50}},
      {{{100, 100}, {130, 90}, {140, 120}}, {-40, -20}},
      {{{100, 100}, {100, 100}}, {0, 0}},
  };
  Scrolled();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrolled.x);
    // Emptied for each case, so that the capture check sees one 301 and one 300 from this drag and
    // nothing from the drag before.
    styles_.sent.clear();
    EXPECT_EQ(Middle(c.points), S_OK);
    const POINT moved = Scrolled();
    EXPECT_EQ(moved.x, c.scrolled.x);
    EXPECT_EQ(moved.y, c.scrolled.y);
    EXPECT_EQ(CaptureEvents(), (std::vector<uint32_t>{301, 300}));
    EXPECT_EQ(tool_->PanFlags() & CPanTool::kPanMode, 0u) << "pan mode ends with the drag";
  }
  // A left drag without pan mode does not pan; a middle press during it is ignored.
  Mouse(kToolLeftDown, {100, 100});
  EXPECT_EQ(Mouse(kToolMiddleDown, {100, 100}), S_FALSE);
  Mouse(kToolMouseMove, {50, 50});
  Mouse(kToolMiddleUp, {50, 50});
  Mouse(kToolLeftUp, {50, 50});
  EXPECT_EQ(Scrolled().x, 0);
}

TEST_F(PanToolTest, ThePanCommandPansForExactlyOneDrag) {
  Scrolled();
  // S_FALSE does not mean the command was refused: pan mode is on afterwards, as the checked state
  // shows.
  EXPECT_EQ(DocumentCommand(140), S_FALSE);
  EXPECT_TRUE(PanCommandChecked());
  EXPECT_EQ(Drag({{200, 100}, {190, 90}, {170, 80}}), S_OK);
  EXPECT_EQ(Scrolled().x, 30);
  EXPECT_FALSE(PanCommandChecked());
  EXPECT_EQ(Drag({{200, 100}, {170, 80}}), S_FALSE);
  EXPECT_EQ(Scrolled().x, 0);
}

TEST_F(PanToolTest, HoldingSpaceEveryDragPansUntilSpaceComesUp) {
  Scrolled();
  Hold({VK_SPACE}, true);
  EXPECT_NE(tool_->PanFlags() & CPanTool::kPanMode, 0u);
  EXPECT_EQ(Drag({{200, 100}, {190, 100}}), S_OK);
  EXPECT_EQ(Drag({{200, 100}, {200, 95}}), S_OK);
  // The offset is read once for both drags, so it is their sum: 10 across from the first and 5
  // down from the second.
  const POINT moved = Scrolled();
  EXPECT_EQ(moved.x, 10);
  EXPECT_EQ(moved.y, 5);
  EXPECT_TRUE(PanCommandChecked());
  Hold({VK_SPACE}, false);
  EXPECT_EQ(tool_->PanFlags() & CPanTool::kPanMode, 0u);
  EXPECT_FALSE(PanCommandChecked());
  EXPECT_EQ(Drag({{200, 100}, {150, 100}}), S_FALSE);
  // Not with Ctrl held.
  Hold({VK_CONTROL}, true);
  Hold({VK_SPACE}, true);
  EXPECT_EQ(tool_->PanFlags() & CPanTool::kPanMode, 0u);
}

// While the one selected text object is being edited, Space types and does not pan.
TEST_F(PanToolTest, SpaceIsLeftToATextObjectBeingEdited) {
  dialog_->Answer<int32_t>(52, 1);
  dialog_->Answer<int32_t>(53, 0);
  dialog_->Answer<int32_t>(54, 0);
  commands_->Answer<int32_t>(6, 0);
  auto* text = new CTextCreateTool;
  text->AddRef();
  Add(text);
  ASSERT_EQ(Drag({ViewPoint(100, 80), ViewPoint(220, 160)}), S_OK);
  // The text tool leaves before Space is pressed, while its new frame stays selected, which the
  // rows below rely on.
  host_->RemoveTool(text);
  ASSERT_EQ(SelectedRecords().size(), 1u) << "the new text frame is selected";
  // Space is withheld from panning only when control 0 answers 3 and control 64 answers 0.
  // Changing either answer, as the second and third rows do, lets it pan.
  const struct {
    const char* what;
    int32_t current_tool, typing_state;
    bool pans;
  } rows[] = {
      {"shape editing, typing", 3, 0, false},
      {"shape editing, not typing", 3, 1, true},
      {"another tool", 2, 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    commands_->Answer<int32_t>(0, row.current_tool);
    commands_->Answer<int32_t>(64, row.typing_state);
    Hold({VK_SPACE}, true);
    EXPECT_EQ((tool_->PanFlags() & CPanTool::kPanMode) != 0, row.pans);
    Hold({VK_SPACE}, false);
  }
}

TEST_F(PanToolTest, TheWheelScrollsOnlyWithoutButtonsCtrlOrAlt) {
  struct Case {
    std::vector<uint32_t> keys;
    int32_t delta;
    POINT scrolled;
  };
  // The view moves a fifth of the delta, with the fraction dropped: 120 gives 24, -7 gives 1 and 4
  // gives 0. Without Shift a positive delta scrolls y by a negative amount; with Shift the same
  // delta scrolls x by a positive one.
  const Case cases[] = {
      {{}, 120, {0, -24}},
      {{}, -7, {0, 1}},
      {{}, 4, {0, 0}},
      {{VK_SHIFT}, 120, {24, 0}},
      {{VK_CONTROL}, 120, {0, 0}},
      {{VK_MENU}, 120, {0, 0}},
  };
  Scrolled();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    Hold(c.keys, true);
    Wheel({100, 100}, c.delta);
    Hold(c.keys, false);
    const POINT moved = Scrolled();
    EXPECT_EQ(moved.x, c.scrolled.x);
    EXPECT_EQ(moved.y, c.scrolled.y);
  }
  Mouse(kToolRightDown, {100, 100});
  EXPECT_EQ(Wheel({100, 100}, 120), S_FALSE);
  Mouse(kToolRightUp, {100, 100});
  EXPECT_EQ(Scrolled().y, 0);
}

TEST_F(PanToolTest, AltDuringALeftDragSuspendsSnappingUntilItComesUp) {
  SetSnap(kLayerGrid, 1);
  SetSnap(kLayerGuides, 0);
  SetSnap(kLayerMasterGuides, 1);
  Hold({VK_MENU}, true);
  EXPECT_TRUE(Snap(kLayerGrid)) << "only during a left-button drag";
  Hold({VK_MENU}, false);
  Mouse(kToolLeftDown, {100, 100});
  // From here each snap property reads as off, whatever its stored setting, until Alt is released.
  Hold({VK_MENU}, true);
  EXPECT_FALSE(Snap(kLayerGrid));
  EXPECT_FALSE(Snap(kLayerMasterGuides));
  // Switched on meanwhile: it takes effect when Alt comes up.
  SetSnap(kLayerGuides, 1);
  EXPECT_FALSE(Snap(kLayerGuides));
  // The grid was on when Alt went down, so this checks that a change made during the suspension
  // replaces the remembered value instead of being overwritten by it.
  SetSnap(kLayerGrid, 0);
  // The left button is still down, so it is the release of Alt, not the end of the drag, that
  // brings the settings back: guides on, grid off, and master guides on as before.
  Hold({VK_MENU}, false);
  EXPECT_TRUE(Snap(kLayerGuides));
  EXPECT_FALSE(Snap(kLayerGrid));
  EXPECT_TRUE(Snap(kLayerMasterGuides));
  Mouse(kToolLeftUp, {100, 100});
}

}  // namespace
}  // namespace kelvo::test
