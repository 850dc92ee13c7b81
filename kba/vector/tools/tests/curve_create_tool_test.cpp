// SPDX-License-Identifier: GPL-3.0-or-later
// The curve creation tool on a real page document and view, driven by scripted clicks and
// drags: the first click places the first node, each further one adds a segment to one curve
// object (made after the first segment, updated after each further one), a click on the first
// node closes and ends it, the single-segment variants end after one, tiny segments are
// ignored, and Escape ends the curve keeping what was committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kba/vector/objects/object_holder.h"
#include "kba/vector/tools/curve_create_tool.h"
#include "kba/vector/tools/curve_record.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tools/tests/curve_pack.h"
#include "kba/vector/tools/tests/creation_fixture.h"

namespace kelvo::test {
namespace {

class CurveCreateTest : public CreationTest {
 protected:
  void Start(int32_t variant) {
    commands_->Answer<int32_t>(4, variant);
    tool_ = new CCurveCreateTool;
    tool_->AddRef();
    Add(tool_);
  }
  void Click(POINT at) { Drag({at, at}); }
  // The document point a press on the pixel gives: snapped as the tool snaps it.
  POINT Snapped(POINT pixel) {
    IOrvMapper* mapper = nullptr;
    EXPECT_EQ(view_->GetDefaultMapper(&mapper), S_OK);
    POINT document = pixel, snapped = pixel;
    mapper->TransformPoints(&pixel, &document, 1, nullptr, nullptr, kMapToDocument);
    if (document_->SnapPoint(mapper, 1, &document, &snapped, nullptr, 0) != S_OK) snapped = document;
    mapper->Release();
    return snapped;
  }
  static std::string Node(int32_t kind, POINT p) {
    return " " + std::to_string(kind) + ":" + std::to_string(p.x) + "," + std::to_string(p.y);
  }
  // The one selected curve's outline as text, in document units.
  std::string Outline() {
    const auto records = SelectedRecords();
    if (records.size() != 1) return "objects: " + std::to_string(records.size());
    std::vector<uint64_t> storage = CurvePack(records[0]);
    if (storage.empty()) return "not a curve";
    auto* block = reinterpret_cast<uint8_t*>(storage.data());
    const tagMEGAPPLINE_RT pack = mpplMegaPackRecord(block);
    std::string text;
    for (int32_t l = 0; l < pack.count; ++l) {
      text += pack.lines[l].flags ? "closed" : "open";
      for (int32_t i = 0; i < pack.lines[l].count; ++i) {
        const POINT p = pack.lines[l].points[i];
        text += " " + std::to_string(pack.lines[l].kinds[i]) + ":" + std::to_string(p.x) + "," + std::to_string(p.y);
      }
    }
    return text;
  }
  // The view drawn again from the document, with the tools' marks of a repaint.
  std::string Repainted(const std::string& name) {
    EXPECT_EQ(view_->DrawDocument(nullptr), S_OK);
    return Photograph(name);
  }
  CCurveCreateTool* tool_ = nullptr;
};

TEST_F(CurveCreateTest, ClicksBuildOneCurveThatClosesOnItsFirstNode) {
  Start(1);  // continuing, straight segments
  const POINT a = Snapped({100, 100}), b = Snapped({200, 100}), c = Snapped({200, 180});
  Click({100, 100});
  EXPECT_TRUE(tool_->InProgress());
  EXPECT_EQ(ObjectCount(), 0) << "the first click only places the first node";
  Click({200, 100});
  EXPECT_EQ(ObjectCount(), 1);
  EXPECT_EQ(Outline(), "open" + Node(1, a) + Node(100, b));
  EXPECT_EQ(UndoName(), "Curve");
  Click({200, 180});
  EXPECT_EQ(ObjectCount(), 1) << "later segments change the same object";
  EXPECT_EQ(Outline(), "open" + Node(1, a) + Node(1, b) + Node(100, c));
  Click({105, 105});  // within 5 pixels of the first node, which snaps elsewhere
  EXPECT_EQ(Outline(), "closed" + Node(1, a) + Node(1, b) + Node(1, c) + Node(100, a));
  EXPECT_FALSE(tool_->InProgress()) << "closing ends the curve";
  EXPECT_EQ(KvdUndoRevert(document_, 0), S_OK);
  EXPECT_EQ(UndoName(), "Curve") << "one undo step a segment: the earlier ones stay";
}

TEST_F(CurveCreateTest, TheMadeCurveHasTheOutlinesBoundsAndIsHitOnIt) {
  Start(1);
  const POINT a = Snapped({100, 100}), b = Snapped({200, 100}), c = Snapped({260, 180});
  Click({100, 100});
  Click({200, 100});
  Click({260, 180});
  Key(kToolKey, kToolKeyEscape);
  const POINT on_outline{(b.x + c.x) / 2, (b.y + c.y) / 2};
  tagOBJECTDATA found{};
  ASSERT_EQ(document_->FindObjectAtPoint(&on_outline, 0, 1, 0, &found, nullptr), S_OK);
  ASSERT_NE(found.holder, nullptr);
  RECT bounds{};
  IOrvObject* const curve = found.holder->GetObject();
  ASSERT_NE(curve, nullptr);
  const HRESULT measured = curve->GetBounds(&bounds, kBoundsGeometry);
  curve->Release();
  ASSERT_EQ(measured, S_OK);
  EXPECT_EQ(bounds.left, a.x);
  EXPECT_EQ(bounds.top, a.y);
  EXPECT_EQ(bounds.right, c.x);
  EXPECT_EQ(bounds.bottom, c.y);
  const POINT off_outline{(a.x + c.x) / 2, c.y};
  EXPECT_EQ(document_->FindObjectAtPoint(&off_outline, 0, 1, 0, &found, nullptr), S_FALSE);
}

// A press on an end node of an open curve, with command 39 checked, continues that curve from
// the node; the nodes are named: A and B the existing line's, C the next click's, H the handle.
struct ContinueCase {
  const char* name;
  bool option;
  int32_t variant;
  std::vector<POINT> drag;  // from the press
  const char* outline;  // kind:node pairs; empty when a new curve is made instead
};

void PrintTo(const ContinueCase& row, std::ostream* out) { *out << row.name; }

class CurveContinueTest : public CurveCreateTest, public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(CurveContinueTest, APressOnAnEndNodeContinuesTheOpenCurve) {
  const ContinueCase& row = GetParam();
  Start(1);
  Click({100, 100});
  Click({200, 100});
  Key(kToolKey, kToolKeyEscape);
  if (row.option) manager_->SetStateBits(group_, 39, 1, 0);
  commands_->Answer<int32_t>(4, row.variant);
  Drag(row.drag);
  if (row.variant == 0) Click({260, 180});
  if (!*row.outline) {
    EXPECT_EQ(ObjectCount(), 2) << "a new curve";
    return;
  }
  EXPECT_EQ(ObjectCount(), 1);
  const std::map<char, POINT> nodes{{'A', Snapped({100, 100})}, {'B', Snapped({200, 100})},
                                    {'C', Snapped({260, 180})}, {'H', Snapped({230, 140})}};
  std::string expected = "open";
  std::istringstream pairs(row.outline);
  for (std::string pair; pairs >> pair;) expected += Node(std::stoi(pair), nodes.at(pair.back()));
  EXPECT_EQ(Outline(), expected) << "the continued curve is the selection";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CurveContinueTest,
    ::testing::Values(
        ContinueCase{"FromTheEnd", true, 1, {{200, 100}, {230, 140}, {260, 180}}, "1:A 1:B 100:C"},
        ContinueCase{"FromTheStartTurnsItRound", true, 1, {{100, 100}, {180, 140}, {260, 180}},
                     "1:B 1:A 100:C"},
        ContinueCase{"SingleSegmentVariant", true, 3, {{100, 100}, {260, 180}}, "1:B 1:A 100:C"},
        ContinueCase{"CurvedPullsTheEndsHandle", true, 0, {{200, 100}, {215, 120}, {230, 140}},
                     "1:A 2:B 3:H 4:C 100:C"},
        ContinueCase{"OptionOff", false, 1, {{200, 100}, {230, 140}, {260, 180}}, ""}),
    [](const ::testing::TestParamInfo<ContinueCase>& info) { return std::string(info.param.name); });

// A curve of two open sub-paths, A to B and C to D, continues on the sub-path whose end node
// was pressed, the others kept as they were.
TEST_F(CurveCreateTest, ACurveContinuesOnTheSubPathWhoseEndWasPressed) {
  const POINT a = Snapped({100, 100}), b = Snapped({200, 100}), c = Snapped({100, 200}), d = Snapped({200, 200});
  const POINT e = Snapped({260, 60});
  const struct {
    const char* what;
    POINT press;
    std::string outline;
  } rows[] = {
      {"the first sub-path's end", {200, 100}, "open" + Node(1, a) + Node(1, b) + Node(100, e) + "open" + Node(1, c) + Node(100, d)},
      {"the last sub-path's start", {100, 200}, "open" + Node(1, a) + Node(100, b) + "open" + Node(1, d) + Node(1, c) + Node(100, e)},
  };
  Start(1);
  manager_->SetStateBits(group_, 39, 1, 0);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    IOrvSelection* selection = nullptr;
    ASSERT_EQ(document_->GetSelection(&selection), S_OK);
    selection->DeleteObjects();
    selection->Release();
    POINT first[] = {a, b}, second[] = {c, d};
    int32_t kinds[][2] = {{kKindLine, kKindEnd}, {kKindLine, kKindEnd}};
    tagMEGAPLINE_RT lines[] = {{first, kinds[0], 2, 0}, {second, kinds[1], 2, 0}};
    const tagMEGAPPLINE_RT outline{lines, 2};
    // Drawn with the current pen, so that a press on the line hits it.
    ObjectRecord record = CurveRecord(outline, 1);
    record.SetStyle(0, pen_, 2);
    {
      const DocumentChannel session(document_);
      tagORVACTIVEPOSITION_RT position{{sizeof position, kRecordActivePosition, 0, 0, 0, 0, kNoRecordId}, 1, 0};
      ASSERT_EQ(session.Send(&position.header, 0), S_OK);
      ASSERT_EQ(session.Send(record.Header(), kSendNewObject), S_OK);
    }
    Click(row.press);
    Click({260, 60});
    EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_OK);
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_EQ(Outline(), row.outline);
  }
}

TEST_F(CurveCreateTest, ADragPullsTheEndNodesHandle) {
  Start(0);  // continuing, curved segments allowed
  Click({100, 100});
  Drag({{200, 100}, {210, 100}, {230, 100}});
  const POINT a = Snapped({100, 100}), end = Snapped({200, 100}), handle = Snapped({230, 100});
  const POINT second{2 * end.x - handle.x, 2 * end.y - handle.y};
  EXPECT_EQ(Outline(), "open" + Node(2, a) + Node(3, a) + Node(4, second) + Node(100, end))
      << "the press placed the end; the drag's handle mirrored is the second control point";
}

TEST_F(CurveCreateTest, InHandleModeADragPullsTheLastNodesHandle) {
  Start(0);
  Click({100, 100});
  Click({200, 100});
  ASSERT_EQ(manager_->FireCommand(group_, 40), S_OK) << "enabled after a segment";
  uint32_t state = 0;
  manager_->GetState(group_, 40, &state);
  EXPECT_EQ(state, 13u);
  Drag({{200, 100}, {220, 130}, {240, 140}});
  manager_->GetState(group_, 40, &state);
  EXPECT_EQ(state, 12u) << "the mode ends with the drag";
  EXPECT_EQ(ObjectCount(), 1);
  Click({300, 100});
  const POINT a = Snapped({100, 100}), b = Snapped({200, 100}), handle = Snapped({240, 140}), c = Snapped({300, 100});
  EXPECT_EQ(Outline(), "open" + Node(1, a) + Node(2, b) + Node(3, handle) + Node(4, c) + Node(100, c))
      << "the next segment leaves along the pulled handle";
}

TEST_F(CurveCreateTest, ShiftMovesTheEndWithItsHandleOrTurnsOnHandleMode) {
  Start(0);
  Click({100, 100});
  Click({200, 100});
  tagTOOLEVENT_KEY shift{12, 0, kModifierShift};
  // During a drag the end node travels with the handle it pulls.
  Mouse(kToolLeftDown, {300, 100});
  Mouse(kToolMouseMove, {330, 100});
  host_->OnEvent(nullptr, kToolModifierDown, &shift);
  Mouse(kToolMouseMove, {330, 150});
  Mouse(kToolLeftUp, {330, 150});
  host_->OnEvent(nullptr, kToolModifierUp, &shift);
  IOrvMapper* mapper = nullptr;
  ASSERT_EQ(view_->GetDefaultMapper(&mapper), S_OK);
  POINT pixel{330, 150}, pointer{};
  mapper->TransformPoints(&pixel, &pointer, 1, nullptr, nullptr, kMapToDocument);
  mapper->Release();
  const POINT a = Snapped({100, 100}), b = Snapped({200, 100}), c = Snapped({300, 100});
  const POINT pulled = Snapped({330, 100}), now = Snapped({330, 150});
  const POINT offset{pulled.x - c.x, pulled.y - c.y};
  const POINT end{now.x - offset.x, now.y - offset.y};
  const POINT second{pointer.x - 2 * offset.x, pointer.y - 2 * offset.y};
  EXPECT_EQ(Outline(), "open" + Node(1, a) + Node(2, b) + Node(3, b) + Node(4, second) + Node(100, end));

  // Outside a drag it switches handle mode on.
  host_->OnEvent(nullptr, kToolModifierDown, &shift);
  uint32_t state = 0;
  manager_->GetState(group_, 40, &state);
  EXPECT_EQ(state, 13u);
}

// Repaints draw the curve in progress in exclusive-or: twice leaves the surface as it was.
TEST_F(CurveCreateTest, RepaintsDrawTheCurveInProgress) {
  Start(1);
  IOrvMapper* mapper = nullptr;
  ASSERT_EQ(view_->GetDefaultMapper(&mapper), S_OK);
  DibCanvas canvas(kViewWidth, kViewHeight);
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  tagORVTOOLFEEDBACK paint{0, view_, mapper, canvas.dc(), nullptr};
  const auto lit = [&] {
    size_t count = 0;
    for (int y = 0; y < kViewHeight; ++y)
      for (int x = 0; x < kViewWidth; ++x) count += canvas.At(x, y) != 0;
    return count;
  };
  host_->OnEvent(nullptr, kToolDrawFeedback, &paint);
  EXPECT_EQ(lit(), 0u) << "no curve in progress";
  Click({100, 100});
  host_->OnEvent(nullptr, kToolDrawFeedback, &paint);
  EXPECT_EQ(lit(), 24u) << "the first node's hollow square";
  host_->OnEvent(nullptr, kToolDrawFeedback, &paint);
  Click({200, 100});
  host_->OnEvent(nullptr, kToolDrawFeedback, &paint);
  EXPECT_EQ(lit(), 2u * 24) << "the first node and the last end";
  host_->OnEvent(nullptr, kToolDrawFeedback, &paint);
  EXPECT_EQ(lit(), 0u);
  mapper->Release();
}

// The curve's marks reach the view as the curve grows and changes mode, stand as a repaint
// draws them, and go with the curve.
TEST_F(CurveCreateTest, TheCurvesMarksOnTheViewAreWhatARepaintDraws) {
  Start(0);
  const std::string plain = Repainted("plain");
  Click({100, 100});
  const std::string anchor = Photograph("anchor");
  EXPECT_GT(Difference(plain, anchor), 0) << "the first node's mark";
  EXPECT_EQ(Difference(anchor, Repainted("anchor repainted")), 0);
  // Each step photographed as it stands; a committed segment after the view has drawn the new
  // object, whose redraw it asked for.
  struct Step {
    const char* name;
    bool commits;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"segment", true, [&] { Click({200, 100}); }},
      {"handle mode", false, [&] { ASSERT_EQ(manager_->FireCommand(group_, 40), S_OK); }},
      {"handle pulled", false, [&] { Drag({{200, 100}, {220, 130}, {240, 140}}); }},
      {"shift", false, [&] { Key(kToolModifierDown, kModifierShift); }},
      {"shift up, handle mode off", false, [&] {
         Key(kToolModifierUp, kModifierShift);
         ASSERT_EQ(manager_->FireCommand(group_, 40), S_OK);
       }},
      {"curved segment", true, [&] { Drag({{300, 150}, {320, 170}, {340, 180}}); }},
      {"escape", false, [&] { EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_OK); }},
      {"again", false, [&] { Click({120, 220}); }},
      {"undo step", false, [&] { host_->OnEvent(nullptr, 414, nullptr); }},
  };
  for (const Step& step : steps) {
    step.act();
    const std::string shown = Photograph(step.name, step.commits);
    EXPECT_EQ(Difference(shown, Repainted(std::string(step.name) + " repainted")), 0) << step.name;
  }
  EXPECT_FALSE(tool_->InProgress());
}

// Command 32 during a drag turns the constraint on and tracks the pointer again at once.
TEST_F(CurveCreateTest, TheConstraintCommandRetracksTheDrag) {
  Start(1);
  Click({100, 100});
  Mouse(kToolLeftDown, {250, 120});
  Mouse(kToolMouseMove, {300, 140});  // 11.3 degrees from the first node
  ASSERT_EQ(manager_->FireCommand(group_, 32), S_OK);
  Mouse(kToolLeftUp, {300, 140});
  const auto records = SelectedRecords();
  ASSERT_EQ(records.size(), 1u);
  std::vector<uint64_t> storage = CurvePack(records[0]);
  ASSERT_FALSE(storage.empty());
  const tagMEGAPPLINE_RT pack = mpplMegaPackRecord(reinterpret_cast<uint8_t*>(storage.data()));
  ASSERT_EQ(pack.count, 1);
  ASSERT_EQ(pack.lines[0].count, 2);
  const POINT a = pack.lines[0].points[0], b = pack.lines[0].points[1];
  const double degrees = std::atan2(std::fabs(double(b.y - a.y)), double(b.x - a.x)) * 180 / M_PI;
  EXPECT_NEAR(degrees, 15.0, 0.2) << "the end lies on the constrained direction before any further move";
}

TEST_F(CurveCreateTest, OneSegmentEndsTheSingleSegmentVariant) {
  Start(3);  // one straight segment
  Drag({{100, 100}, {150, 120}, {180, 140}});
  EXPECT_EQ(ObjectCount(), 1);
  EXPECT_FALSE(tool_->InProgress()) << "one segment ends it";
}

// The finish command ends a curve of two or more segments; one of a single segment goes on,
// its marks still on the view.
TEST_F(CurveCreateTest, FinishingEndsACurveOfMoreThanOneSegment) {
  Start(1);
  const POINT a = Snapped({100, 100}), b = Snapped({200, 100}), c = Snapped({200, 180});
  Click({100, 100});
  Click({200, 100});
  const std::string one = Photograph("one segment");
  EXPECT_EQ(manager_->FireCommand(group_, 38), S_OK);
  EXPECT_TRUE(tool_->InProgress()) << "one segment does not end the curve";
  EXPECT_EQ(Difference(one, Photograph("one segment finished", false)), 0) << "the marks are shown again";
  Click({200, 180});
  EXPECT_EQ(manager_->FireCommand(group_, 38), S_OK);
  EXPECT_FALSE(tool_->InProgress());
  EXPECT_EQ(ObjectCount(), 1);
  EXPECT_EQ(Outline(), "open" + Node(1, a) + Node(1, b) + Node(100, c));
}

TEST_F(CurveCreateTest, TinySegmentsAreIgnoredAndEscapeKeepsWhatWasMade) {
  Start(1);
  Click({50, 200});
  Click({51, 200});
  EXPECT_TRUE(tool_->InProgress()) << "a segment under 2 pixels is ignored";
  EXPECT_EQ(ObjectCount(), 0);
  Click({90, 200});
  EXPECT_EQ(ObjectCount(), 1);
  EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_OK);
  EXPECT_FALSE(tool_->InProgress());
  EXPECT_EQ(ObjectCount(), 1) << "what was committed stays";
}

TEST_F(CurveCreateTest, TheControlToolsResetAndUndoStepsEndTheCurve) {
  Start(1);
  for (uint32_t code : {303u, 414u}) {
    Click({100, 100});
    ASSERT_TRUE(tool_->InProgress()) << code;
    host_->OnEvent(nullptr, code, nullptr);
    EXPECT_FALSE(tool_->InProgress()) << code;
  }
  // Ctrl down and up each fire the constraint command.
  manager_->SetStateBits(group_, 32, kUIStateEnabled, 0);
  styles_.fired.clear();
  tagTOOLEVENT_KEY ctrl{12, 0, kModifierLeftCtrl};
  host_->OnEvent(nullptr, kToolModifierDown, &ctrl);
  host_->OnEvent(nullptr, kToolModifierUp, &ctrl);
  EXPECT_EQ(std::count(styles_.fired.begin(), styles_.fired.end(), 32u), 2);
}

}  // namespace
}  // namespace kelvo::test
