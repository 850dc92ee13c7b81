// SPDX-License-Identifier: GPL-3.0-or-later
// The standard shapes' bounds and hit tests against shapely over the outline each shape claims
// (its curve record read back byte by byte, curves flattened by numpy): geometry bounds are the
// box of every point, drawn bounds hold the pen's buffer and exact bounds are its box, and
// seeded random points hit the stroke, the fill or the inside of an unfilled outline exactly
// where shapely's distance and contains say so.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/tests/shape_document.h"
#include "kba/vector/tests/shape_outline.h"
#include "kba/vector/tests/shape_records.h"

namespace {

using kelvo::test::AsRecord;
using kelvo::test::BlockLine;
using kelvo::test::NewObject;
using kelvo::test::ObjectRecordBytes;
using kelvo::test::OutlineOf;
using kelvo::test::OutlineText;
using kelvo::test::PackedBlock;
using kelvo::test::ShapeDocument;

// Each case: "shape" lines give the outline, pen width (0 none), fill flag and the object's three
// bounds; "hit" lines a point, the tolerance, the options and the hit code (0 no hit).
constexpr char kShapely[] = R"(
import sys
import numpy as np
from shapely.geometry import LineString, MultiPoint, Point, Polygon
from shapely.ops import unary_union

def flatten(pts, kinds):
    out = [pts[0]]
    i = 0
    while i + 1 < len(pts):
        if kinds[i] == 2:
            p0, p1, p2, p3 = (np.array(pts[i + k], float) for k in range(4))
            for t in np.linspace(0, 1, 65)[1:]:
                out.append(tuple((1 - t) ** 3 * p0 + 3 * (1 - t) ** 2 * t * p1 + 3 * (1 - t) * t * t * p2 + t ** 3 * p3))
            i += 3
        else:
            out.append(pts[i + 1]); i += 1
    return out

def line_distance(a, b, p, reach):
    (ax, ay), (bx, by), (px, py) = a, b, p
    if not (min(ax, bx) - reach < px < max(ax, bx) + reach and min(ay, by) - reach < py < max(ay, by) + reach):
        return float('inf')
    length = np.hypot(bx - ax, by - ay)
    if length == 0: return float('inf')
    return abs((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / length

bad = []
shape = None
for line in open(sys.argv[1]):
    kind, rest = line.split(' ', 1)
    if kind == 'shape':
        head, outline = rest.split('|')
        v = [float(x) for x in head.split()]
        pen, fill, bounds = v[0], v[1], v[2:]
        lines, every = [], []
        for text in outline.strip().split(';'):
            if not text: continue
            w = [float(x) for x in text.split()]
            closed, rest3 = w[0], w[1:]
            pts = [(rest3[k], rest3[k + 1]) for k in range(0, len(rest3), 3)]
            kinds = [int(rest3[k + 2]) for k in range(0, len(rest3), 3)]
            every += pts
            lines.append((closed, flatten(pts, kinds)))
        segments = [(p[k], p[k + 1]) for c, p in lines for k in range(len(p) - 1)]
        rings = [Polygon(p) for c, p in lines if c and len(p) > 2]
        area = None
        for r in rings:  # even-odd over every contour
            area = r if area is None else area.symmetric_difference(r)
        edges = unary_union([LineString(p) for c, p in lines])
        shape = (pen, fill, area, edges, segments, head.split()[:2] + [outline[:60]])
        gx0, gy0, gx1, gy1 = MultiPoint(every).bounds
        if bounds[0:4] != [gx0, gy0, gx1, gy1]: bad.append('geometry bounds ' + head)
        if pen:
            bx0, by0, bx1, by1 = edges.buffer(pen / 2, join_style=3).bounds
            d = bounds[4:8]
            if not (d[0] <= bx0 + 1 and d[1] <= by0 + 1 and d[2] >= bx1 - 1 and d[3] >= by1 - 1): bad.append('drawn bounds ' + head)
            if not (d[0] >= gx0 - pen and d[1] >= gy0 - pen and d[2] <= gx1 + pen and d[3] <= gy1 + pen): bad.append('drawn too large ' + head)
            e = bounds[8:12]
            if max(abs(e[0] - bx0), abs(e[1] - by0), abs(e[2] - bx1), abs(e[3] - by1)) > pen / 4: bad.append('exact bounds ' + head + ' %r' % ((bx0, by0, bx1, by1),))
    else:
        x, y, tolerance, options, got = (float(s) for s in rest.split())
        pen, fill, area, edges, segments, name = shape
        p = Point(x, y)
        reach = tolerance + (pen // 2 if pen else 0)
        # The stroke rule of the geometry: inside a segment's box grown by the reach and nearer
        # than the reach to the segment's line.
        near = min(line_distance(a, b, (x, y), reach) for a, b in segments)
        if pen and abs(near - reach) < 25: continue
        if area is not None and abs(area.boundary.distance(p)) < 25: continue
        want = 0
        if pen and near < reach: want = 72
        elif area is not None and (fill or int(options) & 1) and area.contains(p): want = 1 if fill else 128
        if want != got: bad.append('hit %s want %d near %.0f in %s' % (line.strip(), want, near, name))
print('\n'.join(bad[:6]) + ('\n' if bad else '') + 'bad %d' % len(bad))
)";

// A parallelogram, as point 2 is point 1 moved by the edge from point 0 to point 3: (22000, 1000)
// + (2000, 12000) = (24000, 13000). The edges (20000, -2000) and (2000, 12000) have the dot
// product 16,000,000, not 0, so no corner is a right angle and bounds worked out for an upright
// frame would be wrong here.
constexpr POINT kFrame[4] = {{2000, 3000}, {22000, 1000}, {24000, 13000}, {4000, 15000}};  // turned and sheared

// Gives the record of one of six shapes, each over kFrame with the given styles. The numbers run
// in step with the class list of the test, so a case added or moved here needs the same change
// there; a number above 4 falls to the curve.
std::vector<uint8_t> Record(int which, const std::vector<std::pair<uint32_t, uint32_t>>& styles) {
  switch (which) {
    // The radius is a factor of half the shorter nominal edge: 0.6 × 6000 = 3600.
    case 0: return ObjectRecordBytes(50, 20000, 12000, kFrame).Put<uint32_t>(2).Put(0.6f).Finish(styles);
    case 1: return ObjectRecordBytes(50, 20000, 12000, kFrame).Put<uint32_t>(3).Put(0.8f).Finish(styles);
    case 2: return ObjectRecordBytes(51, 20000, 12000, kFrame).Put(0.f).Put(0.f).Put<int32_t>(0).Finish(styles);
    // An arc from 0.5 to 4.0 radians that the last value, 1, leaves open; the full ellipse above
    // has both angles 0.
    case 3: return ObjectRecordBytes(51, 20000, 12000, kFrame).Put(0.5f).Put(4.0f).Put<int32_t>(1).Finish(styles);
    case 4: return kelvo::test::StarRecordBytes(20000, 12000, kFrame, 6, 0.3f, styles);
    default: {
      // An open wave and a closed square inside a closed square: even-odd holes.
      const std::vector<uint8_t> block = PackedBlock(
          {{{{2000, 20000}, {6000, 14000}, {10000, 26000}, {14000, 20000}}, {2, 3, 4, 100}, false},
           {{{2000, 2000}, {20000, 2000}, {20000, 12000}, {2000, 12000}, {2000, 2000}}, {1, 1, 1, 1, 100}, true},
           {{{6000, 5000}, {12000, 5000}, {12000, 9000}, {6000, 9000}, {6000, 5000}}, {1, 1, 1, 1, 100}, true}});
      return ObjectRecordBytes(54, 0, 0, kFrame).PutBytes(block.data(), block.size()).Finish(styles);
    }
  }
}

// Collects the engine's own answers as text and lets one Python run judge them all. The script
// keeps the latest shape line and tests the hit lines after it against that shape, so an object's
// shape line must come before its 300 points.
TEST(ShapeHits, BoundsAndHitTestsAgreeWithShapely) {
  KbaInit();
  auto* document = new ShapeDocument;
  document->AddRef();
  uint32_t fill = 0, thin = 0, wide = 0;
  ASSERT_EQ(styleCreateSolidFill(&fill, document->Styles(), RGB(9, 9, 9), kRecordFill, 0), S_OK);
  ASSERT_EQ(styleCreateSimpleSolidPen(&thin, document->Styles(), 100, 0, 0), S_OK);
  ASSERT_EQ(styleCreatePen(&wide, document->Styles(), kNoStyle, kNoStyle, 900, 0, 2, 0, 2, 0, 0, 1, kNoStyle, kNoStyle,
                           0),
            S_OK);
  // A fixed seed gives the same points in each run, so a reported mismatch can be met again.
  std::mt19937 random(30107);
  // The range reaches past kFrame's box of 2000 to 24000 by 1000 to 15000, so that misses are
  // tested too, and takes in the curve's wave, whose control points go down to y 26000.
  std::uniform_int_distribution<int> x(-1000, 27000), y(-1000, 27000);
  std::ostringstream cases;
  const CLSID* classes[] = {&CLSID_RectObj, &CLSID_RectObj, &CLSID_EllipseObj, &CLSID_EllipseObj, &CLSID_StarObj,
                            &CLSID_CurveObj};
  for (int which = 0; which < 6; ++which) {
    // The three style sets reach the different hit codes: pen and fill give 72 on the stroke and 1
    // inside, a pen alone gives 72 and, with option 1, 128 inside a closed outline, and no style
    // at all leaves only 128.
    for (const auto& [pen, pen_width, with_fill] :
         {std::tuple{wide, 900, true}, std::tuple{thin, 100, false}, std::tuple{kNoStyle, 0, false}}) {
      std::vector<std::pair<uint32_t, uint32_t>> styles;
      if (with_fill) styles.push_back({fill, 1});
      if (pen != kNoStyle) styles.push_back({pen, 2});
      IOrvObject* object = NewObject(*classes[which], document);
      ASSERT_EQ(object->ApplyRecord(AsRecord(Record(which, styles))), S_OK) << which;
      // Selectors 1, 2 and 3 fill the slots in the order in which the script slices them.
      RECT b[3]{};
      for (uint32_t selector = 1; selector <= 3; ++selector) {
        ASSERT_EQ(object->GetBounds(&b[selector - 1], selector), S_OK);
      }
      cases << "shape " << pen_width << ' ' << with_fill;
      for (const RECT& r : b) cases << ' ' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom;
      cases << " |" << OutlineText(OutlineOf(object)) << '\n';
      for (int i = 0; i < 300; ++i) {
        // Braces evaluate x before y, which the arguments of a function call would not promise, so
        // the seeded sequence settles both coordinates.
        const POINT p{x(random), y(random)};
        // Tolerances run from 0 to 299 and widen the reach of the stroke: 200 with the pen of 900
        // reaches 200 + 450 = 650 from the line.
        const int tolerance = static_cast<int>(random() % 300);
        const uint32_t options = random() % 2;
        int code = 0;
        const HRESULT hit = object->HitTest(&p, tolerance, options, &code);
        // A miss is a proper answer; an error code stops the test before it could be written down
        // as a miss.
        ASSERT_TRUE(hit == S_OK || hit == S_FALSE);
        cases << "hit " << p.x << ' ' << p.y << ' ' << tolerance << ' ' << options << ' ' << (hit == S_OK ? code : 0)
              << '\n';
      }
      object->Release();
    }
  }
  // The script prints at most six mismatches before their count, so a failure shows examples.
  EXPECT_EQ(PythonVerdict(kShapely, cases.str()), "bad 0\n");
  // Selector 0 gives an empty rectangle; the merge flag joins to the caller's rectangle.
  IOrvObject* rect = NewObject(CLSID_RectObj, document);
  ASSERT_EQ(rect->ApplyRecord(AsRecord(Record(0, {}))), S_OK);
  // Ones as start values show that the zeros expected below were written by the call.
  RECT r{1, 1, 1, 1};
  EXPECT_EQ(rect->GetBounds(&r, 0), S_OK);
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  // This rectangle lies left of and below the shape, so the joined box keeps its left and bottom
  // but takes its top from the shape.
  RECT far{-5000, 30000, -4000, 31000};
  EXPECT_EQ(rect->GetBounds(&far, kBoundsGeometry | kBoundsMerge), S_OK);
  EXPECT_EQ(far.left, -5000);
  EXPECT_EQ(far.bottom, 31000);
  // Geometry bounds count control points. The arc begins 3600 / 20000 = 0.18 of the edge before
  // point 1, at y 1000 + 0.18 × 2000 = 1360, and its first control point lies about 0.5523 × 360 =
  // 199 higher, at 1161.
  EXPECT_EQ(far.top, 1161);  // the top of the rounded corner at point 1
  rect->Release();
  document->Release();
  KbaDone();
}

}  // namespace
