// SPDX-License-Identifier: GPL-3.0-or-later
// The point and curve geometry that the curve controls run on, as property tests against
// shapely over seeded random points and segments: segment crossings (GetIntersect against
// LineString.intersection, rounded by its rule: plus 0.5, toward zero) and the polyline hit test (IsOnPolyLine
// against LineString.distance, its nearest point against the nearest point of its segment).
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "kba/spline_geometry.h"
#include "kba/vector/geometry/line_geometry.h"
#include "kba/vector/tests/python_oracle.h"

namespace {

// Checks two geometry functions by writing each random case and the C++ answer as one text line,
// then having the script work the same case out in shapely. The script unpacks the fields by
// position, so the order written by the test and the order read here must change together. It
// prints at most five of the disagreeing lines and then their count.
constexpr char kShapely[] = R"(
import sys
from shapely.geometry import LineString, Point
bad = []
for line in open(sys.argv[1]):
    kind, *v = line.split(); v = [float(x) for x in v]
    if kind == 'cross':
        ax, ay, bx, by, cx, cy, dx, dy, got, ox, oy = v
        ab, cd = LineString([(ax, ay), (bx, by)]), LineString([(cx, cy), (dx, dy)])
        x = ab.intersection(cd)
        if x.geom_type == 'Point':
            # each coordinate by the crossing's rule: plus 0.5, toward zero (one off at a boundary)
            ok = got == 1 and abs(ox - int(x.x + 0.5)) <= 1 and abs(oy - int(x.y + 0.5)) <= 1
        elif x.is_empty:
            ok = got == 0
        else:
            ok = True  # collinear overlaps: no single crossing
    else:
        tolerance, tx, ty, got, segment, nx, ny, *pts = v
        poly = LineString(list(zip(pts[0::2], pts[1::2])))
        near = poly.distance(Point(tx, ty))
        # within a hair of the tolerance either answer stands
        if abs(near - tolerance) < 1e-9: continue
        ok = (got == 1) == (near < tolerance)
        if ok and got == 1:
            i = int(segment)
            seg = LineString([(pts[2 * i], pts[2 * i + 1]), (pts[2 * i + 2], pts[2 * i + 3])])
            ok = seg.distance(Point(nx, ny)) <= 0.71 and Point(nx, ny).distance(Point(tx, ty)) < tolerance + 0.71
    if not ok: bad.append(line.strip())
print('\n'.join(bad[:5]) + ('\n' if bad else '') + 'bad %d' % len(bad))
)";

TEST(GeometryAgainstShapely, CrossingsAndHitTests) {
  std::mt19937 random(30112);
  std::uniform_int_distribution<int> coordinate(-1000, 1000);
  // The braces fix the order of the two draws, x before y, so a seed gives the same points on
  // every run with the same library.
  auto point = [&] { return POINT{coordinate(random), coordinate(random)}; };
  std::ostringstream cases;
  for (int i = 0; i < 2000; ++i) {
    const POINT a = point(), b = point(), c = point(), d = point();
    // Zeroed so that a case without a crossing still writes two numbers; the script ignores them
    // when shapely finds no crossing either.
    POINT out{};
    const int got = GetIntersect(a, b, c, d, out);
    cases << "cross " << a.x << ' ' << a.y << ' ' << b.x << ' ' << b.y << ' ' << c.x << ' ' << c.y << ' ' << d.x
          << ' ' << d.y << ' ' << got << ' ' << out.x << ' ' << out.y << '\n';
  }
  for (int i = 0; i < 1000; ++i) {
    POINT points[6];
    // Gives 2 to 6 points: at least one segment, and no more than the array holds.
    const int count = 2 + static_cast<int>(random() % 5);
    for (int k = 0; k < count; ++k) points[k] = point();
    const POINT test = point();
    // A whole number from 1 to 400, which the stream prints exactly, so both sides compare with
    // the same tolerance.
    const double tolerance = 1 + static_cast<double>(random() % 400);
    POINT nearest{};
    // On a miss these values only fill their fields, as the script looks at the segment and the
    // nearest point only after a hit.
    int segment = -1;
    const BOOL got = IsOnPolyLine(points, count, test, tolerance, &nearest, &segment);
    cases << "hit " << tolerance << ' ' << test.x << ' ' << test.y << ' ' << got << ' ' << segment << ' ' << nearest.x
          << ' ' << nearest.y;
    // The points go last because their number varies; the script takes whatever follows the seven
    // fixed values as pairs.
    for (int k = 0; k < count; ++k) cases << ' ' << points[k].x << ' ' << points[k].y;
    cases << '\n';
  }
  // A disagreement puts the failing lines before the count, so the failure message itself shows
  // inputs to replay.
  EXPECT_EQ(PythonVerdict(kShapely, cases.str()), "bad 0\n");
}

}  // namespace
