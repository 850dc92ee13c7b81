// SPDX-License-Identifier: GPL-3.0-or-later
// The curve node editor: poly-polylines read and written back unchanged (random ones, plain and
// packed), malformed kinds, the joint selection, node types, the node commands and their
// command states in a real UI manager, and hit tests through a real mapper.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/tests/scaled_mapper.h"
#include "kba/vector/tools/curve_node_editor.h"

namespace kelvo::test {
namespace {

// Points are compared as text because POINT is a plain struct without an equality operator, and a
// failed comparison then shows both coordinates.
std::string Text(POINT p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

// A sub-path in the form the editor reads: points and kinds.
struct SubPath {
  std::vector<POINT> points;
  // In well-formed input there is one kind per point: the kind at index i says how the path leaves
  // point i, or which control point it is, and the last point carries kKindEnd. A line followed by
  // a Bezier has five points with the kinds line, cubic, control 1, control 2, end.
  std::vector<int32_t> kinds;
  bool closed = false;
};

// Holds the sub-paths together with the records that point into them, so what get() returns is
// valid just as long as this object lives. Pass it by reference: a member-wise copy would keep
// pointers into the arrays of the object it was copied from.
class OwnedPPLine {
 public:
  explicit OwnedPPLine(const std::vector<SubPath>& subs) : lines_(subs.size()) {
    // The pointers taken below must come from this copy, not from the argument, which may be a
    // temporary. Neither vector may be resized afterwards, since mppl_ points at lines_ and lines_
    // at the points and kinds.
    subs_ = subs;
    for (size_t i = 0; i < subs_.size(); ++i) {
      lines_[i] = {subs_[i].points.data(), subs_[i].kinds.data(), static_cast<int32_t>(subs_[i].points.size()),
                   subs_[i].closed ? 1u : 0u};
    }
    mppl_ = {lines_.data(), static_cast<int32_t>(lines_.size())};
  }
  const tagMEGAPPLINE_RT& get() const { return mppl_; }

 private:
  std::vector<SubPath> subs_;
  std::vector<tagMEGAPLINE_RT> lines_;
  tagMEGAPPLINE_RT mppl_{};
};

SubPath RandomSubPath(std::mt19937& random) {
  // Two such coordinates can differ by 4,000,000,000, more than a signed 32-bit integer holds
  // (2,147,483,647), so the round trip also covers paths whose extent does not fit in one.
  std::uniform_int_distribution<int32_t> coordinate(-2000000000, 2000000000);
  std::uniform_int_distribution<int> segments(1, 9);
  const auto point = [&] { return POINT{coordinate(random), coordinate(random)}; };
  SubPath sub;
  sub.closed = random() % 2 != 0;
  sub.points.push_back(point());
  const int count = segments(random);
  for (int i = 0; i < count; ++i) {
    // A closed pair of lines there and back is one line: the editor drops the way back.
    const bool bezier = random() % 2 != 0 || (sub.closed && count == 2 && i == 0);
    sub.kinds.push_back(bezier ? kKindCubic : kKindLine);
    if (bezier) {
      sub.points.push_back(point());
      sub.kinds.push_back(kKindCubicControl1);
      sub.points.push_back(point());
      sub.kinds.push_back(kKindCubicControl2);
    }
    // The last segment of a closed sub-path ends on a repeat of the first point, so the end of the
    // data and its first node coincide.
    const bool closing = sub.closed && i == count - 1;
    sub.points.push_back(closing ? sub.points.front() : point());
  }
  sub.kinds.push_back(kKindEnd);
  return sub;
}

TEST(CurveNodeEditor, StoresWhatItLoaded) {
  // The fixed seed repeats the same paths from run to run with the same library, so the round
  // number printed by a failure is enough to find the path again.
  std::mt19937 random(86123);
  for (int round = 0; round < 300; ++round) {
    std::vector<SubPath> subs(1 + random() % 4);
    for (SubPath& sub : subs) sub = RandomSubPath(random);
    const OwnedPPLine input(subs);
    CCurveNodeEditor editor;
    editor.LoadPath(input.get());
    ASSERT_EQ(editor.GetPointCount(), GetMPPLinePointCount(&input.get())) << round;

    tagMEGAPPLINE_RT plain{};
    editor.StorePath(&plain);
    EXPECT_EQ(ComparePPLines(&input.get(), &plain, 0), 1) << round;
    Delete(plain);

    uint32_t lines = 0, points = 0;
    // The order matters: the counts give the size of the block, the size gives the storage, and
    // StorePath then writes into the block without being told its length.
    editor.PackedCounts(&lines, &points);
    const size_t size = mpplMegaPackCalcSize(lines, points);
    // Eight-byte elements keep the block aligned for the records in it. The size is rounded up to
    // whole elements: 20 bytes need (20 + 7) / 8 = 3 elements, or 24 bytes.
    std::vector<uint64_t> storage((size + 7) / 8);
    auto* block = reinterpret_cast<uint8_t*>(storage.data());
    editor.StorePath(block);
    ASSERT_TRUE(mpplMegaPackCheck(block, size)) << round;
    const tagMEGAPPLINE_RT packed = mpplMegaPackRecord(block);
    EXPECT_EQ(ComparePPLines(&input.get(), &packed, 0), 1) << round;
  }
}

TEST(CurveNodeEditor, ReadingEndsAtAnUnexpectedKind) {
  struct Row {
    const char* what;
    std::vector<int32_t> kinds;
    int32_t segments;
  };
  // All rows share four points, and what was read before the bad kind is kept. In the third row
  // the Bezier starts at point 1 and would need points 2, 3 and 4, but the last index is 3, so
  // just the first line remains. In the fourth row three lines join the four points, and the
  // fourth kind has no point left to end at.
  const Row rows[] = {
      {"a stray kind after a line", {kKindLine, 7, kKindLine, kKindEnd}, 1},
      {"a quadratic", {kKindLine, kKindQuadratic, kKindQuadraticControl, kKindEnd}, 1},
      {"a Bezier running past the last point", {kKindLine, kKindCubic, kKindCubicControl1, kKindCubicControl2}, 1},
      {"a line on the last point", {kKindLine, kKindLine, kKindLine, kKindLine}, 3},
  };
  for (const Row& row : rows) {
    SubPath sub;
    sub.points = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    sub.kinds = row.kinds;
    CCurveNodeEditor editor;
    // The temporary lives until the end of this statement, so its arrays are still there while
    // LoadPath reads them.
    editor.LoadPath(OwnedPPLine({sub}).get());
    EXPECT_EQ(editor.GetSegmentCount(), row.segments) << row.what;
  }
  // Three points give two lines, of which the second covers the first again. RandomSubPath makes
  // the first of two closed segments a Bezier for this reason: otherwise the point counts and the
  // stored path would differ from the input.
  SubPath there_and_back{{{0, 0}, {10, 0}, {0, 0}}, {kKindLine, kKindLine, kKindEnd}, true};
  CCurveNodeEditor editor;
  editor.LoadPath(OwnedPPLine({there_and_back}).get());
  EXPECT_EQ(editor.GetSegmentCount(), 1) << "a closed line there and back loses the way back";
}

// A closed square of four lines from (0, 0), clockwise on the page.
CCurveNodeEditor Square(bool closed) {
  CCurveNodeEditor editor;
  editor.NewPath();
  editor.AddLine({0, 0}, {100, 0});
  editor.AddLine({100, 0}, {100, 100});
  editor.AddLine({100, 100}, {0, 100});
  // Without this side the path has three segments and runs from (0, 0) to (0, 100). With it,
  // segment 3 ends where segment 0 starts, and the two share a node.
  if (closed) editor.AddLine({0, 100}, {0, 0});
  editor.SetClosed(closed);
  editor.Normalise();
  return editor;
}

TEST(CurveNodeEditor, AJointIsSelectedOnBothSides) {
  CCurveNodeEditor editor = Square(true);
  editor.SelectFirstNode();
  const CNodePath& path = editor.Path(0);
  EXPECT_TRUE(path.segments[0].start_selected);
  EXPECT_TRUE(path.segments[3].end_selected) << "the closing segment ends at the first node";
  // The start flag of segment 0 and the end flag of segment 3 describe the same node, so they
  // count once.
  EXPECT_EQ(editor.SelectedCount(), 1);
  EXPECT_TRUE(path.segments[0].highlighted);

  CCurveNodeEditor open = Square(false);
  // Segment 2 of the open square ends at (0, 100), where no segment starts, so this node can be
  // marked by an end flag alone.
  open.Path(0).SelectEnd(2, true);
  open.Normalise();
  EXPECT_EQ(open.SelectedCount(), 1) << "the last end of an open sub-path";
  EXPECT_TRUE(open.Path(0).segments[2].highlighted);
}

TEST(CurveNodeEditor, NodeKinds) {
  struct Row {
    POINT p, n;
    int kind;
  };
  // The points are the two arms around a node at (0, 0). Arms that are not opposite, that lie on
  // the same side or of which one has no length make a cusp. Opposite arms are symmetric when
  // about equally long, and the tolerance is wide: beside an arm of 100, one of 495 still passes
  // as symmetric, while one of 500 is smooth.
  const Row rows[] = {
      {{-100, 0}, {100, 0}, kNodeTypeSymmetric}, {{-100, 0}, {500, 0}, kNodeTypeSmooth},
      {{-100, 0}, {100, 10}, kNodeTypeCusp},     {{0, 0}, {100, 0}, kNodeTypeCusp},
      {{100, 0}, {200, 0}, kNodeTypeCusp},       {{-100, -100}, {100, 100}, kNodeTypeSymmetric},
      {{0, -100}, {0, 600}, kNodeTypeSmooth},    {{-100, 0}, {495, 0}, kNodeTypeSymmetric},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(NodeKind(row.p, {0, 0}, row.n), row.kind) << Text(row.p) << Text(row.n);
  }
}

// Two Beziers meeting at (0, 0) in a cusp.
CCurveNodeEditor Cusp() {
  CCurveNodeEditor editor;
  editor.NewPath();
  // Seen from the node at (0, 0) the arms run to (-10000, -10000) and (30000, 0). They are not
  // opposite, and their lengths are about 14142 and 30000.
  editor.AddBezier({-30000, 0}, {-20000, 0}, {-10000, -10000}, {0, 0});
  editor.AddBezier({0, 0}, {30000, 0}, {40000, 10000}, {50000, 0});
  editor.Path(0).SelectStart(1, true);
  editor.Normalise();
  return editor;
}

TEST(CurveNodeEditor, NodeTypesMoveTheControlPoints) {
  CCurveNodeEditor editor = Cusp();
  ASSERT_EQ(editor.NodeType(), kNodeTypeCusp);
  // The result counts the nodes changed, so asking for the type the node already has gives 0.
  EXPECT_EQ(editor.SetNodeType(kNodeTypeCusp), 0);

  // The tangent is parallel to c1 − c2 = (−40000, −10000); the arms keep their lengths for a
  // smooth node (points worked out with Python's math, rounded as the geometry rounds).
  EXPECT_EQ(editor.SetNodeType(kNodeTypeSmooth), 1);
  // The unit tangent is about (-0.97014, -0.24254). Times the arm length 14142.1 it gives
  // (-13719.9, -3429.97), and the fractions are cut off towards zero, not rounded to the nearest
  // unit.
  EXPECT_EQ(Text(editor.Path(0).segments[0].control2), "(-13719,-3429)");
  EXPECT_EQ(Text(editor.Path(0).segments[1].control1), "(29104,7276)");
  EXPECT_EQ(editor.NodeType(), kNodeTypeSmooth);
  EXPECT_EQ(editor.SetNodeType(kNodeTypeSmooth), 0) << "already smooth";

  EXPECT_EQ(editor.SetNodeType(kNodeTypeSymmetric), 1);
  EXPECT_EQ(editor.NodeType(), kNodeTypeSymmetric);

  // A Bezier after a line: its first control point mirrors the line's start.
  CCurveNodeEditor after_line;
  after_line.NewPath();
  after_line.AddLine({-100, 0}, {0, 0});
  after_line.AddBezier({0, 0}, {0, 50}, {100, 50}, {100, 0});
  after_line.Path(0).SelectStart(1, true);
  after_line.Normalise();
  EXPECT_EQ(after_line.SetNodeType(kNodeTypeSmooth), 1);
  // The line comes from the left, so the arm must point right. Smooth keeps the arm's old length,
  // 50 from (0, 50); symmetric below takes the length of the line, 100.
  EXPECT_EQ(Text(after_line.Path(0).segments[1].control1), "(50,0)");
  EXPECT_EQ(after_line.SetNodeType(kNodeTypeSymmetric), 1);
  EXPECT_EQ(Text(after_line.Path(0).segments[1].control1), "(100,0)");
}

TEST(CurveNodeEditor, MakeCurvesAndLines) {
  struct Row {
    POINT start, end, c1, c2;
  };
  // The control points lie a third of the way in from either end, in whole units. A length of 10
  // gives 3, hence 3 and 10 - 3 = 7. In the last row the start gives (1 + 3, 2 - 3) = (4, -1) and
  // the end (11 - 3, -8 + 3) = (8, -5).
  const Row rows[] = {
      {{0, 0}, {10, 0}, {3, 0}, {7, 0}},
      {{0, 0}, {-10, 0}, {-3, 0}, {-7, 0}},
      {{1, 2}, {11, -8}, {4, -1}, {8, -5}},
  };
  for (const Row& row : rows) {
    CCurveNodeEditor editor;
    editor.NewPath();
    editor.AddLine(row.start, row.end);
    editor.Path(0).SelectEnd(0, true);  // only the end of an open sub-path
    editor.Normalise();
    ASSERT_EQ(editor.MakeCurves(), 1);
    const NodeSegment& s = editor.Path(0).segments[0];
    EXPECT_TRUE(s.IsBezier());
    EXPECT_EQ(Text(s.control1), Text(row.c1));
    EXPECT_EQ(Text(s.control2), Text(row.c2));
    EXPECT_FALSE(s.control1_shown || s.control2_shown);
    EXPECT_EQ(editor.MakeCurves(), 0);
    ASSERT_EQ(editor.MakeLines(), 1);
    EXPECT_FALSE(editor.Path(0).segments[0].IsBezier());
  }
  CCurveNodeEditor none = Square(true);
  EXPECT_EQ(none.MakeCurves(), 0) << "nothing selected";
}

TEST(CurveNodeEditor, AddAndDeleteNodes) {
  CCurveNodeEditor editor = Square(false);
  // This selects (100, 0), the start of the side down to (100, 100). AddNodes splits that side at
  // its middle, (100, 50), and moves the selection to the new node, so the DeleteNodes call below
  // removes just that node and restores the side.
  editor.Path(0).SelectStart(1, true);
  ASSERT_EQ(editor.AddNodes(), 1);
  ASSERT_EQ(editor.GetSegmentCount(), 4);
  EXPECT_EQ(Text(editor.Path(0).segments[1].end), "(100,50)");
  EXPECT_FALSE(editor.Path(0).segments[1].start_selected) << "the old node is deselected";
  EXPECT_TRUE(editor.Path(0).segments[2].start_selected);
  EXPECT_EQ(editor.SelectedCount(), 1);

  ASSERT_EQ(editor.DeleteNodes(false), 1);
  EXPECT_EQ(editor.GetSegmentCount(), 3);
  EXPECT_EQ(Text(editor.Path(0).segments[1].end), "(100,100)");

  CCurveNodeEditor two;
  two.NewPath();
  two.AddLine({0, 0}, {10, 0});
  two.AddLine({10, 0}, {20, 0});
  two.Path(0).SelectStart(0, true);
  two.Path(0).SelectStart(1, true);
  two.Normalise();
  // Both nodes are selected, yet one is removed, because without the flag the last segment must
  // stay. The other node remains selected, which is why the second call still finds something to
  // delete.
  EXPECT_EQ(two.DeleteNodes(false), 1);
  EXPECT_EQ(two.GetSegmentCount(), 1) << "without allowEmpty one segment stays";
  EXPECT_EQ(two.DeleteNodes(true), 1);
  EXPECT_EQ(two.PathCount(), 0) << "a sub-path left without segments goes";

  CCurveNodeEditor beziers = Cusp();
  // Deleting the joint merges the two Beziers: the first keeps its start and takes over the second
  // one's control 2 and end.
  ASSERT_EQ(beziers.DeleteNodes(false), 1);
  const NodeSegment& merged = beziers.Path(0).segments[0];
  EXPECT_EQ(Text(merged.control2), "(40000,10000)") << "the previous Bezier takes the removed one's control 2";
  EXPECT_EQ(Text(merged.end), "(50000,0)");
}

TEST(CurveNodeEditor, BreakAtSelected) {
  CCurveNodeEditor closed = Square(true);
  closed.Path(0).SelectStart(2, true);
  closed.Normalise();
  // The segments are renumbered to begin at the selected node (100, 100). All four stay, so the
  // path now starts and ends at that point without being closed.
  ASSERT_EQ(closed.BreakAtSelected(), 1);
  EXPECT_FALSE(closed.Path(0).closed);
  EXPECT_EQ(Text(closed.Path(0).segments[0].start), "(100,100)");
  EXPECT_EQ(Text(closed.Path(0).segments[3].end), "(100,100)");
  EXPECT_EQ(closed.SelectedCount(), 0);

  CCurveNodeEditor open = Square(false);
  open.Path(0).SelectStart(0, true);
  open.Path(0).SelectStart(1, true);
  open.Path(0).SelectStart(2, true);
  open.Normalise();
  // The result is 1 although two cuts are made. The node at (0, 0) is already an open end, so the
  // cuts fall at (100, 0) and (100, 100) and leave three sub-paths.
  ASSERT_EQ(open.BreakAtSelected(), 1);
  ASSERT_EQ(open.PathCount(), 3) << "cut at every selected node but the first";
  EXPECT_EQ(open.Path(1).Count(), 1);
  EXPECT_EQ(Text(open.Path(2).segments[0].start), "(100,100)");
  EXPECT_EQ(open.SelectedCount(), 0);
}

TEST(CurveNodeEditor, JoinAndClose) {
  CCurveNodeEditor lines = Square(false);
  lines.SelectFirstNode();
  // With true, Join adds a fourth line from (0, 100) back to the start; with false, below, it
  // moves the last end onto the first node and the count stays at 3.
  ASSERT_EQ(lines.Join(true), 1);
  EXPECT_TRUE(lines.Path(0).closed);
  ASSERT_EQ(lines.GetSegmentCount(), 4);
  EXPECT_EQ(Text(lines.Path(0).segments[3].end), "(0,0)");
  EXPECT_TRUE(lines.Path(0).segments[3].end_selected) << "the joint stays selected";

  CCurveNodeEditor moved = Square(false);
  ASSERT_EQ(moved.Join(false), 1) << "the only sub-path";
  EXPECT_EQ(moved.GetSegmentCount(), 3);
  EXPECT_EQ(Text(moved.Path(0).segments[2].end), "(0,0)");

  CCurveNodeEditor single;
  single.NewPath();
  single.AddLine({0, 0}, {10, 0});
  EXPECT_EQ(single.Join(false), 0) << "a single line is not folded onto itself";

  // After a last Bezier the closing one mirrors the last control 2 and the first line's middle.
  CCurveNodeEditor curve;
  curve.NewPath();
  curve.AddLine({0, 0}, {100, 0});
  curve.AddBezier({100, 0}, {150, 0}, {150, 80}, {100, 100});
  curve.Path(0).SelectEnd(1, true);
  curve.Normalise();
  ASSERT_EQ(curve.CloseCurrent(), 1);
  const NodeSegment& closing = curve.Path(0).segments[2];
  EXPECT_TRUE(closing.IsBezier());
  // Control 1 mirrors (150, 80) about the last end (100, 100): 200 - 150 = 50 and 200 - 80 = 120.
  // Control 2 mirrors the first line's middle (50, 0) about (0, 0), which gives (-50, 0).
  EXPECT_EQ(Text(closing.control1), "(50,120)");
  EXPECT_EQ(Text(closing.control2), "(-50,0)");
  EXPECT_EQ(Text(closing.end), "(0,0)");
  EXPECT_TRUE(curve.Path(0).segments[0].start_selected) << "the selected end moved to the first node";
  EXPECT_FALSE(closing.start_selected);
  EXPECT_EQ(curve.CloseCurrent(), 0) << "already closed";
}

TEST(CurveNodeEditor, OffsetSelected) {
  for (bool nodes_only : {false, true}) {
    CCurveNodeEditor editor = Cusp();
    // The two arms next to the node follow it unless nodes_only is set. The far control point of
    // the second Bezier belongs to the other node and stays in both cases.
    editor.OffsetSelected({10, 20}, nodes_only);
    const CNodePath& path = editor.Path(0);
    EXPECT_EQ(Text(path.segments[0].end), "(10,20)");
    EXPECT_EQ(Text(path.segments[1].start), "(10,20)");
    EXPECT_EQ(Text(path.segments[0].control2), nodes_only ? "(-10000,-10000)" : "(-9990,-9980)");
    EXPECT_EQ(Text(path.segments[1].control1), nodes_only ? "(30000,0)" : "(30010,20)");
    EXPECT_EQ(Text(path.segments[1].control2), "(40000,10000)");
  }
}

TEST(CurveNodeEditor, HitTestsInViewPixels) {
  ScaledMapper mapper(0.5);  // two document units to a pixel
  CCurveNodeEditor editor = Cusp();
  NodeHit hit;
  // HitNode and HoverTest take view pixels, whereas HitSegment and InsertNodeAt below take
  // document units.
  ASSERT_TRUE(editor.HitNode({2, -3}, mapper.get(), &hit));
  EXPECT_EQ(hit.segment, 1) << "the last segment first";
  EXPECT_EQ(hit.part, kPartStart);
  // Control 1 lies at 30000 units, which is pixel 15000. Being 4 pixels off still hits, 6 pixels
  // off does not.
  ASSERT_TRUE(editor.HitNode({15000, 4}, mapper.get(), &hit)) << "a shown control point";
  EXPECT_EQ(hit.part, kPartControl1);
  EXPECT_FALSE(editor.HitNode({15006, 0}, mapper.get(), &hit));

  // The results tell what is under the pointer: 4 a node, 3 a control point, 1 a segment, 0
  // nothing.
  EXPECT_EQ(editor.HoverTest({0, 0}, mapper.get()), 4);
  EXPECT_EQ(editor.HoverTest({15000, 0}, mapper.get()), 3);
  EXPECT_EQ(editor.HoverTest({0, 200}, mapper.get()), 0);

  CCurveNodeEditor square = Square(true);
  EXPECT_EQ(square.HoverTest({25, 2}, mapper.get()), 1);
  POINT nearest{};
  double t = 0;
  EXPECT_EQ(square.HitSegment({60, 5}, mapper.get(), &hit, &nearest, &t), 1) << "3 pixels are 6 units";
  EXPECT_EQ(hit.segment, 0);
  EXPECT_EQ(square.HitSegment({60, 8}, mapper.get(), &hit, &nearest, &t), 0);

  ASSERT_EQ(square.InsertNodeAt({60, 5}, mapper.get()), 1);
  EXPECT_EQ(square.GetSegmentCount(), 5);
  EXPECT_EQ(Text(square.Path(0).segments[0].end), "(60,0)");
  EXPECT_EQ(square.SelectedCount(), 1);

  NodeHit end;
  // The open end is at (0, 100), 3 and 2 units away. The straight distance would be about 3.6, so
  // the tolerance of 3 holds for either axis by itself. An excluded index of -1 leaves no sub-path
  // out.
  EXPECT_TRUE(Square(false).FindOpenEnd({3, 98}, 3, -1, &end));
  EXPECT_EQ(end.part, kPartEnd);
  EXPECT_FALSE(Square(false).FindOpenEnd({3, 98}, 3, 0, &end)) << "the excluded sub-path";
  EXPECT_FALSE(Square(true).FindOpenEnd({0, 0}, 3, -1, &end)) << "a closed sub-path";
}

TEST(CurveNodeEditor, BoundsTakeTheControlPoints) {
  RECT rect{};
  // The curves themselves reach only 4/9 of the control points' height, about 4444 units up and
  // down, so a top of -10000 and a bottom of 10000 can come from the control points alone.
  Cusp().GetBounds(&rect);
  EXPECT_EQ(rect.left, -30000);
  EXPECT_EQ(rect.top, -10000);
  EXPECT_EQ(rect.right, 50000);
  EXPECT_EQ(rect.bottom, 10000);
}

class CommandStates : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KvdConstructUIManager(0)->QueryInterface(IID_IOrvUIManager, reinterpret_cast<void**>(&ui_)), S_OK);
    ASSERT_EQ(ui_->RegisterGroup(&GUID_UIDocument, 140, nullptr, 1, &group_), S_OK);
  }
  void TearDown() override {
    if (ui_) ui_->Release();
  }
  // The state starts at 0, so a command for which GetState writes nothing counts as disabled.
  bool Enabled(uint32_t item) {
    uint32_t state = 0;
    ui_->GetState(group_, item, &state);
    return (state & kUIStateEnabled) != 0;
  }
  IOrvUIManager* ui_ = nullptr;
  uint32_t group_ = 0;
};

TEST_F(CommandStates, FollowTheSelection) {
  CCurveNodeEditor editor = Square(false);
  editor.UpdateCommandStates(ui_);
  for (uint32_t item : {41u, 42u, 43u, 44u, 45u, 47u, 48u, 49u}) EXPECT_FALSE(Enabled(item)) << item;
  EXPECT_TRUE(Enabled(38)) << "a single open sub-path can be joined";

  editor.SelectFirstNode();
  editor.UpdateCommandStates(ui_);
  for (uint32_t item : {41u, 42u, 43u, 44u, 45u, 47u, 48u, 49u}) EXPECT_TRUE(Enabled(item)) << item;
  EXPECT_TRUE(Enabled(38));

  // The same manager is updated from another editor, so command 38, enabled a moment ago, must be
  // switched off and not merely left alone.
  CCurveNodeEditor closed = Square(true);
  closed.SelectFirstNode();
  closed.UpdateCommandStates(ui_);
  EXPECT_TRUE(Enabled(41));
  EXPECT_FALSE(Enabled(38)) << "no open sub-path holds a selected node";
}

}  // namespace
}  // namespace kelvo::test
