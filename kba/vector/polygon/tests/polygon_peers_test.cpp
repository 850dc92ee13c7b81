// SPDX-License-Identifier: GPL-3.0-or-later
// The polygon core's boolean operations and fill-rule normalisation on seeded random outlines
// (convex, concave, with holes, self-crossing stars, shared edges and vertices, nearly
// parallel edges) against shapely (GEOS) and pyclipper (Clipper), and curves kept through an
// operation against numpy's evaluation of the input curve.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kba/vector/polygon/polygon_operation.h"
#include "kba/vector/polygon/tests/polygon_samples.h"
#include "tests/support/test_support.h"

namespace {

using Rings = std::vector<Ring>;

// ---- Operands ----

Ring RadialRing(std::mt19937& random, double cx, double cy, double r0, double r1, int n) {
  std::uniform_real_distribution<double> radius(r0, r1), jitter(-0.3, 0.3);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + jitter(random)) / n, r = radius(random);
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

// A star polygon {n/k}: each point joined to the k-th next, its edges crossing each other.
Ring CrossingStar(std::mt19937& random, double cx, double cy, double r, int n, int k) {
  std::uniform_real_distribution<double> turn(0, 2 * M_PI), wobble(0.9, 1.1);
  const double start = turn(random);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = start + 2 * M_PI * ((i * k) % n) / n, rr = r * wobble(random);
    ring.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  return ring;
}

Ring Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

Ring Rotated(const Ring& ring, double angle, double cx, double cy) {
  Ring out;
  for (const RingPoint& p : ring) {
    const double dx = p.x - cx, dy = p.y - cy;
    out.push_back({cx + dx * std::cos(angle) - dy * std::sin(angle), cy + dx * std::sin(angle) + dy * std::cos(angle)});
  }
  return out;
}

struct OperandPair {
  std::string family;
  Rings a, b;
};

OperandPair MakePair(const std::string& family, std::mt19937& random) {
  std::uniform_real_distribution<double> place(20, 80);
  const double ax = place(random), ay = place(random), bx = place(random), by = place(random);
  if (family == "convex") return {family, {RadialRing(random, ax, ay, 30, 30.5, 12)}, {RadialRing(random, bx, by, 25, 25.5, 9)}};
  if (family == "concave") return {family, {RadialRing(random, ax, ay, 10, 40, 16)}, {RadialRing(random, bx, by, 10, 35, 14)}};
  if (family == "holes")
    return {family, {RadialRing(random, ax, ay, 35, 40, 10), RadialRing(random, ax, ay, 10, 15, 7)},
            {RadialRing(random, bx, by, 25, 30, 9), RadialRing(random, bx, by, 5, 8, 6)}};
  if (family == "stars") return {family, {CrossingStar(random, ax, ay, 35, 7, 3)}, {CrossingStar(random, bx, by, 30, 5, 2)}};
  if (family == "shared") {
    // Squares on integer positions that share edges and corners with each other.
    std::uniform_int_distribution<int> cell(0, 3);
    const double x = 10 * cell(random), y = 10 * cell(random);
    return {family, {Box(0, 0, 20, 20), Box(20, 20, 40, 40)}, {Box(x, y, x + 20, y + 10)}};
  }
  // Nearly parallel: the second operand is the first turned by a thousandth of a radian.
  const Ring ring = RadialRing(random, ax, ay, 20, 40, 11);
  return {family, {ring}, {Rotated(ring, 0.001, ax + 3, ay - 2)}};
}

void AddRings(CFloatPath& path, const Rings& rings) {
  for (const Ring& ring : rings) {
    path.MoveTo(static_cast<float>(ring[0].x), static_cast<float>(ring[0].y));
    for (size_t i = 1; i < ring.size(); ++i) path.LineTo(static_cast<float>(ring[i].x), static_cast<float>(ring[i].y));
    path.Close();
  }
}

double Perimeter(const Rings& rings) {
  double sum = 0;
  for (const Ring& ring : rings)
    for (size_t i = 0; i < ring.size(); ++i) {
      const RingPoint &p = ring[i], &q = ring[(i + 1) % ring.size()];
      sum += std::hypot(q.x - p.x, q.y - p.y);
    }
  return sum;
}

std::string RingsText(const Rings& rings) {
  std::ostringstream out;
  out.precision(17);
  for (size_t r = 0; r < rings.size(); ++r) {
    out << (r ? ";" : "");
    for (size_t i = 0; i < rings[r].size(); ++i) out << (i ? " " : "") << rings[r][i].x << "," << rings[r][i].y;
  }
  return out.str();
}

// Runs the peers' script over the cases (one per line) and answers its output lines.
std::vector<std::string> RunPeers(const std::string& script, const std::string& cases) {
  const auto dir = kelvo::test::MakeTempDir("polygon_peers");
  kelvo::test::WriteFileBytes(dir / "peers.py", script);
  kelvo::test::WriteFileBytes(dir / "cases.txt", cases);
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir / "peers.py").string(), (dir / "cases.txt").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each case line: operation, rings of A, rings of B ("x,y x,y;x,y ..."). Each answer line:
// shapely's area and ring count, then pyclipper's area.
const char* const kBooleanPeers = R"PY(
import sys, pyclipper
from shapely.geometry import Polygon
from shapely.ops import unary_union
S = 2 ** 20
def rings(text):
    return [[tuple(map(float, p.split(','))) for p in r.split(' ')] for r in text.split(';')]
def scaled(rs):
    return [[(round(x * S), round(y * S)) for x, y in r] for r in rs]
def even_odd(rs):
    pc = pyclipper.Pyclipper()
    pc.AddPaths(scaled(rs), pyclipper.PT_SUBJECT, True)
    out = pc.Execute(pyclipper.CT_UNION, pyclipper.PFT_EVENODD, pyclipper.PFT_EVENODD)
    geometry = Polygon()
    for path in out:
        geometry = geometry.symmetric_difference(Polygon([(x / S, y / S) for x, y in path]))
    return geometry
def ring_count(g):
    polygons = [g] if g.geom_type == 'Polygon' else [p for p in getattr(g, 'geoms', []) if p.geom_type == 'Polygon']
    return sum(1 + len(p.interiors) for p in polygons if not p.is_empty)
ops = {'0': 'union', '1': 'intersection', '2': 'difference', '3': 'symmetric_difference'}
clip = {'0': pyclipper.CT_UNION, '1': pyclipper.CT_INTERSECTION, '2': pyclipper.CT_DIFFERENCE, '3': pyclipper.CT_XOR}
for line in open(sys.argv[1]):
    op, a, b = line.strip().split('|')
    ga, gb = even_odd(rings(a)), even_odd(rings(b))
    g = getattr(ga, ops[op])(gb)
    pc = pyclipper.Pyclipper()
    pc.AddPaths(scaled(rings(a)), pyclipper.PT_SUBJECT, True)
    pc.AddPaths(scaled(rings(b)), pyclipper.PT_CLIP, True)
    out = pc.Execute(clip[op], pyclipper.PFT_EVENODD, pyclipper.PFT_EVENODD)
    clipper_area = abs(sum(pyclipper.Area(p) for p in out)) / S / S
    print(repr(g.area), ring_count(g), repr(clipper_area))
)PY";

struct CoreAnswer {
  int status;
  double area;
  size_t rings;
};

TEST(PolygonPeers, BooleanOperationsOfRandomOperandsMatchShapelyAndClipper) {
  std::mt19937 random(85);
  std::vector<OperandPair> pairs;
  std::vector<CoreAnswer> answers;
  std::string cases;
  const PolyBoolOp ops[] = {PBO_UNION, PBO_INTERSECTION, PBO_DIFFERENCE, PBO_XOR};
  for (const char* family : {"convex", "concave", "holes", "stars", "shared", "parallel"}) {
    for (int n = 0; n < 8; ++n) {
      const OperandPair pair = MakePair(family, random);
      for (PolyBoolOp op : ops) {
        CFloatPath a, b, out;
        AddRings(a, pair.a);
        AddRings(b, pair.b);
        PolygonOperation operation;
        const int status = operation.Combine(&a, &b, op, &out);
        answers.push_back({status, TotalArea(out), RingsOf(out).size()});
        pairs.push_back(pair);
        cases += std::to_string(op) + "|" + RingsText(pair.a) + "|" + RingsText(pair.b) + "\n";
      }
    }
  }
  const std::vector<std::string> peers = RunPeers(kBooleanPeers, cases);
  ASSERT_EQ(peers.size(), answers.size());
  for (size_t i = 0; i < answers.size(); ++i) {
    std::istringstream in(peers[i]);
    double shapely_area = 0, clipper_area = 0;
    size_t shapely_rings = 0;
    in >> shapely_area >> shapely_rings >> clipper_area;
    const OperandPair& pair = pairs[i];
    // Every point moves by at most half a grid cell in each coordinate.
    const double tolerance = (Perimeter(pair.a) + Perimeter(pair.b)) / 32 + 1e-6;
    SCOPED_TRACE(pair.family + " case " + std::to_string(i));
    ASSERT_EQ(answers[i].status, PGS_OK) << "the result is Eulerian";
    EXPECT_NEAR(answers[i].area, shapely_area, tolerance);
    EXPECT_NEAR(answers[i].area, clipper_area, tolerance);
    // Where regions touch at a vertex, or slivers thinner than the grid vanish, the number of
    // rings is a matter of representation; elsewhere it must agree.
    if (pair.family == "convex" || pair.family == "concave" || pair.family == "holes")
      EXPECT_EQ(answers[i].rings, shapely_rings);
  }
}

// Two stars of 30,000 spikes (radii 15 % either side of 100,000 units) whose crossings lie where
// a float's step is half a grid cell: the union is whole and has shapely's and Clipper's area.
TEST(PolygonPeers, TheUnionOfTwoSpikyStarsFarFromTheOriginMatchesShapelyAndClipper) {
  std::mt19937 random(1);
  const Rings a{RadialRing(random, 100000, 100000, 85000, 115000, 30000)};
  const Rings b{RadialRing(random, 120000, 110000, 85000, 115000, 30000)};
  CFloatPath pa, pb, out;
  AddRings(pa, a);
  AddRings(pb, b);
  PolygonOperation operation;
  ASSERT_EQ(operation.Combine(&pa, &pb, PBO_UNION, &out), PGS_OK);
  const std::vector<std::string> peers =
      RunPeers(kBooleanPeers, std::to_string(PBO_UNION) + "|" + RingsText(a) + "|" + RingsText(b) + "\n");
  ASSERT_EQ(peers.size(), 1u);
  std::istringstream in(peers[0]);
  double shapely_area = 0, clipper_area = 0;
  size_t shapely_rings = 0;
  in >> shapely_area >> shapely_rings >> clipper_area;
  const double tolerance = (Perimeter(a) + Perimeter(b)) / 32;
  EXPECT_NEAR(TotalArea(out), shapely_area, tolerance);
  EXPECT_NEAR(TotalArea(out), clipper_area, tolerance);
}

// Each case line: rings ("x,y x,y;..."). Each answer line: Clipper's areas under the even-odd
// and the non-zero rule.
const char* const kFillRulePeers = R"PY(
import sys, pyclipper
S = 2 ** 20
for line in open(sys.argv[1]):
    rings = [[(round(float(p.split(',')[0]) * S), round(float(p.split(',')[1]) * S)) for p in r.split(' ')]
             for r in line.strip().split(';')]
    areas = []
    for rule in (pyclipper.PFT_EVENODD, pyclipper.PFT_NONZERO):
        pc = pyclipper.Pyclipper()
        pc.AddPaths(rings, pyclipper.PT_SUBJECT, True)
        out = pc.Execute(pyclipper.CT_UNION, rule, rule)
        areas.append(abs(sum(pyclipper.Area(p) for p in out)) / S / S)
    print(repr(areas[0]), repr(areas[1]))
)PY";

TEST(PolygonPeers, FillRulesOfSelfCrossingOutlinesMatchClipper) {
  std::mt19937 random(32);
  std::vector<Rings> figures;
  std::string cases;
  for (int n = 0; n < 24; ++n) {
    Rings rings{CrossingStar(random, 50, 50, 40, 5 + 2 * (n % 4), 2 + n % 3)};
    // Every other figure gets a second, overlapping ring running the same way.
    if (n % 2) rings.push_back(RadialRing(random, 45, 55, 15, 30, 9));
    figures.push_back(rings);
    cases += RingsText(rings) + "\n";
  }
  const std::vector<std::string> peers = RunPeers(kFillRulePeers, cases);
  ASSERT_EQ(peers.size(), figures.size());
  for (size_t i = 0; i < figures.size(); ++i) {
    std::istringstream in(peers[i]);
    double even_odd = 0, non_zero = 0;
    in >> even_odd >> non_zero;
    const double tolerance = Perimeter(figures[i]) / 32;
    for (const auto& [rule, expected] : {std::pair{PFR_EVENODD, even_odd}, std::pair{PFR_NONZERO, non_zero}}) {
      CFloatPath path, out;
      AddRings(path, figures[i]);
      PolygonOperation operation;
      ASSERT_EQ(operation.Normalize(&path, rule, &out), PGS_OK);
      EXPECT_NEAR(TotalArea(out), expected, tolerance) << "figure " << i << " rule " << rule;
    }
  }
}

// Each case line: the circle (cx, cy, r) then the rebuilt cubics (x0 y0 x1 y1 x2 y2 x3 y3 in
// Bezier form). The answer: the largest distance of a point of those cubics from the circle.
const char* const kCurvePeers = R"PY(
import sys, numpy as np
t = np.linspace(0, 1, 200)[:, None]
worst = 0.0
for line in open(sys.argv[1]):
    v = list(map(float, line.split()))
    cx, cy, r = v[:3]
    for k in range(3, len(v), 8):
        p = np.array(v[k:k + 8]).reshape(4, 2)
        b = (1 - t) ** 3 * p[0] + 3 * (1 - t) ** 2 * t * p[1] + 3 * (1 - t) * t ** 2 * p[2] + t ** 3 * p[3]
        worst = max(worst, float(np.max(np.abs(np.hypot(b[:, 0] - cx, b[:, 1] - cy) - r))))
print(repr(worst))
)PY";

TEST(PolygonPeers, CurvesKeptThroughAnOperationStayOnTheInputCurve) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> place(30, 70);
  std::string cases;
  int cubics = 0;
  for (int n = 0; n < 12; ++n) {
    const float cx = static_cast<float>(place(random)), cy = static_cast<float>(place(random)), r = 30;
    CFloatPath circle, cutter, out;
    AddCircle(circle, cx, cy, r);
    AddRings(cutter, {RadialRing(random, 50, 50, 5, 45, 7)});
    PolygonOperation operation;
    ASSERT_EQ(operation.Combine(&circle, &cutter, n % 2 ? PBO_DIFFERENCE : PBO_INTERSECTION, &out), PGS_OK);
    std::ostringstream line;
    line.precision(9);
    line << cx << " " << cy << " " << r;
    float x = 0, y = 0;
    for (int i = 0; i < out.CommandCount(); ++i) {
      const PathCommand& c = out.Command(i);
      if (c.Kind() == kPathCubic) {
        ++cubics;
        line << " " << x << " " << y << " " << x + c.sx / 3 << " " << y + c.sy / 3 << " " << c.x - c.tx / 3 << " "
             << c.y - c.ty / 3 << " " << c.x << " " << c.y;
      }
      if (c.Kind() == kPathMove || c.Kind() == kPathLine || c.Kind() == kPathCubic) x = c.x, y = c.y;
    }
    cases += line.str() + "\n";
  }
  ASSERT_GT(cubics, 12);
  const std::vector<std::string> peers = RunPeers(kCurvePeers, cases);
  ASSERT_EQ(peers.size(), 1u);
  // A piece that begins or ends at a cut begins on the flattened input (within the flattening
  // threshold 1.0 of the curve), snapped to the 1/32 grid; the four-cubic circle itself departs
  // from the true circle by 0.03% of its radius.
  EXPECT_LT(std::stod(peers[0]), 1.0 + 1.0 / 32 + 30 * 3e-4);
}

}  // namespace
