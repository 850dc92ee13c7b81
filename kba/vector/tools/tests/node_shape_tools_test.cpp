// SPDX-License-Identifier: GPL-3.0-or-later
// The node-editing shape tools on a real page document and view: curves and stars placed from
// their records and edited through their own tools by scripted drags, keys and commands. A curve
// node dragged, nudged, added or deleted ends in the curve's record in one undo step; a star
// arm's node dragged changes the profile so that the star regenerated from the new record has
// the edited arm; a dropped edit leaves the record as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kba/orv_object.h"
#include "kba/vector/geometry/star_outlines.h"
#include "kba/vector/tools/curve_shape_tool.h"
#include "kba/vector/tools/star_shape_tool.h"
#include "kba/vector/tools/tests/curve_pack.h"
#include "kba/vector/tools/tests/shape_edit_fixture.h"

namespace kelvo::test {
namespace {

// An open curve of two straight segments, in view pixels: right, then down.
const std::vector<POINT> kCurvePixels = {{100, 100}, {200, 100}, {200, 200}};

std::vector<uint8_t> CurveRecordOf(const std::vector<POINT>& pixels) {
  std::vector<POINT> points;
  for (const POINT& p : pixels) points.push_back(DocPoint(p.x, p.y));
  std::vector<int32_t> kinds(points.size(), 1);
  kinds.back() = 100;
  const POINT frame[4] = {DocPoint(100, 100), DocPoint(200, 100), DocPoint(200, 200), DocPoint(100, 200)};
  const std::vector<uint8_t> block = PackedBlock({{points, kinds, false}});
  return ObjectRecordBytes(54, 25400, 25400, frame).PutBytes(block.data(), block.size()).Finish();
}

// The points of the curve record's outline, one sub-path after the other.
std::vector<POINT> OutlinePoints(const std::vector<uint8_t>& record) {
  std::vector<uint64_t> pack = CurvePack(record);
  std::vector<POINT> points;
  if (pack.empty()) return points;
  const tagMEGAPPLINE_RT outline = mpplMegaPackRecord(reinterpret_cast<uint8_t*>(pack.data()));
  for (int32_t i = 0; i < outline.count; ++i) {
    for (int32_t j = 0; j < outline.lines[i].count; ++j) points.push_back(outline.lines[i].points[j]);
  }
  return points;
}

// What a curve record holds: its head (size, type, styles, box) and its outline's points; the
// pack's own addresses differ from one packing to the next.
struct CurveState {
  std::vector<uint8_t> head;
  std::vector<POINT> points;
  bool operator==(const CurveState&) const = default;
};
CurveState StateOf(const std::vector<uint8_t>& record) {
  return {std::vector<uint8_t>(record.begin(), record.begin() + std::min<size_t>(record.size(), 76)),
          OutlinePoints(record)};
}

std::vector<POINT> Doc(const std::vector<POINT>& pixels) {
  std::vector<POINT> points;
  for (const POINT& p : pixels) points.push_back(DocPoint(p.x, p.y));
  return points;
}

class NodeShapeToolTest : public ShapeEditTest {
 protected:
  CCurveShapeTool* EditCurve() { return Edit<CCurveShapeTool>(CLSID_CurveObj, CurveRecordOf(kCurvePixels)); }
  // A rubber band over the whole view selects every node.
  void SelectAllByBand() { Drag({ViewPoint(20, 20), ViewPoint(30, 30), ViewPoint(380, 280)}); }
};

TEST_F(NodeShapeToolTest, ANodeDraggedMovesInOneUndoStep) {
  ASSERT_NE(EditCurve(), nullptr);
  const CurveState before = StateOf(Made());
  const POINT to = ViewPoint(250, 80);
  EXPECT_EQ(Drag({ViewPoint(200, 100), ViewPoint(205, 95), to}), S_OK);
  EXPECT_EQ(OutlinePoints(Made()), (std::vector<POINT>{DocPoint(100, 100), SnapOf(to), DocPoint(200, 200)}));
  EXPECT_EQ(UndoName(), "Edit Curve");
  ASSERT_EQ(Undo(), S_OK);
  EXPECT_TRUE(StateOf(Made()) == before);
  EXPECT_EQ(UndoName(), "none");
}

TEST_F(NodeShapeToolTest, AfterANodeDragEveryNodeMarkIsDrawnAgain) {
  ASSERT_NE(EditCurve(), nullptr);
  view_->DrawDocument(nullptr);
  Settle();
  // The corner node pulled out and up: its mark reaches beyond the curve's new bounds.
  EXPECT_EQ(Drag({ViewPoint(200, 100), ViewPoint(205, 95), ViewPoint(250, 80)}), S_OK);
  ASSERT_TRUE(PassesShown());
  const std::string after = Photograph("curve-after", false);
  // The oracle: the whole view drawn anew, with the tool's marks as they stand now.
  view_->DrawDocument(nullptr);
  EXPECT_EQ(Difference(after, Photograph("curve-whole")), 0) << "node marks missing, or old ones left";
}

TEST_F(NodeShapeToolTest, ADroppedOrEmptyGestureLeavesTheRecord) {
  ASSERT_NE(EditCurve(), nullptr);
  const CurveState before = StateOf(Made());
  const std::string still = Photograph("still");
  // A node drag cancelled by Escape.
  Mouse(kToolLeftDown, ViewPoint(200, 100));
  Mouse(kToolMouseMove, ViewPoint(210, 90));
  Mouse(kToolMouseMove, ViewPoint(250, 80));
  Key(kToolKey, kToolKeyEscape);
  EXPECT_NE(PixelOf(Photograph("selected", false), ViewPoint(200, 100)), PixelOf(still, ViewPoint(200, 100)))
      << "the pressed node shows as selected";
  // A click on no node and no segment deselects it.
  Drag({ViewPoint(300, 250), ViewPoint(300, 250)});
  EXPECT_TRUE(StateOf(Made()) == before);
  EXPECT_EQ(UndoName(), "none");
  EXPECT_EQ(Difference(still, Photograph("after", false)), 0) << "the marks are as they were";
}

TEST_F(NodeShapeToolTest, InsertAddsNodesAndTheArrowsNudgeThem) {
  auto* tool = EditCurve();
  ASSERT_NE(tool, nullptr);
  SelectAllByBand();
  EXPECT_EQ(tool->Editor().SelectedCount(), 3);
  Key(kToolKey, kToolKeyInsert);
  EXPECT_EQ(OutlinePoints(Made()), Doc({{100, 100}, {150, 100}, {200, 100}, {200, 150}, {200, 200}}));
  EXPECT_EQ(UndoName(), "Edit Curve");
  ForgetUndo();
  // The new nodes are the selected ones; five pixels a press, from the dialog data.
  dialog_->Answer<int32_t>(34, 5 * kUnitsPerPixel);
  EXPECT_EQ(Key(kToolKey, kToolKeyRight), S_OK);
  EXPECT_EQ(Key(kToolKey, kToolKeyDown), S_OK);
  EXPECT_EQ(OutlinePoints(Made()), Doc({{100, 100}, {155, 105}, {200, 100}, {205, 155}, {200, 200}}));
  ASSERT_EQ(Undo(), S_OK);
  EXPECT_EQ(OutlinePoints(Made()), Doc({{100, 100}, {155, 100}, {200, 100}, {205, 150}, {200, 200}})) << "one step a key";
}

TEST_F(NodeShapeToolTest, ArrowsWithoutASelectedNodeAreNotTheTools) {
  ASSERT_NE(EditCurve(), nullptr);
  dialog_->Answer<int32_t>(34, 5 * kUnitsPerPixel);
  const CurveState before = StateOf(Made());
  EXPECT_EQ(Key(kToolKey, kToolKeyRight), S_FALSE);
  EXPECT_TRUE(StateOf(Made()) == before);
}

TEST_F(NodeShapeToolTest, DeletingEveryNodeDeletesTheCurveAndEndsTheTool) {
  ASSERT_NE(EditCurve(), nullptr);
  SelectAllByBand();
  EXPECT_EQ(ObjectCount(), 1);
  EXPECT_EQ(Fire(42), S_OK);
  EXPECT_EQ(ObjectCount(), 0);
  EXPECT_FALSE(InHost(tool_));
  EXPECT_TRUE(Passed("3 0"));
}

TEST_F(NodeShapeToolTest, ADoubleClickOnASegmentInsertsANode) {
  ASSERT_NE(EditCurve(), nullptr);
  Mouse(kToolLeftDown, ViewPoint(140, 100));
  Mouse(kToolLeftUp, ViewPoint(140, 100));
  Mouse(kToolLeftDouble, ViewPoint(140, 100));
  Mouse(kToolLeftUp, ViewPoint(140, 100));
  const std::vector<POINT> points = OutlinePoints(Made());
  ASSERT_EQ(points.size(), 4u);
  EXPECT_TRUE(Near(points[1], DocPoint(140, 100), kUnitsPerPixel));
  EXPECT_EQ(UndoName(), "Edit Curve");
}

TEST_F(NodeShapeToolTest, CtrlOverALineLetsADragBendItWithoutTogglingTheConstraint) {
  ASSERT_NE(EditCurve(), nullptr);
  Mouse(kToolMouseMove, ViewPoint(150, 100));
  styles_.fired.clear();
  Key(kToolModifierDown, kModifierLeftCtrl);
  Mouse(kToolLeftDown, ViewPoint(150, 100));
  Mouse(kToolMouseMove, ViewPoint(150, 110));
  // The held key repeats while the segment bends.
  Key(kToolModifierDown, kModifierLeftCtrl);
  Mouse(kToolMouseMove, ViewPoint(150, 130));
  EXPECT_EQ(Mouse(kToolLeftUp, ViewPoint(150, 130)), S_OK);
  const auto fired = std::count(styles_.fired.begin(), styles_.fired.end(), 32);
  Key(kToolModifierUp, kModifierLeftCtrl);
  // The first segment is a Bezier now: its two control points join the outline.
  const std::vector<POINT> points = OutlinePoints(Made());
  EXPECT_EQ(points.size(), 5u);
  EXPECT_EQ(points.front(), DocPoint(100, 100));
  EXPECT_EQ(std::count(styles_.fired.begin(), styles_.fired.end(), 32), fired)
      << "the release of the Ctrl that bent the line toggles nothing";
  // Held elsewhere, Ctrl toggles the constraint while it is held.
  Mouse(kToolMouseMove, ViewPoint(300, 250));
  Key(kToolModifierDown, kModifierLeftCtrl);
  Key(kToolModifierUp, kModifierLeftCtrl);
  EXPECT_EQ(std::count(styles_.fired.begin(), styles_.fired.end(), 32), fired + 2);
}

// A star of five arms in a square frame of 200 pixels, its arm dipping to half the radius.
constexpr POINT kStarFrame[4] = {{100 * 254, 50 * 254}, {300 * 254, 50 * 254}, {300 * 254, 250 * 254},
                                 {100 * 254, 250 * 254}};

std::vector<uint8_t> StarRecord() { return StarRecordBytes(50800, 50800, kStarFrame, 5, 0.5f, {}); }

// The first arm of the star that the record draws, from its frame and profile.
std::vector<POINT> ArmOf(const std::vector<uint8_t>& record) {
  std::vector<POINT> arm;
  POINT c[4];
  std::memcpy(c, record.data() + 44, sizeof c);
  const auto count = ValueAt<int32_t>(record, 80);
  std::vector<tagFPOINT> points(static_cast<size_t>(count));
  std::vector<int32_t> kinds(static_cast<size_t>(count));
  std::memcpy(points.data(), record.data() + ValueAt<uint64_t>(record, 84), 8 * points.size());
  std::memcpy(kinds.data(), record.data() + ValueAt<uint64_t>(record, 92), 4 * kinds.size());
  tagFMEGAPLINE_RT profile{points.data(), kinds.data(), count, 0};
  tagMEGAPPLINE_RT* first = Get1SegmentFromStar(&c[0], &c[1], &c[2], &c[3], &profile, ValueAt<uint32_t>(record, 76));
  if (!first) return arm;
  for (int32_t i = 0; i < first->lines[0].count; ++i) arm.push_back(first->lines[0].points[i]);
  Delete(first);
  return arm;
}

std::vector<POINT> EditorPoints(const CCurveNodeEditor& editor) {
  tagMEGAPPLINE_RT path{};
  editor.StorePath(&path);
  std::vector<POINT> points;
  for (int32_t i = 0; i < path.count; ++i) {
    for (int32_t j = 0; j < path.lines[i].count; ++j) points.push_back(path.lines[i].points[j]);
  }
  Delete(path);
  return points;
}

TEST_F(NodeShapeToolTest, AStarArmEditedChangesTheProfileThatDrawsIt) {
  commands_->Answer<int32_t>(94, 1);
  auto* tool = Edit<CStarShapeTool>(CLSID_StarObj, StarRecord());
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->InNodeMode());
  const std::vector<uint8_t> before = Made();
  // The arm's middle node, its dip, pulled out towards the frame.
  const std::vector<POINT> arm = EditorPoints(tool->Editor());
  ASSERT_GE(arm.size(), 3u);
  const POINT dip = ToPixel(arm[1]);
  const POINT centre = ViewPoint(200, 150);
  const POINT to{dip.x + (dip.x - centre.x) / 2, dip.y + (dip.y - centre.y) / 2};
  EXPECT_EQ(Drag({dip, POINT{dip.x + 4, dip.y + 4}, to}), S_OK);
  const std::vector<uint8_t> made = Made();
  EXPECT_NE(made, before);
  // The star regenerated from the new record has the edited arm.
  const std::vector<POINT> edited = EditorPoints(tool->Editor());
  const std::vector<POINT> regenerated = ArmOf(made);
  ASSERT_EQ(regenerated.size(), edited.size());
  for (size_t i = 0; i < edited.size(); ++i) EXPECT_TRUE(Near(regenerated[i], edited[i], 30)) << "point " << i;
  EXPECT_TRUE(Near(edited[1], SnapOf(to), 30));
  EXPECT_EQ(UndoName(), "Edit Star");
  bool sharpness_shown = false;
  for (const std::string& line : commands_->passed) sharpness_shown |= line.rfind("25 ", 0) == 0;
  EXPECT_TRUE(sharpness_shown);
  ASSERT_EQ(Undo(), S_OK);
  EXPECT_EQ(Made(), before);
}

TEST_F(NodeShapeToolTest, TheNumberOfArmsKeepsTheProfileAndTheFrame) {
  ASSERT_NE(Edit<CStarShapeTool>(CLSID_StarObj, StarRecord()), nullptr);
  const std::vector<uint8_t> before = Made();
  commands_->Answer<int32_t>(24, 7);
  EXPECT_EQ(Fire(24), S_OK);
  const std::vector<uint8_t> made = Made();
  EXPECT_EQ(ValueAt<uint32_t>(made, 76), 7u);
  EXPECT_EQ(CornersOf(made), CornersOf(before));
  EXPECT_EQ(std::vector<uint8_t>(made.begin() + 80, made.begin() + 136),
            std::vector<uint8_t>(before.begin() + 80, before.begin() + 136));
  EXPECT_EQ(UndoName(), "Star");
}

TEST_F(NodeShapeToolTest, DeletingTheArmsNodesKeepsASegment) {
  commands_->Answer<int32_t>(94, 1);
  auto* tool = Edit<CStarShapeTool>(CLSID_StarObj, StarRecord());
  ASSERT_NE(tool, nullptr);
  const std::vector<uint8_t> before = Made();
  SelectAllByBand();
  Fire(42);
  EXPECT_EQ(ObjectCount(), 1);
  EXPECT_GE(tool->Editor().GetSegmentCount(), 1);
  // The segment left is the arm now.
  EXPECT_NE(Made(), before);
  EXPECT_EQ(ValueAt<int32_t>(Made(), 80), static_cast<int32_t>(EditorPoints(tool->Editor()).size()));
}

TEST_F(NodeShapeToolTest, InFrameModeTheStarsFrameIsResized) {
  ASSERT_NE(Edit<CStarShapeTool>(CLSID_StarObj, StarRecord()), nullptr);
  const POINT to = ViewPoint(340, 280);
  EXPECT_EQ(Drag({ViewPoint(300, 250), ViewPoint(305, 255), to}), S_OK);
  const std::vector<POINT> corners = CornersOf(Made());
  EXPECT_EQ(corners[2], SnapOf(to));
  EXPECT_EQ(UndoName(), "Edit Star");
}

}  // namespace
}  // namespace kelvo::test
