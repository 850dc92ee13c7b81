// SPDX-License-Identifier: GPL-3.0-or-later
// The guide-line tool on a real page document and view: view commands place new guide lines,
// a press on a guide line moves it or (dragged out of the view) deletes it, the origin moves,
// the master page has its own lines and layer, and guide snapping is off during the drag.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "kba/vector/document/document_objects.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/tools/guide_line_tool.h"
#include "kba/vector/tools/tests/creation_fixture.h"

namespace kelvo::test {
namespace {

using Line = std::tuple<int32_t, int32_t>;  // horizontal, position

// Drives the tool through view commands and mouse events, then reads the result back from the
// document's guide lines and the layer properties. Page 1 uses kLayerGuides and page 0, the
// master, uses kLayerMasterGuides. Expected positions are view pixels times kUnitsPerPixel.
class GuideLineToolTest : public CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    ASSERT_EQ(document_->GetVirtualLayers(&layers_), S_OK);
    ASSERT_EQ(document_->GetGuideLines(&guides_), S_OK);
    ASSERT_EQ(view_->GetViewUIManager(&view_manager_, 1), S_OK);
    ASSERT_EQ(view_manager_->RegisterGroup(&GUID_UIView, 64, nullptr, 1, &view_group_), S_OK);
    // Points stay where the pointer is unless a test asks for snapping.
    // (a grid of one unit: points snap to themselves)
    tagORVGRIDDATA* grid = data_->GetGridData();
    grid->flags |= kGridSnap | kGridShown;
    grid->step_x = grid->step_y = 1;
    // With guide snapping on, a release near an existing line could be drawn to it, and the
    // expected positions would no longer follow from the pixel alone.
    SetProperty(kLayerGuides, kLayerSnap, 0);
    SetProperty(kLayerGuides, kLayerVisible, 1);
    SetProperty(kLayerMasterGuides, kLayerVisible, 1);
    tool_ = new CGLTool;
    // One of the two references belongs to the test and is given back in TearDown, so tool_
    // outlives its removal from the host.
    tool_->AddRef();
    tool_->AddRef();
    Add(tool_);
  }
  // The tool leaves the host before the test's reference goes, and the interfaces are released
  // before the base class's own teardown. The null checks matter because a failed ASSERT in SetUp
  // leaves later members unset.
  void TearDown() override {
    if (host_ && tool_) host_->RemoveTool(tool_);
    if (tool_) tool_->Release();
    if (view_manager_) {
      view_manager_->UnregisterGroup(view_group_);
      view_manager_->Release();
    }
    if (guides_) guides_->Release();
    if (layers_) layers_->Release();
    CreationTest::TearDown();
  }

  // The first argument of Properties chooses the direction: 0 reads, 1 writes. The value is 64
  // bits wide because some properties, such as kLayerSheetOrigin, hold a pointer.
  int64_t Property(int32_t layer, uint32_t id) {
    int64_t value = 0;
    layers_->Properties(0, layer, &id, &value, 1);
    return value;
  }
  void SetProperty(int32_t layer, uint32_t id, int64_t value) {
    ASSERT_EQ(layers_->Properties(1, layer, &id, &value, 1), S_OK);
  }
  // Fills the record as if a control of the group registered in SetUp had been used in the view.
  // S_FALSE means that the command was declined.
  HRESULT ViewCommand(uint32_t number) {
    tagORVTOOLPROPERTY record{};
    record.second = view_;
    record.manager = view_manager_;
    record.group = static_cast<int32_t>(view_group_);
    record.control = static_cast<int32_t>(number);
    return KvdToolSendEvent(host_, nullptr, kToolPropertyChanged, &record);
  }
  // Lists the lines in enumeration order, so comparisons depend on the order too. A page whose
  // enumeration cannot begin also gives an empty list.
  std::vector<Line> Lines(uint32_t page) {
    std::vector<Line> lines;
    tagORVGUIDEENUM* handle = nullptr;
    if (guides_->BeginEnum(page, &handle) != S_OK) return lines;
    CStdNode* node = nullptr;
    int32_t horizontal = 0, position = 0;
    while (guides_->Next(handle, &node, &horizontal, &position) == S_OK) lines.emplace_back(horizontal, position);
    guides_->EndEnum(handle);
    return lines;
  }
  // Puts a line straight into the document, without the tool. A horizontal line (1) is placed by
  // its y, a vertical one (0) by its x, in document units.
  void AddLine(uint32_t page, int32_t horizontal, int32_t position) {
    tagORVGUIDEENUM* handle = nullptr;
    ASSERT_EQ(guides_->BeginEnum(page, &handle), S_OK);
    ASSERT_EQ(guides_->Add(handle, horizontal, position, nullptr), S_OK);
    guides_->EndEnum(handle);
  }
  // Event 310 as another tool asks it.
  HRESULT GuideLineUnder(POINT at) {
    GuideLineQuery query{sizeof query, 1, view_, at};
    return KvdToolSendEvent(host_, &styles_, 310, &query);
  }

  IOrvVirtualLayers* layers_ = nullptr;
  IOrvGuideLines* guides_ = nullptr;
  IOrvUIManager* view_manager_ = nullptr;
  uint32_t view_group_ = 0;
  CGLTool* tool_ = nullptr;
};

TEST_F(GuideLineToolTest, ACommandPlacesALineWhereTheButtonComesUpInsideTheView) {
  struct Case {
    uint32_t command;
    POINT release;
    std::vector<Line> lines;
  };
  // Command 27 places a horizontal line and keeps only the y of the release, 26 a vertical one and
  // only the x: 27 released at (120, 100) gives {1, 100 * kUnitsPerPixel}. The edges count as
  // outside, so y 0 and x kViewWidth place nothing.
  const Case cases[] = {
      {27, ViewPoint(120, 100), {{1, 100 * kUnitsPerPixel}}},
      {26, ViewPoint(150, 40), {{0, 150 * kUnitsPerPixel}}},
      // On the edge of the visible area or beyond it: nothing.
      {27, ViewPoint(120, 0), {}},
      {26, ViewPoint(kViewWidth, 40), {}},
      {27, ViewPoint(120, kViewHeight + 20), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " at " << c.release.x << "," << c.release.y);
    tagORVGUIDEENUM* handle = nullptr;
    // Each case starts from an empty page; otherwise the first case's line would still be in the
    // list compared below.
    ASSERT_EQ(guides_->BeginEnum(1, &handle), S_OK);
    CStdNode* node = nullptr;
    while (guides_->Next(handle, &node, nullptr, nullptr) == S_OK) guides_->Remove(handle, node);
    guides_->EndEnum(handle);
    styles_.sent.clear();
    EXPECT_EQ(ViewCommand(c.command), S_OK);
    Mouse(kToolMouseMove, ViewPoint(60, 60));
    EXPECT_EQ(Mouse(kToolLeftUp, c.release), S_OK);
    EXPECT_EQ(Lines(1), c.lines);
    // The capture begins (301) and ends (300) once, even when the release places nothing.
    EXPECT_EQ(CaptureEvents(), (std::vector<uint32_t>{301, 300}));
  }
  EXPECT_EQ(ViewCommand(25), S_FALSE) << "not a guide-line command";
}

// The line being placed is drawn across the view in exclusive-or: each step lights one row (or
// column) of the view and takes the one before away, and Escape leaves the view as it was.
TEST_F(GuideLineToolTest, TheLineBeingPlacedLightsOneRowOrColumnAtATime) {
  const struct {
    uint32_t command;
    long across;  // the pixels of one line across the view
  } cases[] = {{27, kViewWidth}, {26, kViewHeight}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string plain = Photograph("plain " + std::to_string(c.command));
    ASSERT_EQ(ViewCommand(c.command), S_OK);
    Mouse(kToolMouseMove, ViewPoint(60, 60));
    const std::string first = Photograph("first", false);
    EXPECT_EQ(Difference(plain, first), c.across);
    Mouse(kToolMouseMove, ViewPoint(90, 90));
    const std::string moved = Photograph("moved", false);
    EXPECT_EQ(Difference(plain, moved), c.across) << "the first line is gone";
    // The pictures differ in two places: the row at 60, lit only in the first, and the row at 90,
    // lit only in the second (columns for command 26).
    EXPECT_EQ(Difference(first, moved), 2 * c.across);
    EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_OK);
    EXPECT_EQ(Difference(plain, Photograph("escaped", false)), 0);
  }
}

TEST_F(GuideLineToolTest, LockedOrHiddenLinesTakeNoNewLinesButTheOriginStillMoves) {
  // The two properties block in opposite senses: locked blocks at 1, visible at 0. Each is put
  // back at the end of its pass so that the next one is tested alone.
  for (uint32_t blocking : {kLayerLocked, kLayerVisible}) {
    SCOPED_TRACE(blocking);
    SetProperty(kLayerGuides, blocking, blocking == kLayerLocked ? 1 : 0);
    EXPECT_EQ(ViewCommand(27), S_FALSE);
    Drag({ViewPoint(10, 10), ViewPoint(20, 100)});
    EXPECT_TRUE(Lines(1).empty());
    SetProperty(kLayerGuides, blocking, blocking == kLayerLocked ? 0 : 1);
  }
  SetProperty(kLayerGuides, kLayerLocked, 1);
  EXPECT_EQ(ViewCommand(28), S_OK);
  Mouse(kToolMouseMove, ViewPoint(30, 30));
  Mouse(kToolLeftUp, ViewPoint(50, 60));
  const auto* origin = reinterpret_cast<const POINT*>(Property(kLayerPageSetup, kLayerSheetOrigin));
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->x, 50 * kUnitsPerPixel);
  EXPECT_EQ(origin->y, 60 * kUnitsPerPixel);
  // Nothing clears the sent events in this test, so the single pair also shows that the refused
  // commands and the drag captured nothing.
  EXPECT_EQ(CaptureEvents(), (std::vector<uint32_t>{301, 300}));
}

TEST_F(GuideLineToolTest, APressOnALineMovesItAndDraggingItOutOfTheViewDeletesIt) {
  AddLine(1, 1, 100 * kUnitsPerPixel);
  AddLine(1, 0, 200 * kUnitsPerPixel);
  // The press is one pixel off the line at 100, yet the line ends at exactly 150: it goes to the
  // pointer, and the offset of the grab is not kept.
  EXPECT_EQ(Drag({ViewPoint(50, 101), ViewPoint(50, 140), ViewPoint(60, 150)}), S_OK);
  EXPECT_EQ(Lines(1), (std::vector<Line>{{1, 150 * kUnitsPerPixel}, {0, 200 * kUnitsPerPixel}}));
  EXPECT_EQ(CaptureEvents(), (std::vector<uint32_t>{301, 300}));
  // Two pixels off the line still takes it; three do not.
  EXPECT_EQ(Drag({ViewPoint(202, 20), ViewPoint(250, 20)}), S_OK);
  EXPECT_EQ(Lines(1), (std::vector<Line>{{1, 150 * kUnitsPerPixel}, {0, 250 * kUnitsPerPixel}}));
  EXPECT_EQ(Drag({ViewPoint(253, 20), ViewPoint(300, 20)}), S_FALSE);
  EXPECT_EQ(Lines(1), (std::vector<Line>{{1, 150 * kUnitsPerPixel}, {0, 250 * kUnitsPerPixel}}));
  EXPECT_EQ(Drag({ViewPoint(20, 150), ViewPoint(20, -30)}), S_OK);
  EXPECT_EQ(Lines(1), (std::vector<Line>{{0, 250 * kUnitsPerPixel}}));
}

TEST_F(GuideLineToolTest, TheMasterPageHasItsOwnLinesAndLayer) {
  ASSERT_EQ(view_->SetCurrentPage(0), S_OK);
  WholePixels();
  // Locking the ordinary guide layer must not matter here: on page 0 the master's own layer
  // decides, as the last check shows.
  SetProperty(kLayerGuides, kLayerLocked, 1);
  EXPECT_EQ(ViewCommand(27), S_OK);
  Mouse(kToolLeftUp, ViewPoint(10, 70));
  EXPECT_EQ(Lines(0), (std::vector<Line>{{1, 70 * kUnitsPerPixel}}));
  EXPECT_TRUE(Lines(1).empty());
  SetProperty(kLayerMasterGuides, kLayerLocked, 1);
  EXPECT_EQ(ViewCommand(27), S_FALSE);
}

TEST_F(GuideLineToolTest, OtherToolsLeaveAPressOnALineToItOnlyUnderTheControlTool) {
  AddLine(1, 1, 100 * kUnitsPerPixel);
  struct Case {
    int32_t current_tool;
    POINT at;
    HRESULT answer;
  };
  // Under tool 2 a point one pixel off the line is taken and one three pixels off is not; under
  // tool 3 even a point exactly on the line is declined.
  const Case cases[] = {
      {2, ViewPoint(40, 101), S_OK},
      {2, ViewPoint(40, 103), S_FALSE},
      {3, ViewPoint(40, 100), S_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current_tool << " at " << c.at.y);
    commands_->Answer<int32_t>(0, c.current_tool);
    EXPECT_EQ(GuideLineUnder(c.at), c.answer);
  }
  commands_->Answer<int32_t>(0, 2);
  SetProperty(kLayerGuides, kLayerLocked, 1);
  EXPECT_EQ(GuideLineUnder(ViewPoint(40, 100)), S_FALSE) << "locked";
  SetProperty(kLayerGuides, kLayerLocked, 0);
  // Placing a line, the tool keeps every press.
  EXPECT_EQ(ViewCommand(26), S_OK);
  // The point is 100 pixels from the only line, so the answer comes from the pending placement and
  // not from a hit.
  EXPECT_EQ(GuideLineUnder(ViewPoint(40, 200)), S_OK);
  Key(kToolKey, kToolKeyEscape);
}

TEST_F(GuideLineToolTest, GuideSnappingIsOffDuringTheDragAndBackAfterIt) {
  AddLine(1, 1, 100 * kUnitsPerPixel);
  // Both starting values are needed: with 1 alone, a tool that simply switched snapping on
  // afterwards would pass.
  for (int64_t before : {1, 0}) {
    SCOPED_TRACE(before);
    SetProperty(kLayerGuides, kLayerSnap, before);
    SetProperty(kLayerMasterGuides, kLayerSnap, before);
    EXPECT_EQ(ViewCommand(27), S_OK);
    Mouse(kToolMouseMove, ViewPoint(40, 103));
    EXPECT_EQ(Property(kLayerGuides, kLayerSnap), 0);
    EXPECT_EQ(Property(kLayerMasterGuides, kLayerSnap), 0);
    Mouse(kToolLeftUp, ViewPoint(40, 103));
    EXPECT_EQ(Property(kLayerGuides, kLayerSnap) != 0, before != 0);
    EXPECT_EQ(Property(kLayerMasterGuides, kLayerSnap) != 0, before != 0);
  }
}

TEST_F(GuideLineToolTest, EscapeEndsAPlacementWithoutALine) {
  EXPECT_EQ(ViewCommand(27), S_OK);
  Mouse(kToolMouseMove, ViewPoint(40, 120));
  EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_OK);
  // Escape has already ended the placement, so this release is not taken and adds no second 300 to
  // the events.
  EXPECT_EQ(Mouse(kToolLeftUp, ViewPoint(40, 120)), S_FALSE);
  EXPECT_TRUE(Lines(1).empty());
  EXPECT_EQ(CaptureEvents(), (std::vector<uint32_t>{301, 300}));
}

}  // namespace
}  // namespace kelvo::test
