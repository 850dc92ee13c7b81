// SPDX-License-Identifier: GPL-3.0-or-later
// Edits of poly-polylines: ends lengthened and shortened, reversal by both forms (its kinds and
// twice over), a closed outline restarted at a vertex, on a line and on a curve (same shape,
// checked by flattening both), and the closed-first sort with its two views.
#include "kba/vector/geometry/outline_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/geometry/point_geometry.h"

// Points compare by their coordinates in these tables.
static bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

namespace {

// Owns the arrays that a record points into. An edit made through the record therefore shows up in
// these vectors, which is how the in-place reversals are checked.
struct Line {
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  uint32_t flags = 0;
  // Takes the count from points alone, so kinds must be just as long. The pointers hold until a
  // vector is resized, and flags is copied: after a change to flags the record has to be built
  // again.
  tagMEGAPLINE_RT Record() {
    return tagMEGAPLINE_RT{points.data(), kinds.data(), static_cast<int32_t>(points.size()), flags};
  }
};

// Copies the points out by the record's count, so the result can still be compared after the
// record itself has been deleted.
std::vector<POINT> PointsOf(const tagMEGAPLINE_RT& l) { return {l.points, l.points + l.count}; }
std::vector<int32_t> KindsOf(const tagMEGAPLINE_RT& l) { return {l.kinds, l.kinds + l.count}; }

TEST(OutlineEdits, ExtendMovesOpenEndsAlongTheirSegments) {
  // A kind describes the piece that starts at its point, and the last point carries kKindEnd
  // because nothing starts there. A cubic takes four points: its start, two controls, and the
  // point where the next piece begins.
  const std::vector<int32_t> straight{kKindLine, kKindLine, kKindEnd};
  const std::vector<int32_t> curved{kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindEnd};
  struct Case {
    const char* name;
    std::vector<POINT> points;
    std::vector<int32_t> kinds;
    int start, end;
    std::vector<POINT> want;
    std::vector<int32_t> want_kinds;
  };
  // The two ends differ on purpose when shortened past their segment: start -150 on a length of
  // 100 changes nothing, while end -150 puts the last point on the one before it. For the curve,
  // the start tangent runs from (0, 0) to its control (0, 100), so 20 backwards gives (0, -20).
  // That lead-in and the run-out are new line pieces, which takes the outline from four points to
  // six.
  const Case cases[] = {
      {"start 10 moves the first point back",
       {{0, 0}, {100, 0}, {100, 50}},
       straight,
       10,
       0,
       {{-10, 0}, {100, 0}, {100, 50}},
       straight},
      {"start -150 on a segment of 100: unchanged",
       {{0, 0}, {100, 0}, {100, 50}},
       straight,
       -150,
       0,
       {{0, 0}, {100, 0}, {100, 50}},
       straight},
      {"end -150 collapses onto the point before",
       {{0, 0}, {100, 0}, {100, 100}},
       straight,
       0,
       -150,
       {{0, 0}, {100, 0}, {100, 0}},
       straight},
      {"end -30 shortens", {{0, 0}, {100, 0}, {100, 100}}, straight, 0, -30, {{0, 0}, {100, 0}, {100, 70}}, straight},
      {"a curve gets straight lead-in and run-out along its tangents",
       {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
       curved,
       20,
       10,
       {{0, -20}, {0, 0}, {0, 100}, {100, 100}, {100, 0}, {100, -10}},
       {kKindLine, kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindLine, kKindEnd}},
      {"negative amounts leave curved ends alone",
       {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
       curved,
       -20,
       -10,
       {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
       curved},
      {"an end segment of no length stays",
       {{0, 0}, {0, 0}, {50, 0}},
       straight,
       10,
       0,
       {{0, 0}, {0, 0}, {50, 0}},
       straight},
  };
  for (const Case& c : cases) {
    Line line{c.points, c.kinds};
    // A closed triangle rides along as the second polyline. Index -1 selects no single line, so
    // this shows that closed ones keep their points even when the whole set is extended.
    Line closed{{{0, 0}, {9, 0}, {0, 9}, {0, 0}}, {kKindLine, kKindLine, kKindLine, kKindEnd}, 1};
    tagMEGAPLINE_RT records[] = {line.Record(), closed.Record()};
    const tagMEGAPPLINE_RT mppl{records, 2};
    tagMEGAPPLINE_RT* out = mpplExtend(&mppl, -1, c.start, c.end);
    // These two are assertions rather than expectations because the checks below dereference the
    // result and index its two lines.
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->count, 2);
    EXPECT_EQ(PointsOf(out->lines[0]), c.want) << c.name;
    EXPECT_EQ(KindsOf(out->lines[0]), c.want_kinds) << c.name;
    EXPECT_EQ(PointsOf(out->lines[1]), closed.points) << "a closed polyline is copied: " << c.name;
    // The result is a separate allocation that the caller has to give back, in each round of the
    // loop.
    Delete(out);
  }
  Line line{{{0, 0}, {100, 0}}, {kKindLine, kKindEnd}};
  tagMEGAPLINE_RT record = line.Record();
  const tagMEGAPPLINE_RT one{&record, 1};
  tagMEGAPPLINE_RT* other = mpplExtend(&one, 1, 10, 10);
  EXPECT_EQ(PointsOf(other->lines[0]), line.points) << "only the chosen line changes";
  Delete(other);
  // A null outline gives a null result, so there is nothing to delete afterwards.
  EXPECT_EQ(mpplExtend(nullptr, -1, 1, 1), nullptr);
}

// Reversing the kinds array alone would be wrong, because a kind belongs to the point its piece
// starts from and that start changes with the direction. The kinds have to be rebuilt piece by
// piece, with kKindEnd kept last.
TEST(OutlineEdits, ReversalRewritesKindsAndUndoesItself) {
  struct Case {
    const char* name;
    std::vector<int32_t> kinds, reversed;
  };
  // In the first case the cubic covers points 0 to 3 and the line points 3 to 4. Read backwards,
  // the line comes first, from old point 4 to old point 3, and the cubic then starts at old point
  // 3: line, cubic, its two controls, end.
  const Case cases[] = {
      {"cubic then line",
       {kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindLine, kKindEnd},
       {kKindLine, kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindEnd}},
      {"lines", {kKindLine, kKindLine, kKindEnd}, {kKindLine, kKindLine, kKindEnd}},
      {"line, two cubics",
       {kKindLine, kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindCubic, kKindCubicControl1,
        kKindCubicControl2, kKindEnd},
       {kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindCubic, kKindCubicControl1, kKindCubicControl2,
        kKindLine, kKindEnd}},
  };
  for (const Case& c : cases) {
    std::vector<POINT> points;
    // The points (0, 0), (10, 1), (20, 4), (30, 9) and so on are distinct and not symmetric, so a
    // swapped or skipped point cannot go unnoticed.
    for (size_t i = 0; i < c.kinds.size(); ++i)
      points.push_back(POINT{static_cast<LONG>(i * 10), static_cast<LONG>(i * i)});
    const std::vector<POINT> backwards(points.rbegin(), points.rend());
    for (const bool whole : {true, false}) {
      Line line{points, c.kinds};
      tagMEGAPLINE_RT record = line.Record();
      tagMEGAPPLINE_RT mppl{&record, 1};
      // Both forms work in place on the same storage: one is handed the set that holds the record,
      // the other the record directly. They must give the same result.
      const auto reverse = [&] { whole ? ReverseMegaPPLine(&mppl) : ReverseMEGAPLINE(&record); };
      reverse();
      EXPECT_EQ(line.points, backwards) << c.name;
      EXPECT_EQ(line.kinds, c.reversed) << c.name << (whole ? " (record)" : " (polyline)");
      // A second reversal through the same record has to restore points and kinds exactly, which
      // also shows that the first one left the kinds well formed.
      reverse();
      EXPECT_EQ(line.points, points) << c.name;
      EXPECT_EQ(line.kinds, c.kinds) << c.name << (whole ? " (record)" : " (polyline)");
    }
  }
  // Nothing is returned to compare; the call just has to come back from a null argument.
  ReverseMegaPPLine(nullptr);
}

TEST(OutlineEdits, OrientationFollowsTheShoelaceSum) {
  // The terms x0*y1 - x1*y0 over the edges are 0, 100, 100 and 0, a sum of 200, and a positive sum
  // is reported as -1. Reversal turns the sum into -200 and the answer into 1.
  Line square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {kKindLine, kKindLine, kKindLine, kKindEnd}};
  tagMEGAPLINE_RT record = square.Record();
  EXPECT_EQ(GetMEGAPLINEOrientation(&record), -1);
  ReverseMEGAPLINE(&record);
  EXPECT_EQ(GetMEGAPLINEOrientation(&record), 1);
  // Points on one line enclose no area, so the sum is 0 and neither direction is reported.
  Line flat{{{0, 0}, {10, 0}, {20, 0}}, {kKindLine, kKindLine, kKindEnd}};
  tagMEGAPLINE_RT none = flat.Record();
  EXPECT_EQ(GetMEGAPLINEOrientation(&none), 0);
}

// The flattened outline's points, for comparing shapes drawn from different starts.
std::vector<POINT> Flattened(tagMEGAPLINE_RT* line) {
  // The polygon owns its points, so they are copied into the vector before it is deleted.
  POLYGON polygon = MEGAPLINEToPOLYGON(line);
  std::vector<POINT> points(polygon.points, polygon.points + polygon.count);
  Delete(polygon);
  return points;
}

// Every point of a lies within `reach` of the outline b.
bool OnOutline(const std::vector<POINT>& a, const std::vector<POINT>& b, int reach) {
  // Tests the vertices of a, not the stretches between them, and an empty a passes. One direction
  // alone would accept an outline that covers just a part of b, so callers ask both ways.
  for (const POINT& p : a) {
    if (!mrIsOnPolyLine(b.data(), static_cast<int>(b.size()), p, reach)) return false;
  }
  return true;
}

TEST(OutlineEdits, RestartBeginsAtAVertexOrAtThePoint) {
  const std::vector<POINT> square{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
  Line line{square, {kKindLine, kKindLine, kKindLine, kKindLine, kKindEnd}, 1};
  tagMEGAPLINE_RT record = line.Record();

  // This lies 40 and 30 units off the corner (1000, 1000), a distance of 50, and still picks that
  // vertex. The new outline starts at the corner's own coordinates, drops the old repeated start
  // and repeats the new one, so it keeps five points.
  const POINT near_third{1040, 1030};
  tagMEGAPLINE_RT* at_vertex = RestartMEGAPLINE(&record, &near_third);
  ASSERT_NE(at_vertex, nullptr);
  EXPECT_EQ(PointsOf(*at_vertex), (std::vector<POINT>{{1000, 1000}, {0, 1000}, {0, 0}, {1000, 0}, {1000, 1000}}));
  EXPECT_EQ(at_vertex->kinds[4], kKindEnd);
  EXPECT_EQ(at_vertex->flags, 1u);
  Delete(at_vertex);

  // Far from the corners but 20 units off an edge, the edge is cut. The given point becomes the
  // start as it is, (500, 1020), not moved onto the edge at y 1000, and the count grows from five
  // to six.
  const POINT middle{500, 1020};
  tagMEGAPLINE_RT* at_point = RestartMEGAPLINE(&record, &middle);
  ASSERT_NE(at_point, nullptr);
  EXPECT_EQ(PointsOf(*at_point),
            (std::vector<POINT>{{500, 1020}, {0, 1000}, {0, 0}, {1000, 0}, {1000, 1000}, {500, 1020}}));
  Delete(at_point);

  // The centre is 500 units from each edge, too far for a vertex or a cut, so no outline is made.
  const POINT far_away{500, 500};
  EXPECT_EQ(RestartMEGAPLINE(&record, &far_away), nullptr);
  line.flags = 0;
  // Rebuilt because the record holds its own copy of flags. The same point succeeded above, so the
  // null result comes from the outline being open.
  record = line.Record();
  EXPECT_EQ(RestartMEGAPLINE(&record, &near_third), nullptr) << "an open polyline";

  // A closed outline of a line and a cubic, restarted on the cubic: the same shape from there.
  Line drop{{{0, 2000}, {0, 0}, {2000, 0}, {2000, 2000}, {1000, 2000}, {0, 2000}},
            {kKindLine, kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindLine, kKindEnd},
            1};
  tagMEGAPLINE_RT curve = drop.Record();
  // Flattened before the restart, as the reference shape for the comparison at the end.
  const std::vector<POINT> before = Flattened(&curve);
  POINT a, b, c, d;
  // At parameter 0.5 the cubic passes through (0 + 3*2000 + 3*2000 + 1000) / 8 = 1625 in x and (0
  // + 0 + 3*2000 + 2000) / 8 = 1000 in y. Just the returned point is used; a, b, c and d are there
  // to receive the other outputs.
  const POINT on_curve = BreakBezier(drop.points[1], drop.points[2], drop.points[3], drop.points[4], a, b, c, d, 0.5);
  tagMEGAPLINE_RT* split = RestartMEGAPLINE(&curve, &on_curve);
  ASSERT_NE(split, nullptr);
  // Cutting one cubic into two adds three points to the six. The order is the second half of the
  // curve, the two lines, then the first half back to the start.
  EXPECT_EQ(split->count, 9);
  EXPECT_EQ(KindsOf(*split),
            (std::vector<int32_t>{kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindLine, kKindLine, kKindCubic,
                                  kKindCubicControl1, kKindCubicControl2, kKindEnd}));
  EXPECT_TRUE(split->points[0] == split->points[8]);
  // The start may differ a little from the requested point, here by less than 20 units in x, but
  // the first and last points must match exactly to keep the outline closed.
  EXPECT_NEAR(split->points[0].x, on_curve.x, 20);
  const std::vector<POINT> after = Flattened(split);
  EXPECT_TRUE(OnOutline(after, before, 30) && OnOutline(before, after, 30));
  Delete(split);
}

TEST(OutlineEdits, ClosedLinesSortFirstAndSplitIntoViews) {
  struct Case {
    std::vector<uint32_t> flags;
    int closed;
  };
  const Case cases[] = {{{0, 1, 0, 1, 1}, 3}, {{1, 1}, 2}, {{0}, 0}, {{1}, 1}, {{0, 0}, 0}};
  for (const Case& c : cases) {
    // The lines share this storage, and each one's count is set to its index as a label. Counts go
    // up to 4 with just two points behind them, so these records suit calls that move whole lines
    // without reading their points.
    std::vector<tagFPOINT> points(2);
    std::vector<int32_t> kinds{kKindLine, kKindEnd};
    std::vector<tagFMEGAPLINE_RT> lines;
    for (size_t i = 0; i < c.flags.size(); ++i) {
      lines.push_back(tagFMEGAPLINE_RT{points.data(), kinds.data(), static_cast<int32_t>(i), c.flags[i]});
    }
    tagFMEGAPPLINE_RT mppl{lines.data(), static_cast<int32_t>(lines.size())};
    tagFMEGAPPLINE_RT closed{}, open{};
    SplitFMegaPPLineClosedOpen(&mppl, &closed, &open);
    EXPECT_EQ(closed.count, c.closed);
    EXPECT_EQ(closed.lines, c.closed ? lines.data() : nullptr);
    EXPECT_EQ(open.count, static_cast<int32_t>(lines.size()) - c.closed);
    EXPECT_EQ(open.lines, open.count ? lines.data() + c.closed : nullptr);
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < mppl.count; ++i) {
      EXPECT_EQ(lines[i].flags != 0, i < c.closed);
      seen.push_back(lines[i].count);
    }
    // The order inside the closed and the open group is left free. Sorting the labels shows that
    // none was lost or doubled.
    std::sort(seen.begin(), seen.end());
    for (int32_t i = 0; i < mppl.count; ++i) EXPECT_EQ(seen[i], i) << "every line is kept";
  }
  EXPECT_EQ(SortMegaPPLineClosedFirst(nullptr), 0);
}

}  // namespace
