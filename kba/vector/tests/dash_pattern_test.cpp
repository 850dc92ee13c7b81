// SPDX-License-Identifier: GPL-3.0-or-later
// Dash patterns: the run lists of pattern bits and the bits of run lists as tables, thin dash
// walks as the line pieces they give across vertices and contours, the solid test of invisible
// gaps, and wide dashes as their pieces and against cairo's dashed stroke.
#include "kba/vector/geometry/dash_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "kba/vector/objects/style_packs.h"
#include "kba/vector/pen/dash_walk.h"
#include "kba/vector/tests/stroke_raster.h"

namespace {

using namespace stroke_raster;

// The number of positions sits in the top six bits of word 1, so it is at most 63. Positions 0 to
// 30 are bits of word 0, and 31 to 56 are the low 26 bits of word 1.
constexpr uint32_t Positions(uint32_t n) { return n << 26; }

// Gives the buffer room for kMaxDashRuns runs and then cuts it to the count returned. The overload
// with a null buffer must report the same count without writing anything.
std::vector<int32_t> Runs(uint32_t dash0, uint32_t dash1) {
  tagORVPENSTYLEDATA pen;
  pen.dwDash0 = dash0;
  pen.dwDash1 = dash1;
  std::vector<int32_t> runs(kMaxDashRuns);
  runs.resize(CreatePatternArray(&pen, runs.data()));
  EXPECT_EQ(CreatePatternArray(dash0, dash1, nullptr), static_cast<int>(runs.size()));
  return runs;
}

TEST(DashPattern, PatternBitsGiveRunsStartingWithADash) {
  struct Case {
    const char* name;
    uint32_t dash0, dash1;
    std::vector<int32_t> runs;
  };
  // Runs alternate dash and gap, beginning with a dash. With 40 positions, 31 bits from word 0 and
  // five from word 1 join into one dash of 36, leaving a gap of 4. With 33 positions, bit 31 of
  // word 0 is skipped: positions 31 and 32 come from word 1 and are gaps, giving 31 and 2.
  const Case cases[] = {
      {"eight positions, 1 to 3 set", 0b1110, Positions(8), {4, 4}},
      {"alternating", 85, Positions(8), {1, 1, 1, 1, 1, 1, 1, 1}},
      {"position 0 drawn whatever its bit", 0b0110, Positions(4), {3, 1}},
      {"no positions", 0, 0, {1}},
      {"one position", 0, Positions(1), {1}},
      {"across the two words", 0x7FFFFFFF, Positions(40) | 0b11111, {36, 4}},
      {"positions beyond 56 are gaps", 0x7FFFFFFF, Positions(63) | 0x3FFFFFF, {57, 6}},
      {"bit 31 of word 0 unused", 0xFFFFFFFF, Positions(33), {31, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(Runs(c.dash0, c.dash1), c.runs) << c.name;
}

TEST(DashPattern, RunListsGivePatternBits) {
  struct Case {
    const char* name;
    std::vector<int32_t> runs;
    int32_t unit;
    uint32_t dash0, dash1;
  };
  // Each run becomes its length divided by the unit, in positions: 5 and 30 at unit 10 take 1 and
  // 3. In the cut case the runs cover positions 0 to 19 and 40 to 59, of which only those up to 49
  // are kept; positions 40 to 49 are bits 9 to 18 of word 1.
  const Case cases[] = {
      {"unit 0 counts as 254", {508, 254}, 0, 0b011, Positions(3)},
      {"a run shorter than the unit still takes a position", {5, 30}, 10, 0b0001, Positions(4)},
      {"fifty positions within two runs: solid", {254 * 30, 254 * 30}, 0, 0xFFFFFFFF, 0xFFFFFFFF},
      {"fifty positions in the third run: cut there", {20, 20, 20}, 1, 0xFFFFF, Positions(50) | (0x3FFu << 9)},
      {"exactly fifty positions kept", {25, 25}, 1, 0x1FFFFFF, Positions(50)},
  };
  for (const Case& c : cases) {
    // Both words start with a bit set, so a result that is merely combined with the old content
    // shows up as a difference.
    uint32_t dash0 = 1, dash1 = 1;
    SetPatternFromArray(&dash0, &dash1, c.runs.data(), static_cast<int>(c.runs.size()), c.unit);
    EXPECT_EQ(dash0, c.dash0) << c.name;
    EXPECT_EQ(dash1, c.dash1) << c.name;
  }
  tagORVPENSTYLEDATA pen;
  const int32_t runs[] = {20, 20, 20};
  SetPatternFromArray(&pen, runs, 3, 1);
  // The round trip returns the cut list: the third run keeps 10 of its 20 positions.
  EXPECT_EQ(Runs(pen.dwDash0, pen.dwDash1), (std::vector<int32_t>{20, 20, 10}));
}

// Compares coordinates exactly, which the cases allow because their lengths are whole numbers or
// halves.
struct Line {
  tagFPOINT from, to;
  bool operator==(const Line& o) const {
    return from.x == o.from.x && from.y == o.from.y && to.x == o.to.x && to.y == o.to.y;
  }
};
std::ostream& operator<<(std::ostream& out, const Line& l) {
  return out << "(" << l.from.x << "," << l.from.y << ")-(" << l.to.x << "," << l.to.y << ")";
}

// Keeps the pieces in the order in which the walk emits them, so a case checks the sequence as
// well as the positions.
class LineRecorder : public LinePieceSink {
 public:
  void LinePiece(tagFPOINT from, tagFPOINT to) override { lines.push_back({from, to}); }
  std::vector<Line> lines;
};

TEST(DashPattern, ThinDashesRunOnOverVerticesAndContours) {
  struct Case {
    const char* name;
    uint32_t dash0, dash1;
    float unit;
    std::vector<std::vector<tagFPOINT>> contours;
    std::vector<Line> want;
  };
  // In the second case the pattern is 3 on, 2 off. The gap from 3 passes the vertex at 4 and ends
  // one unit up the next segment. The contour ends one unit into another gap, and the next contour
  // begins with that gap again at its full 2 units, so its first dash starts at x = 2. Thus the
  // current run carries over between contours, but the length already used does not.
  const Case cases[] = {
      {"two on, one off",
       0b011,
       Positions(3),
       1,
       {{{0, 0}, {10, 0}}},
       {{{0, 0}, {2, 0}}, {{3, 0}, {5, 0}}, {{6, 0}, {8, 0}}, {{9, 0}, {10, 0}}}},
      {"a gap runs on over a vertex and into the next contour at its full length",
       0b00111,
       Positions(5),
       1,
       {{{0, 0}, {4, 0}, {4, 10}}, {{0, 20}, {9, 20}}},
       {{{0, 0}, {3, 0}}, {{4, 1}, {4, 4}}, {{4, 6}, {4, 9}}, {{2, 20}, {5, 20}}, {{7, 20}, {9, 20}}}},
      {"a dash runs on over a vertex, the next contour starts its run afresh",
       0b00111,
       Positions(5),
       1,
       {{{0, 0}, {2, 0}, {2, 10}}, {{0, 20}, {9, 20}}},
       {{{0, 0}, {2, 0}},
        {{2, 0}, {2, 1}},
        {{2, 3}, {2, 6}},
        {{2, 8}, {2, 10}},
        {{0, 20}, {3, 20}},
        {{5, 20}, {8, 20}}}},
      {"no positions: pieces of one unit", 0, 0, 1, {{{0, 0}, {2.5f, 0}}},
       {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{2, 0}, {2.5f, 0}}}},
      {"units of two pixels", 0b011, Positions(3), 2, {{{0, 0}, {0, 10}}},
       {{{0, 0}, {0, 4}}, {{0, 6}, {0, 10}}}},
      {"a unit of no length draws solid", 0b011, Positions(3), 0, {{{0, 0}, {5, 0}, {5, 5}}},
       {{{0, 0}, {5, 0}}, {{5, 0}, {5, 5}}}},
      {"a segment of no length is passed over", 0b011, Positions(3), 1, {{{0, 0}, {0, 0}, {2, 0}}},
       {{{0, 0}, {2, 0}}}},
  };
  for (const Case& c : cases) {
    // One walk serves all contours of a case because it carries the current run. A new walk for
    // each contour would begin each with a dash.
    DashWalk walk = StartDashWalk(c.dash0, c.dash1);
    LineRecorder sink;
    for (const auto& contour : c.contours)
      WalkThinDashes(contour.data(), static_cast<int>(contour.size()), c.unit, walk, sink);
    EXPECT_EQ(sink.lines, c.want) << c.name;
  }
}

TEST(DashPattern, GapsWithinAPixelDrawSolid) {
  struct Case {
    uint32_t dash1;  // with word 0 = 0b0111: runs 3 and the gap
    float unit;
    uint32_t hairline_width;
    bool solid;
  };
  // The gap times the unit is compared with the hairline width, taken as at least 1. A gap of 2 at
  // unit 1 is visible on width 1 but not on width 2, and at unit 0.5 it shrinks to one pixel and
  // vanishes.
  const Case cases[] = {
      {Positions(4), 1.0f, 1, true},    // gap 1 of one pixel
      {Positions(4), 1.01f, 1, false},  // just over a pixel
      {Positions(5), 1.0f, 2, true},    // gap 2 on a hairline 2 pixels wide
      {Positions(5), 1.0f, 0, false},   // a hairline width of 0 counts as 1
      {Positions(5), 0.5f, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DashGapsInvisible(StartDashWalk(0b0111, c.dash1), c.unit, c.hairline_width), c.solid)
        << c.dash1 << " " << c.unit << " " << c.hairline_width;
}

// A straight line of width 10 dashed 20 on, 10 off: dashes at 0, 30, 60 and a tail from 90 to the
// end at 100, which gets the final cap.
TEST(DashPattern, WideDashesTakeTheirCapsAtEachEnd) {
  struct Case {
    int cap;
    std::vector<int> sizes;  // points per polygon in order; 0 for a curve
  };
  // The three full dashes carry flat, square or pointed caps within a single polygon, while round
  // caps come as two curves before the body. The tail has its start cap when it is drawn; its
  // final cap follows as a piece of its own, so square gives five polygons for four dashes and
  // flat, without caps, only four.
  const Case cases[] = {
      {kCapFlat, {4, 4, 4, 4}},
      {kCapSquare, {4, 4, 4, 4, 4}},
      {kCapRound, {0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 4, 0}},
      {kCapPointed, {6, 6, 6, 5, 5}},
  };
  const tagFPOINT line[2] = {{0, 50}, {100, 50}};
  for (const Case& c : cases) {
    WidePen pen;
    pen.cap = c.cap, pen.width = 10;
    // The pattern is scaled by the pen width: two positions on and one off at width 10 make 20 and
    // 10.
    DashWalk walk = StartDashWalk(0b011, Positions(3));
    RecordingSink sink;
    WalkWideDashes(line, 2, ContourEnds::kOpen, pen, walk, sink);
    std::vector<int> sizes;
    for (const Piece& p : sink.pieces) sizes.push_back(p.curve ? 0 : static_cast<int>(p.points.size()));
    EXPECT_EQ(sizes, c.sizes) << "cap " << c.cap;
    // Every piece lies within the dash it belongs to, grown by the cap's reach.
    for (const Piece& p : sink.pieces)
      for (const tagFPOINT& q : p.points) {
        // Square and pointed caps reach half the width, 5. For round caps 10 / 1.5 is 6.67, four
        // thirds of the radius, as far out as the control points of a half circle made of one
        // cubic.
        const float reach = c.cap == kCapRound ? 10 / 1.5f : (c.cap == kCapFlat ? 0 : 5);
        const float x = q.x;
        const bool near_dash = (x >= -reach - 1e-3f && x <= 20 + reach + 1e-3f) ||
                               (x >= 30 - reach - 1e-3f && x <= 50 + reach + 1e-3f) ||
                               (x >= 60 - reach - 1e-3f && x <= 80 + reach + 1e-3f) ||
                               (x >= 90 - reach - 1e-3f && x <= 100 + reach + 1e-3f);
        EXPECT_TRUE(near_dash) << "cap " << c.cap << ", x " << x;
      }
  }
}

// A dash that runs over a vertex: its piece up to the vertex keeps its start cap, the two meet in
// a bevel (drawn even where the segments run straight on), and the piece after the vertex has no
// start cap. Each piece as the span it covers along the line.
TEST(DashPattern, ADashOverAVertexGoesOnWithoutCaps) {
  // The second dash covers 30 to 50 and so crosses the vertex at 40, in the middle of a straight
  // run.
  const tagFPOINT line[3] = {{0, 50}, {40, 50}, {100, 50}};
  WidePen pen;
  pen.cap = kCapSquare, pen.join = kJoinBevel, pen.width = 10;
  DashWalk walk = StartDashWalk(0b011, Positions(3));
  RecordingSink sink;
  WalkWideDashes(line, 3, ContourEnds::kOpen, pen, walk, sink);
  std::vector<std::pair<float, float>> spans;
  for (const Piece& p : sink.pieces) {
    // Starts inverted, so the first point sets both ends.
    std::pair<float, float> span{1e9f, -1e9f};
    for (const tagFPOINT& q : p.points) span = {std::min(span.first, q.x), std::max(span.second, q.x)};
    spans.push_back(span);
  }
  // The second dash gives 25 to 40 with its start cap, the bevel as a span of no length at 40, and
  // 40 to 55 with its end cap. The last dash is cut at the end of the line, and its final cap is
  // the separate span from 100 to 105.
  const std::vector<std::pair<float, float>> want = {{-5, 25}, {25, 40}, {40, 40}, {40, 55},
                                                     {55, 85}, {85, 100}, {100, 105}};
  EXPECT_EQ(spans, want);
}

TEST(DashPattern, WideDashesCoverWhatCairoStrokes) {
  std::vector<TestContour> shapes = CornerContours();
  // The first two steps are 7 long while the longest dashes measure 24 or more at width 8, so one
  // dash has to run over several vertices.
  shapes.insert(shapes.end(), {
      {"short steps", {{20, 20}, {27, 20}, {27, 27}, {60, 27}, {60, 90}, {140, 140}}, false},
  });
  struct PenCase {
    int join, cap;
    uint32_t dash0, dash1;
    std::vector<double> dashes;
  };
  // The dashes list states the same pattern as the two words, as run lengths for cairo, and must
  // be changed along with them: 0b11110011 over nine positions is 2 on, 2 off, 4 on, 1 off.
  const PenCase pens[] = {
      {kJoinMiter, kCapFlat, 0b0111, Positions(5), {3, 2}},
      {kJoinRound, kCapRound, 0b011, Positions(4), {2, 2}},
      {kJoinBevel, kCapSquare, 0b1, Positions(4), {1, 3}},
      {kJoinMiter, kCapSquare, 0b11110011, Positions(9), {2, 2, 4, 1}},
  };
  for (const TestContour& shape : shapes)
    for (const PenCase& pc : pens) {
      WidePen pen;
      pen.join = pc.join, pen.cap = pc.cap, pen.miter_limit = 5, pen.width = 8;
      // Each pen and shape begins with a fresh walk, so that the pattern starts at the first point
      // as cairo's does.
      DashWalk walk = StartDashWalk(pc.dash0, pc.dash1);
      RecordingSink sink;
      WalkWideDashes(shape.points.data(), shape.Count(), shape.Ends(), pen, walk, sink);
      // Overlap divided by union falls both for area left out and for area drawn in excess; the
      // remaining 2 per cent leaves room for differences along the edges.
      EXPECT_GE(IoUAgainstCairo(sink.pieces, shape.points, shape.closed, pen, pc.dashes), 0.98)
          << shape.name << ", join " << pc.join << ", cap " << pc.cap;
    }
}

}  // namespace
