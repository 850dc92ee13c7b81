// SPDX-License-Identifier: GPL-3.0-or-later
// The standard tools plug-in and the tool manager on a real page document: the tools a new host
// gets and their order, the standard shapes, the tool panel's commands as tool switches and item
// states, the status items' control and the items the selection enables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/orv_undo.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/tool_plugins.h"
#include "kba/vector/tools/tests/std_tools_fixture.h"

namespace kelvo::test {
namespace {

using StdTools = StdToolsTest;

// The manager kinds are not first: the resident tools are placed around them, "auto-scroll" and
// "pan" ahead, "control" and "guide-line" after. The whole list is compared, so an extra, missing
// or moved tool fails the test.
TEST_F(StdTools, ANewHostGetsTheResidentToolsInDeliveryOrder) {
  EXPECT_EQ(Order(), (std::vector<std::string>{"auto-scroll", "pan", "manager", "zoom manager", "control",
                                               "guide-line"}));
  intptr_t chain = 0;
  // The host and the place to store the chain are both required, and leaving out either one gives
  // E_INVALIDARG.
  EXPECT_EQ(plugin_->AttachToolHost(nullptr, &chain), E_INVALIDARG);
  EXPECT_EQ(plugin_->AttachToolHost(tools_, nullptr), E_INVALIDARG);
}

// A document's host is attached to the plug-ins when the document is made, before its window
// registers the tool panel: the tool manager adds the resident tools when the host starts.
TEST_F(StdTools, AHostAttachedBeforeItsToolPanelGetsTheResidentToolsWhenItStarts) {
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made), S_OK);
  auto* document = static_cast<IOrvDocument*>(made);
  ASSERT_EQ(document->Create(1, 1, 1, nullptr, nullptr), S_OK);
  ASSERT_EQ(document->QueryInterface(IID_IOrvToolHost, &made), S_OK);
  auto* host = static_cast<IOrvToolHost*>(made);
  // Before the panel is registered and the host started, only the two managers are there. The
  // second list below therefore shows what starting adds, and that the new tools go in on both
  // sides of the managers.
  EXPECT_EQ(Order(host), (std::vector<std::string>{"manager", "zoom manager"}));
  IOrvUIManager* manager = nullptr;
  ASSERT_EQ(document->GetUIManager(&manager), S_OK);
  // The panel has to be registered before Start, since the test expects the resident tools from a
  // start that finds it.
  const uint32_t panel = Register(manager, GUID_UIDocument);
  host->Start();
  EXPECT_EQ(Order(host), (std::vector<std::string>{"auto-scroll", "pan", "manager", "zoom manager", "control",
                                                   "guide-line"}));
  manager->UnregisterGroup(panel);
  manager->Release();
  host->Release();
  document->Release();
}

TEST_F(StdTools, TheComponentEngineMakesThePlugInAndPutsItFirst) {
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_StdToolsPlugIn, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvPlugIn, &made), S_OK);
  auto* plugin = static_cast<IOrvPlugIn*>(made);
  // Starts at 1 so that the check for 0 proves that Init wrote its answer.
  int declined = 1;
  EXPECT_EQ(plugin->Init(nullptr, &declined), S_OK);
  EXPECT_EQ(declined, 0);
  plugin->Release();
  // The fixture loaded it into the engine's list.
  EXPECT_EQ(KvdCAPGetStdShapeToolCount(), 10u);
  uint32_t index = 0;
  EXPECT_EQ(KvdCAPGetStdShapeIndex(&index, CLSID_EllipseObj), S_OK);
  EXPECT_EQ(index, 2u);
}

// The index starts at 77 in each case, a value no shape has. The text class answers S_FALSE and
// must leave the 77 in place, so a caller cannot take the index as set unless the answer is S_OK.
TEST_F(StdTools, ShapeClassesGiveTheirIndex) {
  const GUID star_family = {0x1BE7FFD4, 0xDC7B, 0x11D2, {0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F}};
  struct Case {
    GUID clsid;
    HRESULT answer;
    uint32_t index;
  };
  for (const Case& c : {Case{CLSID_RectObj, S_OK, 0}, Case{CLSID_EllipseObj, S_OK, 2}, Case{star_family, S_OK, 4},
                        Case{CLSID_StarObj, S_OK, 5}, Case{CLSID_TextObj, S_FALSE, 77}}) {
    uint32_t index = 77;
    EXPECT_EQ(plugin_->FindStdShape(&index, c.clsid), c.answer);
    EXPECT_EQ(index, c.index);
  }
  EXPECT_EQ(plugin_->FindStdShape(nullptr, CLSID_RectObj), E_INVALIDARG);
  // The bound is inclusive: 10, equal to the tool count the engine reports, is still accepted, and
  // 11 is the first index refused. Both outputs may be null. Starting a tool below refuses 11 in
  // the same way.
  EXPECT_EQ(plugin_->GetStdShapeInfo(10, nullptr, nullptr), S_OK);
  EXPECT_EQ(plugin_->GetStdShapeInfo(11, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(plugin_->StartStdShapeTool(tools_, 11, nullptr, 1, nullptr), E_INVALIDARG);
}

TEST_F(StdTools, AStandardShapeToolStartsWhereTheCallerSays) {
  void* panel = nullptr;
  // The host's provider data is the panel's place in the tool list. Passing it to the start call
  // puts the new tool right after "zoom manager" and before "control", not at either end of the
  // list.
  tools_->GetProviderData(&panel);
  void* node = nullptr;
  ASSERT_EQ(plugin_->StartStdShapeTool(tools_, 3, panel, 1, &node), S_OK);
  EXPECT_NE(node, nullptr);
  EXPECT_EQ(Order(), (std::vector<std::string>{"auto-scroll", "pan", "manager", "zoom manager", "shape",
                                               "control", "guide-line"}));
}

// Item 5's value names the standard shape whose creation tool starts, after the panel's place.
TEST_F(StdTools, TheShapeCommandStartsTheShapesCreationTool) {
  // Value 0 is the rectangle's index in the standard shapes, which is why the drag further down
  // must yield a rectangle.
  values_.values[5] = 0;
  // The flag chooses the command set: false for the tool panel's items, true for the view's.
  // Starting the tool also records the item's number, 5, as the current mode in value 0.
  EXPECT_EQ(Command(Find("manager"), false, 5), S_FALSE);
  EXPECT_EQ(values_.values[0], 5);
  EXPECT_EQ(Order(), (std::vector<std::string>{"auto-scroll", "pan", "manager", "zoom manager", "shape",
                                               "control", "guide-line"}));
  Mouse(kToolLeftDown, {100, 100});
  // The moves go through (130, 120), (160, 140) and (190, 160) to (220, 180), the point where the
  // button is then released.
  for (int i = 1; i <= 4; ++i) Mouse(kToolMouseMove, {100 + 30 * i, 100 + 20 * i});
  Mouse(kToolLeftUp, {220, 180});
  // The selection's totals count only selected objects, so the new shape has to be selected before
  // it can be counted by type.
  selection_->SelectAll(1);
  const tagSELECTIONINFO* info = nullptr;
  ASSERT_EQ(selection_->GetInfo(&info), S_OK);
  EXPECT_EQ(info->type_totals[kObjectRectangle], 1);
}

// Item 4's value picks the curve tool (0 to 3) or the freehand tool (4); every choice cancels the
// tools started before and makes the current mode 4.
TEST_F(StdTools, TheCurveCommandStartsTheToolOfItsValue) {
  IOrvTool* manager = Find("manager");
  ASSERT_NE(manager, nullptr);
  // Puts a table tool in the list first, so the first round of the loop also shows that a curve
  // command removes a tool of another kind.
  EXPECT_EQ(Command(manager, false, 8), S_FALSE);
  EXPECT_NE(Find("table"), nullptr);
  struct Case {
    int32_t value;
    const char* started;
  };
  // Value 5 lies past the last choice: no tool starts, yet the earlier one is still cancelled and
  // the mode still becomes 4.
  for (const Case& c : {Case{0, "curve"}, Case{3, "curve"}, Case{4, "freehand"}, Case{5, nullptr}}) {
    // Cleared in each round, since a 4 left from the round before would hide a command that failed
    // to write the mode.
    values_.values[0] = 0;
    values_.values[4] = c.value;
    EXPECT_EQ(Command(manager, false, 4), S_FALSE) << c.value;
    EXPECT_EQ(values_.values[0], 4) << c.value;
    std::vector<std::string> expected{"auto-scroll", "pan", "manager", "zoom manager"};
    if (c.started) expected.push_back(c.started);
    expected.insert(expected.end(), {"control", "guide-line"});
    EXPECT_EQ(Order(), expected) << c.value;
  }
  EXPECT_EQ(Command(manager, false, 15), S_OK);
}

TEST_F(StdTools, PanelCommandsSetTheItemsStates) {
  IOrvTool* manager = Find("manager");
  ASSERT_NE(manager, nullptr);
  // A radio item chosen twice stays checked; 46 clears the group.
  Command(manager, false, 47);
  Command(manager, false, 47);
  // A state of 12 is enabled and unchecked; 13 adds the lowest bit, which marks the item checked.
  EXPECT_EQ(ToolState(47), 13u);
  Command(manager, false, 48);
  EXPECT_EQ(ToolState(47), 12u);
  EXPECT_EQ(ToolState(48), 13u);
  Command(manager, false, 46);
  for (uint32_t item : {47u, 48u, 49u}) EXPECT_EQ(ToolState(item), 12u) << item;
  // Two different values enable their swap and reset; equal ones do not.
  values_.SetFloat(26, 1.5f);
  // The command compares the values already stored, so they are set before it is given. Here 1.5
  // equals 1.5 and the three items stay disabled.
  values_.SetFloat(27, 1.5f);
  Command(manager, false, 26);
  for (uint32_t item : {28u, 92u, 93u}) EXPECT_FALSE(Enabled(ToolState(item))) << item;
  values_.SetFloat(27, 4.0f);
  Command(manager, false, 27);
  for (uint32_t item : {28u, 92u, 93u}) EXPECT_TRUE(Enabled(ToolState(item))) << item;
  // Item 92 swaps the pair, 1.5 and 4.0 becoming 4.0 and 1.5. Item 93 then sets both to 0, which
  // makes them equal again and disables the three items.
  Command(manager, false, 92);
  EXPECT_EQ(values_.Float(26), 4.0f);
  EXPECT_EQ(values_.Float(27), 1.5f);
  Command(manager, false, 93);
  EXPECT_EQ(values_.Float(26), 0.0f);
  EXPECT_EQ(values_.Float(27), 0.0f);
  for (uint32_t item : {28u, 92u, 93u}) EXPECT_FALSE(Enabled(ToolState(item))) << item;
  // Toggles and the pairs of a check and an enable.
  Command(manager, false, 32);
  EXPECT_EQ(ToolState(32), 13u);
  Command(manager, false, 32);
  EXPECT_EQ(ToolState(32), 12u);
  Command(manager, false, 71);
  EXPECT_EQ(ToolState(71), 13u);
  // Items 71 and 76 work in opposition: checking 71 disables 76, and unchecking it enables 76
  // again.
  EXPECT_FALSE(Enabled(ToolState(76)));
  Command(manager, false, 71);
  EXPECT_TRUE(Enabled(ToolState(76)));
  // The alignment items give their codes.
  const int32_t alignments[] = {0, 1, 3, 2, 4};
  for (uint32_t item = 59; item <= 63; ++item) {
    Command(manager, false, item);
    EXPECT_EQ(values_.values[59], alignments[item - 59]) << item;
  }
}

TEST_F(StdTools, CommandsOfOtherSetsGoOn) {
  IOrvTool* manager = Find("manager");
  ASSERT_NE(manager, nullptr);
  values_.values[4] = 0;
  Command(manager, false, 4);
  ASSERT_NE(Find("curve"), nullptr);
  // The same number, 15, means different things in the two sets. As a view command it is passed on
  // with S_FALSE and the curve tool stays; as a tool panel command it answers S_OK and ends that
  // tool.
  EXPECT_EQ(Command(manager, true, 15), S_FALSE);
  EXPECT_NE(Find("curve"), nullptr);
  EXPECT_EQ(Command(manager, false, 15), S_OK);
  EXPECT_EQ(Find("curve"), nullptr);
}

TEST_F(StdTools, TheStatusItemsTellWhetherTheirValueChanged) {
  POINT at{10, 20};
  EXPECT_EQ(KvdSetControlValue(tool_panel_, tool_index_, 109, &at, 1), S_OK);
  // S_FALSE reports that the same point was already shown. Changing only x from 10 to 11 is enough
  // to count as a change.
  EXPECT_EQ(KvdSetControlValue(tool_panel_, tool_index_, 109, &at, 1), S_FALSE);
  at.x = 11;
  EXPECT_EQ(KvdSetControlValue(tool_panel_, tool_index_, 109, &at, 1), S_OK);
  // The first call still finds the point set above and changes it; the repeat finds nothing left
  // to change.
  EXPECT_EQ(tool_panel_->Invoke(tool_index_, 109, 0, 1), S_OK);
  EXPECT_EQ(tool_panel_->Invoke(tool_index_, 109, 0, 1), S_FALSE);
  EXPECT_EQ(tool_panel_->Invoke(tool_index_, 110, 0, 1), S_FALSE);
  EXPECT_EQ(tool_panel_->Invoke(tool_index_, 112, 250, 1), S_OK);
  int32_t value = 0;
  EXPECT_EQ(KvdGetControlValue(tool_panel_, tool_index_, 109, &value), E_NOTIMPL);
}

TEST_F(StdTools, TheSelectionEnablesTheTextAndBitmapItems) {
  const tagOBJECTDATA box = AddRect({20000, 20000, 40000, 40000});
  const tagOBJECTDATA text = AddText({50000, 50000});
  const tagOBJECTDATA other_text = AddText({50000, 70000});
  struct Case {
    const char* name;
    std::vector<tagOBJECTDATA> selected;
    bool on_path, baseline, any;
    int32_t shape;
  };
  // Item 36 needs a text together with a box, item 37 one text alone. The shape value is 0, the
  // rectangle's index, only for the box alone, and -1 in the other four cases.
  for (const Case& c : {Case{"nothing", {}, false, false, false, -1}, Case{"a box", {box}, false, false, true, 0},
                        Case{"a text", {text}, false, true, true, -1},
                        Case{"a box and a text", {box, text}, true, false, true, -1},
                        Case{"two texts", {text, other_text}, false, false, true, -1}}) {
    SelectOnly(c.selected);
    EXPECT_EQ(Enabled(ViewState(36)), c.on_path) << c.name;
    EXPECT_EQ(Enabled(ViewState(37)), c.baseline) << c.name;
    EXPECT_EQ(Enabled(ToolState(135)), c.baseline) << c.name;
    // Deleting needs a selection (capability 3, view item 21).
    EXPECT_EQ(Enabled(ViewState(21)), c.any) << c.name;
    // Item 97 stays disabled in all five cases, whatever is selected.
    EXPECT_FALSE(Enabled(ToolState(97))) << c.name;
    EXPECT_EQ(values_.values[2], c.shape) << c.name;
  }
}

// A text's path (its curve record from byte 76) and its flags word.
struct TextRecord {
  std::vector<uint8_t> path;
  uint32_t flags;
};

TEST_F(StdTools, TheViewCommandsPutATextOnAnOutlineAndBack) {
  const tagOBJECTDATA box = AddRect({20000, 20000, 60000, 40000});
  const tagOBJECTDATA text = AddText({50000, 60000}, 0x80000001u);
  // Packs one record of the text as it is at the time of the call: the size is asked first so that
  // the buffer fits. Calling it again after a command shows what the command changed.
  const auto record_of = [this, &text](uint32_t type) {
    void* found = nullptr;
    EXPECT_EQ(document_->GetObjectInterface(&text, &found), S_OK);
    auto* object = static_cast<IOrvObject*>(found);
    uint32_t size = 0;
    object->GetRecordSize(type, &size, 0);
    std::vector<uint8_t> bytes(size);
    object->PackRecord(type, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data()), 0);
    object->Release();
    return bytes;
  };
  const auto text_record = [&] {
    const std::vector<uint8_t> path = record_of(54), frame = record_of(58);
    TextRecord record{std::vector<uint8_t>(path.begin() + 76, path.end()), 0};
    // Copied bytewise because the flags sit inside a plain byte buffer.
    std::memcpy(&record.flags, frame.data() + 76, 4);
    return record;
  };
  IOrvUndoManager* undo_manager = nullptr;
  ASSERT_EQ(document_->GetUndoManager(&undo_manager), S_OK);
  // The step count is read through the concrete class. This pointer holds no reference of its own,
  // so only undo_manager is released at the end.
  auto* undo = static_cast<CUndoManager*>(undo_manager);
  const TextRecord straight = text_record();
  ASSERT_EQ(straight.flags, 0x80000001u);
  // Adding the two objects may have left undo steps, so the later checks count from here.
  const size_t steps = undo->StepCount();
  IOrvTool* manager = Find("manager");
  // Two texts, or a text alone, do not go on a path.
  SelectOnly({text});
  EXPECT_EQ(Command(manager, true, 36), S_FALSE);
  SelectOnly({text, box});
  EXPECT_EQ(Command(manager, true, 36), S_OK);
  const TextRecord on_path = text_record();
  EXPECT_NE(on_path.path, straight.path);
  // Going on the path clears the flags' top bit, 0x80000001 becoming 0x00000001, and keeps the
  // lowest one.
  EXPECT_EQ(on_path.flags, 0x00000001u);
  EXPECT_EQ(undo->StepCount(), steps + 1);
  SelectOnly({text});
  EXPECT_EQ(Command(manager, true, 37), S_OK);
  // One straight line again, along the frame's present bottom.
  EXPECT_EQ(text_record().path.size(), straight.path.size());
  EXPECT_NE(text_record().path, on_path.path);
  // Each of the two commands adds exactly one undo step, so a user can take each back in one go.
  EXPECT_EQ(undo->StepCount(), steps + 2);
  undo_manager->Release();
}

}  // namespace
}  // namespace kelvo::test
