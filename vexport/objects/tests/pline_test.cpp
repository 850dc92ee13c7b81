// SPDX-License-Identifier: GPL-3.0-or-later
// Paths: their stored form (with the older version's closed-path rule and damaged counts), what
// counts as degenerate, the curve-line record, the flattened outline, closing, reversing and
// joining, the transformations undone and redone to the same stored bytes, and the angles a
// rotation turns.
#include "vexport/objects/pline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/curves.h"
#include "vexport/objects/pline_undo.h"
#include "vexport/objects/tests/edited_object.h"
#include "vexport/objects/tests/export_core.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;
using test::MemStream;
using test::SavedBytes;

using Node = std::tuple<int32_t, int32_t, int32_t, int32_t>;  // x, y, in-kind, out-kind

// Nothing here checks that the kinds fit together, so a test can also build an unfinished path,
// such as a curve start followed by one control node.
void Append(CPLine* line, const std::vector<Node>& nodes) {
  for (const auto& [x, y, in, out] : nodes) line->AppendNode(POINT{x, y}, in, out);
}

// Walks the node chain from the server's first node to null and copies the values out, so the
// result can be compared after the path has been edited or its nodes replaced.
std::vector<Node> NodesOf(CPLine* line) {
  std::vector<Node> nodes;
  for (CNode* node = line->GetNodeServer()->GetFirst(); node != nullptr; node = nodeGetNext(node)) {
    const CPLineNode* n = PLineNodeOf(node);
    nodes.emplace_back(n->x, n->y, n->in, n->out);
  }
  return nodes;
}

// A segment's kind stands twice, as the out-kind of its first node and the in-kind of the next; 0
// marks an end with no neighbour. The last node repeats the first point, so four nodes give three
// sides and IsClosed holds without any flag being set.
const std::vector<Node> kTriangle = {{0, 0, 0, 1}, {100, 0, 1, 1}, {100, 50, 1, 1}, {0, 0, 1, 0}};
// One curve takes four nodes: start, two controls and end, linked by the kinds 2, 3 and 4. The
// first control, (0, 100), is the node the transformation test follows.
const std::vector<Node> kCurve = {{0, 0, 0, 2}, {0, 100, 2, 3}, {100, 100, 3, 4}, {100, 0, 4, 0}};

// Drops the last `cut` bytes to imitate a truncated file; `cut` must not exceed the size.
std::vector<uint8_t> Stream(const std::vector<uint8_t>& bytes, size_t cut = 0) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
}

// The stored form of version 0 of a path of `nodes` nodes saved without ramp or caller data.
std::vector<uint8_t> OlderForm(const std::vector<uint8_t>& bytes, size_t nodes) {
  // The path's own tail is a 4-byte count, 16 bytes a node and the 4-byte closed-path word, so
  // `base` is where the count starts. For four nodes that is 72 bytes from the end. The 12 bytes
  // before it and the last 4 are left out of the copy.
  const size_t base = bytes.size() - 8 - 16 * nodes;
  std::vector<uint8_t> older(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(base - 12));
  older.insert(older.end(), bytes.begin() + static_cast<std::ptrdiff_t>(base), bytes.end() - 4);
  return older;
}

// The rewind is needed because writing leaves the stream at its end. The version travels in the
// context, not in the bytes, so the caller must pass the one that matches their layout.
int32_t LoadFrom(CPLine* line, const std::vector<uint8_t>& bytes, uint32_t version) {
  MemStream s;
  s.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  s.stream->Rewind();
  LoadContext context{version};
  return line->Load(s.stream, &context);
}

TEST(PLineTest, TheNodesFollowTheBaseInTheStoredForm) {
  CPLine line;
  Append(&line, kTriangle);
  ASSERT_TRUE(line.IsClosed());
  line.SetClosedFlags(1, 1);
  const std::vector<uint8_t> bytes = SavedBytes(&line);
  // count, four nodes of four words, the closed-path word
  ASSERT_GE(bytes.size(), 4u + 64u + 4u);
  // 18 words are the count, sixteen node words and the closed-path word. The first node fills
  // words 1 to 4, so the second starts at word 5, and the closed-path word is word 17.
  int32_t tail[18];
  std::memcpy(tail, bytes.data() + bytes.size() - sizeof tail, sizeof tail);
  EXPECT_EQ(tail[0], 4);
  EXPECT_EQ(std::vector<int32_t>(tail + 5, tail + 9), (std::vector<int32_t>{100, 0, 1, 1}));
  EXPECT_EQ(tail[17], 1);

  CPLine loaded;
  ASSERT_EQ(LoadFrom(&loaded, bytes, 3), 0);
  EXPECT_EQ(NodesOf(&loaded), kTriangle);
  // Saving again compares the whole stored form, including the base's part and the flags, which
  // the node list does not show.
  EXPECT_EQ(SavedBytes(&loaded), bytes);

  // The older version has no closed-path word (nor the base's ramp, caller data and angle):
  // the closed flag stands for it.
  CPLine older;
  ASSERT_EQ(LoadFrom(&older, OlderForm(bytes, 4), 0), 0);
  EXPECT_TRUE(older.IsClosedPath());
  EXPECT_EQ(NodesOf(&older), kTriangle);
  CPLine open_older;
  Append(&open_older, {{0, 0, 0, 1}, {10, 0, 1, 1}, {10, 10, 1, 0}});
  // The two flags differ on purpose. OlderForm cuts off the closed-path word, the second flag, so
  // a load that follows the first flag must report an open path.
  open_older.SetClosedFlags(0, 1);
  CPLine open_loaded;
  ASSERT_EQ(LoadFrom(&open_loaded, OlderForm(SavedBytes(&open_older), 3), 0), 0);
  EXPECT_FALSE(open_loaded.IsClosedPath());

  CPLine cut;
  // Ten bytes less removes the closed-path word and 6 of the last node's 16 bytes, so the load
  // runs out in the middle of a node.
  EXPECT_EQ(LoadFrom(&cut, Stream(bytes, 10), 3), kErrLoadFailed);
  // A count beyond the bytes that follow is damage.
  std::vector<uint8_t> huge = bytes;
  const int32_t count = 0x7FFFFFFF;
  // The count sits 72 bytes from the end: 4 for itself, 64 for the nodes and 4 for the closed-path
  // word. Only 68 bytes follow it, far too few for the nodes it now claims.
  std::memcpy(huge.data() + huge.size() - 72, &count, 4);
  CPLine damaged;
  EXPECT_EQ(LoadFrom(&damaged, huge, 3), kErrLoadFailed);
}

TEST(PLineTest, ShortPathsAreDegenerate) {
  // Two nodes on one point are degenerate only when a straight segment joins them. A curve between
  // them, or a third node on the same point, makes the path count as drawable.
  const struct {
    std::vector<Node> nodes;
    int32_t degenerate;
  } cases[] = {
      {{{5, 5, 0, 0}}, 1},
      {{{5, 5, 0, 1}, {5, 5, 1, 0}}, 1},
      {{{5, 5, 0, 2}, {5, 5, 2, 0}}, 0},
      {{{5, 5, 0, 1}, {6, 5, 1, 0}}, 0},
      {{{5, 5, 0, 1}, {5, 5, 1, 1}, {5, 5, 1, 0}}, 0},
  };
  for (const auto& c : cases) {
    CPLine line;
    Append(&line, c.nodes);
    EXPECT_EQ(line.IsDegenerate(), c.degenerate) << c.nodes.size();
  }
}

uint32_t U32(const std::vector<uint8_t>& record, size_t at) { return test::ExportCore::Word(record, at); }
int32_t I32(const std::vector<uint8_t>& record, size_t at) { return static_cast<int32_t>(U32(record, at)); }

TEST(PLineTest, ExportSendsOneCurveLineRecord) {
  test::ExportCore core;
  const POINT origin{10, 20};
  CPLine line;
  Append(&line, {{30, 70, 0, 1}, {110, 40, 1, 0}});
  ASSERT_EQ(line.Export(&core, nullptr, &origin), 0);
  ASSERT_EQ(core.records.size(), 1u);
  const std::vector<uint8_t>& r = core.records[0];
  // The packed polyline has 48 fixed bytes, then 8 bytes of coordinates and 4 bytes of kind for
  // each point, hence 12 * n + 48. Two points give l = 72 and a record of 180 bytes: 76 before the
  // polyline, 72 for it and 32 after it.
  const uint32_t n = 2, l = 12 * n + 48;
  EXPECT_EQ(r.size(), l + 108);
  EXPECT_EQ(U32(r, 4), 54u);
  EXPECT_EQ(U32(r, 12), 4u);
  EXPECT_EQ(U32(r, 16), l + 76);
  EXPECT_EQ(U32(r, 24), l + 92);
  // The frame: the box of the points less the origin, and its corners from the top left round.
  EXPECT_EQ(I32(r, 36), 80);
  EXPECT_EQ(I32(r, 40), 30);
  // The box runs from (30, 40) to (110, 70). Less the origin (10, 20) it spans (20, 20) to (100,
  // 50), which is 80 wide and 30 high.
  std::vector<int32_t> corners;
  for (size_t at = 44; at < 76; at += 4) corners.push_back(I32(r, at));
  EXPECT_EQ(corners, (std::vector<int32_t>{20, 20, 100, 20, 100, 50, 20, 50}));
  // The packed polyline: its length, one line of two points, open.
  EXPECT_EQ(U32(r, 76), l);
  EXPECT_EQ(U32(r, 96), 1u);
  EXPECT_EQ(U32(r, 116), n);
  EXPECT_EQ(U32(r, 120), 0u);
  EXPECT_EQ((std::vector<int32_t>{I32(r, 124), I32(r, 128), I32(r, 132), I32(r, 136)}),
            (std::vector<int32_t>{20, 50, 100, 20}));
  // The points begin at 124 and take 16 bytes, so the words for their kinds start at 140.
  EXPECT_EQ((std::vector<uint32_t>{U32(r, 140), U32(r, 144)}), (std::vector<uint32_t>{1, 100}));
  // The styles: the kinds in their order.
  EXPECT_EQ((std::vector<uint32_t>{U32(r, l + 92), U32(r, l + 96), U32(r, l + 100), U32(r, l + 104)}),
            (std::vector<uint32_t>{1, 4, 2, 3}));
  // Addresses point into the record as it was sent.
  uint64_t points_address = 0;
  std::memcpy(&points_address, r.data() + 100, 8);
  uint64_t block_address = 0;
  std::memcpy(&block_address, r.data() + 80, 8);
  // The absolute addresses depend on the exporter's buffer, so only their distance can be tested.
  // The polyline starts at 76 and its points at 124, which is 48 bytes on.
  EXPECT_EQ(points_address - block_address, 48u);

  CPLine closed;
  Append(&closed, kTriangle);
  ASSERT_EQ(closed.Export(&core, nullptr, &origin), 0);
  EXPECT_EQ(U32(core.records[1], 120), 1u) << "first point equal to the last";

  CPLine single;
  Append(&single, {{5, 5, 0, 0}});
  // A degenerate path and a member of another path both return 1 and send nothing; the record
  // count below stays at the two sent earlier.
  EXPECT_EQ(single.Export(&core, nullptr, &origin), 1);
  line.SetPathMember(1);
  EXPECT_EQ(line.Export(&core, nullptr, &origin), 1);
  EXPECT_EQ(core.records.size(), 2u);
}

TEST(PLineTest, ACurveAddsThirtyOutlinePoints) {
  CPLine line;
  Append(&line, kCurve);
  int32_t count = 0;
  const POINT* outline = line.GetOutline(&count);
  // The curve's start point comes first and the curve adds 30 more, the last of them its end.
  ASSERT_EQ(count, 31);
  POINT flat[31];
  objects::geoFlattenBezier(flat, 0, 0, 0, 100, 100, 100, 100, 0);
  for (int i = 0; i < 31; ++i) {
    EXPECT_EQ(outline[i].x, flat[i].x) << i;
    EXPECT_EQ(outline[i].y, flat[i].y) << i;
  }

  CPLine straight;
  Append(&straight, kTriangle);
  straight.GetOutline(&count);
  EXPECT_EQ(count, 4);
  // A curve start without its three nodes ends the outline there.
  CPLine cut;
  Append(&cut, {{0, 0, 0, 1}, {10, 0, 1, 2}, {10, 10, 2, 3}});
  cut.GetOutline(&count);
  // Only one point is left: the node at (10, 0), where the unfinished curve would start, is not
  // counted either.
  EXPECT_EQ(count, 1);
}

TEST(PLineTest, ClosingAppendsAStraightOrACurvedSegment) {
  const std::vector<Node> open = {{0, 0, 0, 1}, {100, 0, 1, 1}, {100, 100, 1, 0}};
  CPLine straight;
  Append(&straight, open);
  ASSERT_TRUE(straight.CanClose());
  straight.ClosePath(0);
  // The old last node's out-kind changes from 0 to 1 and a copy of the first point is appended, so
  // the new segment is recorded at both of its ends.
  EXPECT_EQ(NodesOf(&straight), (std::vector<Node>{{0, 0, 0, 1}, {100, 0, 1, 1}, {100, 100, 1, 1}, {0, 0, 1, 0}}));
  EXPECT_TRUE(straight.IsClosed());
  EXPECT_TRUE(straight.IsClosedPath());
  EXPECT_FALSE(straight.CanClose());

  CPLine curved;
  Append(&curved, open);
  // The midpoint (100, 50) reflected through (100, 100) gives (100, 150), and (50, 0) reflected
  // through (0, 0) gives (-50, 0). The closing curve therefore leaves and arrives in line with its
  // neighbouring segments.
  curved.ClosePath(1);
  // Control 1: the midpoint of (100, 0) and (100, 100) reflected through the last point;
  // control 2: the midpoint of the first two points reflected through the first.
  EXPECT_EQ(NodesOf(&curved), (std::vector<Node>{{0, 0, 0, 1},
                                                 {100, 0, 1, 1},
                                                 {100, 100, 1, 2},
                                                 {100, 150, 2, 3},
                                                 {-50, 0, 3, 4},
                                                 {0, 0, 4, 0}}));
}

TEST(PLineTest, ReversingMirrorsTheKindsAndTwiceGivesThePathBack) {
  CPLine line;
  Append(&line, {{0, 0, 0, 1}, {10, 0, 1, 2}, {20, 10, 2, 3}, {30, 10, 3, 4}, {40, 0, 4, 0}});
  const std::vector<Node> before = NodesOf(&line);
  line.Reverse();
  // Each node's in-kind and out-kind change places, and 2 and 4 are exchanged because a curve's
  // first part becomes its last. The node (10, 0) with kinds 1, 2 thus becomes 4, 1; 3 lies in the
  // middle and stays.
  EXPECT_EQ(NodesOf(&line),
            (std::vector<Node>{{40, 0, 0, 2}, {30, 10, 2, 3}, {20, 10, 3, 4}, {10, 0, 4, 1}, {0, 0, 1, 0}}));
  EXPECT_EQ(line.CurrentNode(), line.GetNodeServer()->GetFirst());
  line.Reverse();
  EXPECT_EQ(NodesOf(&line), before);
}

TEST(PLineTest, AbsorbingJoinsAtEitherEnd) {
  // The two joining ends merge into one node at the source's point, so two and two nodes give
  // three. In the first case the target's (10, 0) gives way to (12, 0).
  const std::vector<Node> target_nodes = {{0, 0, 0, 1}, {10, 0, 1, 0}};
  const std::vector<Node> source_nodes = {{12, 0, 0, 1}, {20, 5, 1, 0}};
  const struct {
    int32_t at_start, from_start;
    std::vector<Node> joined;
  } cases[] = {
      {0, 1, {{0, 0, 0, 1}, {12, 0, 1, 1}, {20, 5, 1, 0}}},
      {0, 0, {{0, 0, 0, 1}, {20, 5, 1, 1}, {12, 0, 1, 0}}},
      {1, 1, {{20, 5, 0, 1}, {12, 0, 1, 1}, {10, 0, 1, 0}}},
      {1, 0, {{12, 0, 0, 1}, {20, 5, 1, 1}, {10, 0, 1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at_start << c.from_start);
    CPLine target, source;
    Append(&target, target_nodes);
    Append(&source, source_nodes);
    // The call is made on the source but changes the target. The flags choose the target's end and
    // the source's end; the source is taken in backwards where its other end would otherwise meet
    // the target.
    source.AbsorbLine(&target, c.at_start, c.from_start, 0);
    EXPECT_EQ(NodesOf(&target), c.joined);
  }
}

TEST(PLineTest, EndPointsAreHitUnlessThePathIsClosed) {
  // A window on an A4 sheet at 1000 document units a pixel.
  CSheetUnit sheet;
  sheet.page = {0, 0, 210000, 297000};
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  auto* mapper = new view::CScrMapper;
  const RECT client{0, 0, 1000, 800};
  mapper->OInit(&sheet, &unit, &client);
  mapper->ZoomSet(254, 10, 0);
  CPLine line;
  Append(&line, {{0, 0, 0, 1}, {100000, 0, 1, 0}});
  POINT hit{};
  int32_t is_start = -1;
  // The point is 1.5 pixels right of the end and 1 pixel below it, within the reach of 3 pixels.
  // The hit returns the end's own coordinates, not those of the point tested.
  EXPECT_EQ(line.HitEndPoint(POINT{101500, 1000}, mapper, 3, &hit, &is_start), 1);
  EXPECT_EQ(is_start, 0);
  EXPECT_EQ(hit.x, 100000);
  EXPECT_EQ(line.HitEndPoint(POINT{-2000, 0}, mapper, 3, &hit, &is_start), 1);
  EXPECT_EQ(is_start, 1);
  EXPECT_EQ(line.HitEndPoint(POINT{50000, 0}, mapper, 3, &hit, &is_start), 0);
  // Only the closed-path flag is set and the two ends still lie apart, so the flag alone decides
  // this.
  line.SetClosedFlags(0, 1);
  EXPECT_EQ(line.HitEndPoint(POINT{0, 0}, mapper, 3, &hit, &is_start), 0) << "a closed path has no ends";
  mapper->Release();
}

struct EditedLine : test::EditedObject<CPLine> {
  void SetUp() override {
    EditedObject::SetUp();
    Append(object, kCurve);
    CFillStyle fill;
    fill.SetType(CFillStyle::kLinear);
    fill.SetParamA(20);
    object->SetFillStyle(&fill, nullptr);
    // The same local style is changed and used again, while the later tests expect 20 for the fill
    // and 45 for the transparency.
    fill.SetParamA(45);
    object->SetTransparencyStyle(&fill, nullptr);
  }
};

TEST_F(EditedLine, EveryTransformationMovesEveryNodeAndUndoes) {
  const POINT square[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const POINT doubled[4] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
  const POINT sheared[4] = {{0, 0}, {100, 0}, {150, 100}, {50, 100}};
  // The first control starts at (0, 100). Scaling doubles x and halves y, giving (0, 50);
  // mirroring in the line y = 0 gives (0, -100); the quarter turn about (0, 0) gives (100, 0).
  // Distort and skew take it with the square's fourth corner.
  const struct {
    const char* what;
    std::function<void(const UndoLocation*)> edit;
    POINT control1;  // where the curve's first control point goes, worked out by hand
  } cases[] = {
      {"move", [&](const UndoLocation* w) { object->Move({-10, 5}, w); }, {-10, 105}},
      {"scale", [&](const UndoLocation* w) { object->Scale({0, 0, 100, 100}, {0, 0, 200, 50}, w); }, {0, 50}},
      {"mirror", [&](const UndoLocation* w) { object->Mirror({0, 0}, {100, 0}, w); }, {0, -100}},
      {"rotate", [&](const UndoLocation* w) { object->Rotate({0, 0}, 90.0f, w); }, {100, 0}},
      {"distort", [&](const UndoLocation* w) { object->Distort(square, doubled, w); }, {0, 200}},
      {"skew", [&](const UndoLocation* w) { object->Skew(6, {0, 0, 100, 100}, sheared, w); }, {50, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditUndoRedoOfType(c.edit, kTypeUndoDataPLine, [&](CUndoBase* undo) {
      EXPECT_EQ(srvGetCount(static_cast<CUndoDataPLine*>(undo)->Nodes()), 4u);
    });
    const CPLineNode* control = PLineNodeOf(nodeGetNext(object->GetNodeServer()->GetFirst()));
    EXPECT_NEAR(control->x, c.control1.x, 1);
    EXPECT_NEAR(control->y, c.control1.y, 1);
    CPLine fresh;
    Append(&fresh, kCurve);
    // Puts back the untouched curve, angle 0 and the style angles 20 and 45. Without this the next
    // case would start from moved nodes and its expected point would be wrong.
    object->RestoreNodesEx(fresh.GetNodeServer(), 0, 0, nullptr, 0.0f, 20, 45);
  }
}

TEST_F(EditedLine, RotationTurnsTheAnglesWithinAFullTurn) {
  // Hands the object its own nodes again, to set the angle to 355 and leave the shape alone. The
  // turn by 10 then passes 360 and comes out as 5, while the fill goes from 20 to 30.
  object->RestoreNodesEx(object->GetNodeServer(), 0, 0, nullptr, 355.0f, 20, 45);
  object->Rotate({0, 0}, 10.0f, nullptr);
  EXPECT_FLOAT_EQ(object->GetAngle(), 5.0f);
  EXPECT_EQ(FillAngleOf(object->GetFillStyle()), 30);
  object->Rotate({0, 0}, 350.0f, nullptr);
  EXPECT_EQ(FillAngleOf(object->GetFillStyle()), 20);
  // 45 + 10 + 350 is 405, which wraps to 45, so the transparency turns along with the fill.
  EXPECT_EQ(FillAngleOf(object->GetTransparencyStyle()), 45);
  EditUndoRedoOfType([&](const UndoLocation* w) { object->Rotate({50, 50}, 45.0f, w); }, kTypeUndoDataPLine,
                     [](CUndoBase* undo) { EXPECT_TRUE(static_cast<CUndoDataPLine*>(undo)->HasAngles()); });
}

}  // namespace
