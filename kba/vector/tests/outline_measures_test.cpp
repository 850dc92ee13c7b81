// SPDX-License-Identifier: GPL-3.0-or-later
// Measures and hit tests of poly-polylines: seeded random outlines against shapely (bounds,
// lengths, the near and inside tests, orientation and turning), then the bounds with a pen and
// the rectangle rules as tables.
#include "kba/vector/geometry/outline_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "kba/vector/geometry/outline_edits.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/tests/recording_renderer.h"

namespace {

constexpr char kShapely[] = R"(
import sys, math
from shapely.geometry import LineString, MultiPoint, Point, Polygon, LinearRing
from shapely import affinity
bad = []
def pairs(v): return list(zip(v[0::2], v[1::2]))
for line in open(sys.argv[1]):
    kind, *v = line.split(); v = [float(x) for x in v]
    if kind == 'bounds':  # got left top right bottom, then the points
        got, pts = v[:4], pairs(v[4:])
        ok = list(MultiPoint(pts).bounds) == [got[0], got[1], got[2], got[3]]
    elif kind == 'length':  # got, rounded flag, points
        got, rounded, pts = v[0], v[1], pairs(v[2:])
        want = LineString(pts).length
        ok = (got == int(want + 0.5)) if rounded else abs(got - want) < 1e-6 * max(1, want)
    elif kind == 'near':  # tolerance, point, got, contour count, counts, points
        tol, px, py, got, n = v[:5]; n = int(n)
        counts = [int(c) for c in v[5:5 + n]]; pts = pairs(v[5 + n:])
        near, at = math.inf, 0
        for c in counts:
            run = pts[at:at + c]; at += c
            if len(run) > 1: near = min(near, LineString(run).distance(Point(px, py)))
        # a hit within the tolerance for sure; a miss beyond its corner reach
        ok = (got == 1) if near < tol else (got == 0 if near >= tol * math.sqrt(2) else True)
    elif kind == 'inside':  # point, got, contour count, counts, points
        px, py, got, n = v[:4]; n = int(n)
        counts = [int(c) for c in v[4:4 + n]]; pts = pairs(v[4 + n:])
        at, inside, edge = 0, 0, False
        for c in counts:
            ring = pts[at:at + c]; at += c
            poly = Polygon(ring)
            if poly.exterior.distance(Point(px, py)) < 1e-9: edge = True
            inside += poly.contains(Point(px, py))
        ok = edge or got == inside % 2
    elif kind == 'orientation':  # got, points
        got, pts = v[0], pairs(v[1:])
        ring = LinearRing(pts)
        ok = got == (-1 if ring.is_ccw else 1)
    else:  # turn: angle, centre, then pairs of input and result points
        angle, cx, cy, *rest = v
        src, dst = pairs(rest[0::2]), pairs(rest[1::2])
        want = affinity.rotate(MultiPoint(src), -angle, origin=(cx, cy), use_radians=True)
        ok = all(abs(d[0] - w.x) < 0.51 and abs(d[1] - w.y) < 0.51 for w, d in zip(want.geoms, dst))
    if not ok: bad.append(line.strip()[:200])
print('\n'.join(bad[:5]) + ('\n' if bad else '') + 'bad %d' % len(bad))
)";

// The fixed seed makes a failing case repeatable. Each draw advances the one engine, so adding or
// reordering draws changes the outlines that follow. The engine's sequence is fixed by the
// standard, but the way the distribution maps it is left to the library.
struct Random {
  std::mt19937 engine{30126};
  int Coordinate() { return std::uniform_int_distribution<int>(-5000, 5000)(engine); }
  // Braces evaluate from left to right, so x is drawn before y; as arguments of a function call
  // the order would be open.
  POINT Point() { return POINT{Coordinate(), Coordinate()}; }
  // Gives 0 to n - 1. n must be above zero, as the remainder by zero is undefined.
  int Below(int n) { return static_cast<int>(engine() % static_cast<unsigned>(n)); }
  // 3 to 8 points in turn around a centre at random distances: a simple polygon when closed.
  std::vector<POINT> StarShape() {
    const POINT centre = Point();
    std::vector<double> angles(3 + Below(6));
    // The angles run from 0 to 6.2831 in steps of 0.0001, just short of a full turn.
    for (double& a : angles) a = Below(62832) / 10000.0;
    std::sort(angles.begin(), angles.end());
    std::vector<POINT> points;
    for (const double a : angles) {
      // Distances from 10 to 3009 keep the points off the centre, where an angle would mean
      // nothing.
      const double r = 10 + Below(3000);
      points.push_back(
          POINT{centre.x + static_cast<LONG>(r * std::cos(a)), centre.y + static_cast<LONG>(r * std::sin(a))});
    }
    return points;
  }
};

// A straight polyline of the points, kinds 1 and a last 100.
struct Line {
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  // kinds is sized from the member points, not from p, which has been moved from by then. This
  // relies on points being declared before kinds. At least one point is needed, since the body
  // writes to kinds.back().
  explicit Line(std::vector<POINT> p, uint32_t closed = 0) : points(std::move(p)), kinds(points.size(), kKindLine) {
    kinds.back() = kKindEnd;
    flags = closed;
  }
  uint32_t flags;
  // The record refers to this object's vectors, so whatever edits the record's points edits them
  // too.
  tagMEGAPLINE_RT Record() {
    return tagMEGAPLINE_RT{points.data(), kinds.data(), static_cast<int32_t>(points.size()), flags};
  }
};

// Each number has a space in front, so the points can follow straight after the other fields of a
// case.
void WritePoints(std::ostringstream& out, const std::vector<POINT>& points) {
  for (const POINT& p : points) out << ' ' << p.x << ' ' << p.y;
}

TEST(OutlineMeasures, AgreeWithShapelyOnRandomOutlines) {
  Random random;
  std::ostringstream cases;
  // Seventeen digits bring a double back unchanged from text. With the default of six, the lengths
  // would miss the script's relative tolerance of 1e-6.
  cases.precision(17);
  for (int i = 0; i < 300; ++i) {
    std::vector<Line> lines;
    const int count = 1 + random.Below(3);
    for (int l = 0; l < count; ++l) lines.emplace_back(random.StarShape());
    std::vector<tagMEGAPLINE_RT> records;
    for (Line& l : lines) records.push_back(l.Record());
    tagMEGAPPLINE_RT mppl{records.data(), count};
    RECT box{};
    GetMPPLineBoundRect(&mppl, &box, 0);
    cases << "bounds " << box.left << ' ' << box.top << ' ' << box.right << ' ' << box.bottom;
    for (const Line& l : lines) WritePoints(cases, l.points);
    // The whole set goes in, but the reference is the first line alone: the length covers just the
    // first polyline, however many there are. The 1 after it tells the script to expect a value
    // rounded to a whole number.
    cases << "\nlength " << mpplLength(&mppl) << " 1";
    WritePoints(cases, lines[0].points);
    std::vector<tagFPOINT> floats;
    // A quarter of these small whole numbers is exact in a float, so the script measures the very
    // same points. The 0 below asks for the unrounded comparison.
    for (const POINT& p : lines[0].points) floats.push_back({p.x * 0.25f, p.y * 0.25f});
    cases << "\nlength " << GetFPolylineLength(floats.data(), static_cast<int>(floats.size())) << " 0";
    for (const tagFPOINT& p : floats) cases << ' ' << p.x << ' ' << p.y;
    cases << '\n';

    // The same runs as a polygon set, for the near and inside tests.
    std::vector<POINT> all;
    std::vector<int32_t> counts;
    for (const Line& l : lines) {
      // The runs are laid end to end without separators; the counts tell where one stops and the
      // next starts.
      all.insert(all.end(), l.points.begin(), l.points.end());
      counts.push_back(static_cast<int32_t>(l.points.size()));
    }
    const MSPPOLY set{all.data(), counts.data(), count};
    // Writes the fields that the near and inside cases end with: the number of runs, their sizes,
    // then the points together.
    auto describe = [&] {
      cases << ' ' << count;
      for (const int32_t c : counts) cases << ' ' << c;
      WritePoints(cases, all);
      cases << '\n';
    };
    for (int k = 0; k < 4; ++k) {
      const POINT p = random.Point();
      const int tolerance = 1 + random.Below(800);
      // The field order is fixed by the script: tolerance, point, answer. The inside case has no
      // tolerance and starts with the point.
      cases << "near " << tolerance << ' ' << p.x << ' ' << p.y << ' ' << IsPointNearMSPPOLY(&set, &p, tolerance);
      describe();
      cases << "inside " << p.x << ' ' << p.y << ' ' << IsPointInMSPPOLY(&set, &p);
      describe();
    }
    if (lines[0].points.size() >= 3) {
      // The outline does not repeat its first point, and the script's ring closes itself, so both
      // sides judge the same closed shape.
      tagMEGAPLINE_RT first = lines[0].Record();
      cases << "orientation " << GetMEGAPLINEOrientation(&first);
      WritePoints(cases, lines[0].points);
      cases << '\n';
    }
    // The rotation writes through the records into lines[0].points, so the originals are saved
    // first. It also has to come after the other measures, which would otherwise see turned
    // points.
    const std::vector<POINT> before = lines[0].points;
    const float angle = static_cast<float>(random.Below(6283)) / 1000.0f;
    const POINT centre = random.Point();
    // A count of 1 over the same records limits the turn to the first line, the one compared
    // below.
    tagMEGAPPLINE_RT first{records.data(), 1};
    RotateMegaPPLine(&first, angle, &centre);
    cases << "turn " << angle << ' ' << centre.x << ' ' << centre.y;
    for (size_t k = 0; k < before.size(); ++k) {
      // Input and result alternate, old x, new x, old y, new y, so the script can take every
      // second number for each side.
      cases << ' ' << before[k].x << ' ' << lines[0].points[k].x << ' ' << before[k].y << ' ' << lines[0].points[k].y;
    }
    cases << '\n';
  }
  // One run of the script judges 300 rounds of 13 cases: one bounds, two lengths, four near, four
  // inside, one orientation and one turn.
  EXPECT_EQ(PythonVerdict(kShapely, cases.str()), "bad 0\n");
}

TEST(OutlineMeasures, BoundsWithAPenTakeInWidthMiterAndArrows) {
  // A flat line has no height of its own, so the top and bottom of the result are purely what the
  // pen and the arrows add.
  Line line({{0, 0}, {1000, 0}});
  tagMEGAPLINE_RT record = line.Record();
  const tagMEGAPPLINE_RT mppl{&record, 1};
  // An arrow of one unit square ahead of the tip, in pen widths.
  tagFPOINT arrow_points[] = {{0, -1}, {2, 1}};
  int32_t arrow_kinds[] = {kKindLine, kKindEnd};
  tagFMEGAPLINE_RT arrow_line{arrow_points, arrow_kinds, 2, 0};
  const tagFMEGAPPLINE_RT arrow{&arrow_line, 1};
  struct Case {
    const char* name;
    int32_t width, join;
    uint32_t miter;
    bool start_arrow, end_arrow;
    RECT stroke;
  };
  // Width 20 with miter limit 4 gives 20 * 4 = 80 on each side, while a limit of 0 leaves the
  // width of 20. With width 10 the arrow's y range of -1 to 1 becomes -10 to 10, and another 10
  // around it makes the expected -20 to 20. In x the arrow stays within the line's own -10 to
  // 1010, at either end.
  const Case cases[] = {
      {"hairline, round join: 100 round", 0, 1, 4, false, false, {-100, -100, 1100, 100}},
      {"width 20, miter 4: 80 round", 20, 0, 4, false, false, {-80, -80, 1080, 80}},
      {"miter join without a limit: the width", 20, 0, 0, false, false, {-20, -20, 1020, 20}},
      {"start arrow turned along the first segment", 10, 2, 0, true, false, {-10, -20, 1010, 20}},
      {"end arrow turned back from the last point", 10, 2, 0, false, true, {-10, -20, 1010, 20}},
  };
  for (const Case& c : cases) {
    tagORVPENSTYLEDATA data;
    data.nWidth = c.width;
    data.nJoin = c.join;
    data.nMiterLimit = c.miter;
    tagPenStylePack pen;
    pen.data = &data;
    pen.start_arrow = c.start_arrow ? &arrow : nullptr;
    pen.end_arrow = c.end_arrow ? &arrow : nullptr;
    RECT points{}, stroke{};
    // Two boxes come back: the first holds the bare points and must not grow with the pen, the
    // second includes the stroke.
    GetMPPLineBounds(&mppl, &pen, &points, &stroke);
    EXPECT_EQ(points.right, 1000) << c.name;
    EXPECT_EQ(stroke.left, c.stroke.left) << c.name;
    EXPECT_EQ(stroke.top, c.stroke.top) << c.name;
    EXPECT_EQ(stroke.right, c.stroke.right) << c.name;
    EXPECT_EQ(stroke.bottom, c.stroke.bottom) << c.name;
  }
}

TEST(OutlineMeasures, RectangleRulesAndHitReports) {
  // Grow 0 starts at the first point, so a point at the origin is kept; the polygon set's bounds
  // start from zero, where the origin counts as empty.
  Line line({{0, 0}, {50, 80}, {-20, 10}});
  tagMEGAPLINE_RT record = line.Record();
  const tagMEGAPPLINE_RT mppl{&record, 1};
  // Starts with a box that lies inside the result's range, so leftovers of it would not show in
  // the numbers; the point is that all four sides come from the outline.
  RECT box{1, 1, 1, 1};
  GetMPPLineBoundRect(&mppl, &box, 0);
  EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}), (std::vector<LONG>{-20, 0, 50, 80}));
  // With grow 1 the box passed in is joined to the outline's: left is the smaller of 100 and -20,
  // right the larger of 200 and 50.
  RECT grown{100, 100, 200, 200};
  GetMPPLineBoundRect(&mppl, &grown, 1);
  EXPECT_EQ((std::vector<LONG>{grown.left, grown.top, grown.right, grown.bottom}),
            (std::vector<LONG>{-20, 0, 200, 200}));
  POINT set_points[] = {{0, 0}, {30, 40}};
  int32_t set_counts[] = {2};
  const MSPPOLY set{set_points, set_counts, 1};
  // The origin is taken in first but leaves a box that still counts as empty, so (30, 40) starts
  // it afresh and all four sides come from that point. Neither the fives nor the origin remain.
  RECT from_zero{5, 5, 5, 5};
  GetMSPPOLYBoundRect(&set, &from_zero, 0);
  EXPECT_EQ((std::vector<LONG>{from_zero.left, from_zero.top, from_zero.right, from_zero.bottom}),
            (std::vector<LONG>{30, 40, 30, 40}));

  // Halves round away from zero: -2.5 becomes -3 and 3.5 becomes 4, while 1.4 gives 1 and -7.6
  // gives -8. The second point has the smaller y, so it supplies the top.
  tagFPOINT float_points[] = {{-2.5f, 1.4f}, {3.5f, -7.6f}};
  int32_t float_kinds[] = {kKindLine, kKindEnd};
  tagFMEGAPLINE_RT float_line{float_points, float_kinds, 2, 0};
  const tagFMEGAPPLINE_RT fmppl{&float_line, 1};
  RECT rounded{};
  GetFMPPLineBoundRect(&fmppl, &rounded, 0);
  EXPECT_EQ((std::vector<LONG>{rounded.left, rounded.top, rounded.right, rounded.bottom}),
            (std::vector<LONG>{-3, -8, 4, 1}));

  // Points along the first polyline at given distances, with the direction of their piece.
  const double distances[] = {0, 50, 1000};
  POINT along[3] = {};
  float angles[3] = {};
  EXPECT_EQ(mpplGeneratePointsOnMPPL(&mppl, distances, along, angles, 3), 3);
  EXPECT_EQ(along[0].x, 0);
  EXPECT_EQ(along[1].x, 26);
  EXPECT_EQ(along[1].y, 42);
  EXPECT_NEAR(along[2].x, -20, 1) << "held to the end (rounded by plus 0.5 toward zero: -19)";
  EXPECT_EQ(along[2].y, 10);
  EXPECT_EQ(mpplLength(&mppl), 193);  // 94.3 + 99.0

  POINT centre{};
  // This is the middle of the bounding box, (-20 + 50) / 2 = 15 and (0 + 80) / 2 = 40. The mean of
  // the three points would be (10, 30).
  GetCentroid(&mppl, &centre, 0);
  EXPECT_EQ(centre.x, 15);
  EXPECT_EQ(centre.y, 40);
  // Without an outline the largest 32-bit integer is written to x as the mark for no centre.
  GetCentroid(nullptr, &centre, 0);
  EXPECT_EQ(centre.x, 2147483647);

  // A line and then a cubic: the hit names the cubic's line and first point and its nearest point.
  POINT mixed[] = {{0, 0}, {100, 0}, {100, 100}, {200, 100}, {200, 0}};
  int32_t mixed_kinds[] = {kKindLine, kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindEnd};
  tagMEGAPLINE_RT lines[] = {record, {mixed, mixed_kinds, 5, 0}};
  const tagMEGAPPLINE_RT two{lines, 2};
  int which = 0, point = 0;
  POINT hit{};
  const POINT on_curve{150, 76};
  EXPECT_EQ(mpplIsPointOnMPPL(&two, &on_curve, 5, &which, &point, &hit), 1);
  EXPECT_EQ(which, 1);
  EXPECT_EQ(point, 1);
  EXPECT_NEAR(hit.x, 150, 2);
  EXPECT_NEAR(hit.y, 75, 2);
  // This is 25 units from the curve. A miss also overwrites the earlier hit's indices with -1, so
  // old values cannot be taken for a result.
  const POINT away{150, 50};
  EXPECT_EQ(mpplIsPointOnMPPL(&two, &away, 5, &which, &point, &hit), 0);
  EXPECT_EQ(which, -1);
  EXPECT_EQ(point, -1);
  // The three outputs may be null, at least when there is no outline to test.
  EXPECT_EQ(mpplIsPointOnMPPL(nullptr, &away, 5, nullptr, nullptr, nullptr), 0);

  // Two nested squares: between them is inside, within the inner one outside.
  POINT nested[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {25, 25}, {75, 25}, {75, 75}, {25, 75}, {25, 25}};
  int32_t nested_counts[] = {5, 5};
  const MSPPOLY rings{nested, nested_counts, 2};
  // The first point lies in the outer square alone, an odd count, and the second in both, an even
  // one. Each ring repeats its first point, hence the counts of 5.
  const POINT between{10, 50}, middle{50, 50};
  EXPECT_EQ(IsPointInMSPPOLY(&rings, &between), 1);
  EXPECT_EQ(IsPointInMSPPOLY(&rings, &middle), 0);
}

}  // namespace

namespace {

TEST(OutlineMeasures, PaintedBoundsComeFromTheStrokeOrTheClosedLines) {
  Line open({{0, 0}, {100, 50}});
  Line closed({{-20, -30}, {40, -30}, {40, 10}, {-20, -30}}, 1);
  tagMEGAPLINE_RT records[] = {open.Record(), closed.Record()};
  // Both sets view the same records. A count of 1 stops before the closed line, so the open one
  // can be measured alone.
  const tagMEGAPPLINE_RT only_open{records, 1};
  const tagMEGAPPLINE_RT both{records, 2};
  RecordingRenderer renderer;
  // Filled with odd values so that the zeros expected next must have been written by the call.
  RECT box{1, 2, 3, 4};
  GetMPPLineBoundsPerfect(&only_open, nullptr, &box, renderer);
  EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}), (std::vector<LONG>{0, 0, 0, 0}))
      << "an open polyline without a pen paints nothing";
  GetMPPLineBoundsPerfect(&both, nullptr, &box, renderer);
  EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}), (std::vector<LONG>{-20, -30, 40, 10}));
  // Without a pen the box comes from the points of the closed lines, and the renderer is not asked
  // to measure in either call.
  EXPECT_EQ(renderer.measures, 0);
  tagORVPENSTYLEDATA data;
  tagPenStylePack pen;
  pen.data = &data;
  GetMPPLineBoundsPerfect(&both, &pen, &box, renderer);
  // With a pen the renderer measures once for the whole set. The points of both lines span -20,
  // -30, 100, 50, and the expected box is that grown by 5 on each side.
  EXPECT_EQ(renderer.measures, 1);
  EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}), (std::vector<LONG>{-25, -35, 105, 55}))
      << "the stroke over every line, open ones too";
}

}  // namespace
