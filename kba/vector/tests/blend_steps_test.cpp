// SPDX-License-Identifier: GPL-3.0-or-later
// The blend generator: seeded polygons of different vertex counts, turning either way and
// starting anywhere, blended in a few steps; numpy matches the outlines by the same rules
// (orientation, topmost start, segments cut evenly) and checks every step's points and its solid
// colour between the stops. Then the callback's shapes, the path and the turn, the pen, and the
// hit test.
#include "kba/vector/geometry/blend_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/tests/fill_record.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/tests/test_paths.h"

namespace {

using kelvo::test::NewPolyPolyline;
using kelvo::test::TestLine;

// Record appends one entry to each of the three vectors per callback, so an index means the same
// shape in all of them: 0 is the start shape, the last is the end shape, and the steps lie
// between.
struct Seen {
  std::vector<std::vector<POINT>> shapes;  // the first polyline of every shape
  std::vector<uint32_t> fills;             // the solid colour, or 0xFFFFFFFF without a fill
  std::vector<int32_t> widths;             // the pen width, or -1 without a pen
  // Compared with a zero-based index, so the default of -1 matches no shape and the callback
  // answers 1 throughout.
  int stop_after = -1;                     // the shape after which the callback answers 0
};

// Serves as the callback of RenderBlendSteps, with the Seen passed through as the context. The
// points are copied, which lets a test look at them after the call has returned. The outline needs
// at least one polyline, as lines[0] is read without a check.
int Record(tagMEGAPPLINE_RT* outline, tagFillStylePack* fill, tagPenStylePack* pen, void* context) {
  auto* seen = static_cast<Seen*>(context);
  const tagMEGAPLINE_RT& line = outline->lines[0];
  seen->shapes.emplace_back(line.points, line.points + line.count);
  // The random test colours are masked to 24 bits, so 0xFFFFFFFF cannot be mistaken for one of
  // them. A missing pack and a pack without data are recorded alike.
  seen->fills.push_back(fill && fill->pFillData ? fill->pFillData->color.value : 0xFFFFFFFFu);
  seen->widths.push_back(pen && pen->data ? pen->data->nWidth : -1);
  // The shape has already been added, so size minus one is its own index. With stop_after at 1 the
  // second call, which is the first step, answers 0.
  return static_cast<int>(seen->shapes.size()) - 1 == seen->stop_after ? 0 : 1;
}

// Builds a fill of kind 1, the kind that Describe writes out as a solid colour. The caller keeps
// the record alive, because the style packs only hold its address.
tagORVFILLSTYLEDATA_RT Solid(uint32_t colour) {
  return tagORVFILLSTYLEDATA_RT{sizeof(tagORVFILLSTYLEDATA_RT), 1, 0, {0, colour, 0}};
}

// A closed polygon of the points, closing point added.
TestLine Ring(std::vector<POINT> points) {
  // A polygon of n vertices becomes n + 1 points, and both the oracle's vertex counts and its
  // ring[:-1] rely on that extra point. The list must not be empty, since front() would then have
  // nothing to refer to.
  points.push_back(points.front());
  return {points, true};
}

// RenderBlendSteps receives the turn as an unsigned integer holding the bit pattern of a float.
// memcpy carries the bits over without a conversion of the value: 1.0f becomes 0x3F800000, not 1.
uint32_t Bits(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Each input line holds the step count, both ring sizes, the stop count, the rings, the stops in
// thousandths, and then per step its point count, points and fill. Points must match exactly,
// while a colour channel may be off by one. When a triangle is cut to eight segments, five cuts
// are spread as 2, 2 and 1, giving 3 + 3 + 2. In part, int() drops the fraction toward zero after
// 0.5 is added, so halfway from 0 to 3 is 2 and from 3 to 0 is 2 as well.
constexpr char kMatching[] = R"(
import sys, numpy as np
bad = 0
def oriented(ring):  # turning the engine's way: a negative shoelace sum
    p = np.array(ring[:-1], dtype=float)
    s = np.sum(p[:, 0] * np.roll(p[:, 1], -1) - np.roll(p[:, 0], -1) * p[:, 1])
    return ring if s < 0 else ring[::-1]
def restarted(ring):  # from the first vertex within 100 units of the topmost (leftmost of equals)
    body = ring[:-1]
    top = min(body, key=lambda p: (p[1], p[0]))
    k = next(i for i, p in enumerate(body) if abs(p[0] - top[0]) <= 100 and abs(p[1] - top[1]) <= 100)
    body = body[k:] + body[:k]
    return body + [body[0]]
def part(s, e, f): return s + int(0.5 + f * (e - s))
def equalised(ring, wanted):
    have = len(ring) - 1
    if have == wanted: return ring
    each, extra = (wanted - have) // have, (wanted - have) % have
    out = []
    for seg in range(have):
        t = each + (1 if seg < extra else 0)
        (sx, sy), (ex, ey) = ring[seg], ring[seg + 1]
        out += [(part(sx, ex, r / (t + 1)), part(sy, ey, r / (t + 1))) for r in range(t + 1)]
    return out + [ring[-1]]
def colour(stops, t):
    pos = [s[0] for s in stops]
    return [np.interp(t, pos, [(s[1] >> (8 * c)) & 255 for s in stops]) for c in range(3)]
for line in open(sys.argv[1]):
    v = [int(x) for x in line.split()]
    k, na, nb, ns = v[:4]; v = v[4:]
    a = [tuple(v[2*i:2*i+2]) for i in range(na)]; v = v[2*na:]
    b = [tuple(v[2*i:2*i+2]) for i in range(nb)]; v = v[2*nb:]
    stops = [(v[2*i] / 1000, v[2*i+1]) for i in range(ns)]; v = v[2*ns:]
    a, b = restarted(oriented(a)), restarted(oriented(b))
    m = max(len(a), len(b)) - 1
    a, b = equalised(a, m), equalised(b, m)
    for i in range(1, k + 1):
        t = i / (k + 1)
        n = v[0]; got = [tuple(v[1 + 2*j:3 + 2*j]) for j in range(n)]; fill = v[1 + 2*n]; v = v[2 + 2*n:]
        want = [(part(p[0], q[0], t), part(p[1], q[1], t)) for p, q in zip(a, b)]
        rgb = colour(stops, t)
        if got != want or any(abs(((fill >> (8 * c)) & 255) - rgb[c]) > 1 for c in range(3)):
            bad += 1; print(t, got, want, fill, rgb)
print('bad', bad)
)";

TEST(BlendSteps, StepsInterpolateTheMatchedOutlinesAndTheStopColours) {
  // The fixed seed repeats the same draws on every run, so a failing case can be found again.
  // Adding or reordering a draw changes every case after it.
  std::mt19937 random(85);
  std::ostringstream cases;
  // The path has to be passed, but with a turn of 0 the oracle expects points that depend on the
  // two outlines alone, so one short line serves all forty cases.
  const tagMEGAPPLINE_RT* path = NewPolyPolyline({{{{0, 0}, {1000, 0}}}});
  for (int c = 0; c < 40; ++c) {
    // Convex polygons: points around a circle at sorted angles, either way round, from any start.
    const auto polygon = [&](int n, LONG cx, LONG cy) {
      std::vector<double> angles;
      for (int i = 0; i < n; ++i) angles.push_back(std::uniform_real_distribution<double>(0, 2 * M_PI)(random));
      // Taking the points in order of angle keeps the outline from crossing itself. The reversal
      // below only flips the way round and the rotation only moves the start, so neither disturbs
      // that order.
      std::sort(angles.begin(), angles.end());
      if (random() % 2) std::reverse(angles.begin(), angles.end());
      std::rotate(angles.begin(), angles.begin() + static_cast<long>(random() % n), angles.end());
      std::vector<POINT> points;
      const double r = 200 + random() % 800;
      for (double angle : angles) {
        points.push_back({cx + static_cast<LONG>(r * std::cos(angle)), cy + static_cast<LONG>(r * std::sin(angle))});
      }
      return points;
    };
    // Three to eight vertices each, drawn separately, so that many cases need the shorter outline
    // cut into more segments. The second polygon's centre is moved away, which makes every step
    // travel in both axes.
    const std::vector<POINT> a = polygon(3 + static_cast<int>(random() % 6), 0, 0);
    const std::vector<POINT> b = polygon(3 + static_cast<int>(random() % 6), 3000, 1000);
    const int32_t k = 1 + static_cast<int32_t>(random() % 5);
    // An empty list, in about half the cases, makes the steps run between the two fill colours.
    // Otherwise the stops set the step colours, and their random values are unrelated to the fills
    // of the end shapes.
    std::vector<tagBLENDCOLORSTOP> stops;
    if (random() % 2) {
      stops.push_back({0, static_cast<uint32_t>(random() & 0xFFFFFF), 0, 0.0f});
      // The middle position runs from 0.25 to 0.745 in steps of 0.005. Every value is therefore a
      // whole number of thousandths, and writing it as an integer for the oracle loses nothing.
      stops.push_back({0, static_cast<uint32_t>(random() & 0xFFFFFF), 0, 0.25f + 0.5f * (random() % 100) / 100});
      stops.push_back({0, static_cast<uint32_t>(random() & 0xFFFFFF), 0, 1.0f});
    }
    tagORVFILLSTYLEDATA_RT fill_a = Solid(random() & 0xFFFFFF), fill_b = Solid(random() & 0xFFFFFF);
    tagFillStylePack pack_a{&fill_a}, pack_b{&fill_b};
    tagMEGAPPLINE_RT* outline_a = NewPolyPolyline({Ring(a)});
    tagMEGAPPLINE_RT* outline_b = NewPolyPolyline({Ring(b)});
    Seen seen;
    ASSERT_EQ(RenderBlendSteps(outline_a, outline_b, path, &pack_a, &pack_b, nullptr, nullptr, k, 0,
                               stops.empty() ? nullptr : stops.data(), static_cast<int32_t>(stops.size()), Record,
                               &seen),
              S_OK);
    // The start shape, k steps and the end shape. The indexing below needs this count to hold,
    // hence the fatal check.
    ASSERT_EQ(seen.shapes.size(), static_cast<size_t>(k + 2));
    // The two end shapes keep their own fills even when the stops start or finish with other
    // colours.
    EXPECT_EQ(seen.fills.front(), fill_a.color.value);
    EXPECT_EQ(seen.fills.back(), fill_b.color.value);
    const auto ring = Ring(a).points;
    // The sizes include the closing point. Without stops the count is written as 2, for the pair
    // made up from the fills below.
    cases << k << ' ' << ring.size() << ' ' << Ring(b).points.size() << ' ' << (stops.empty() ? 2 : stops.size());
    for (const POINT& p : Ring(a).points) cases << ' ' << p.x << ' ' << p.y;
    for (const POINT& p : Ring(b).points) cases << ' ' << p.x << ' ' << p.y;
    if (stops.empty()) {
      // The two fills take the places of stops at 0 and 1000 thousandths, so the script
      // interpolates both sorts of case with the same code.
      cases << " 0 " << fill_a.color.value << " 1000 " << fill_b.color.value;
    } else {
      for (const tagBLENDCOLORSTOP& s : stops) cases << ' ' << std::lround(s.position * 1000) << ' ' << s.value;
    }
    // Only the steps are handed over, with i matching the script's t = i / (k + 1). The shapes at
    // 0 and k + 1 are the untouched ends, whose fills were compared above.
    for (int32_t i = 1; i <= k; ++i) {
      cases << ' ' << seen.shapes[i].size();
      for (const POINT& p : seen.shapes[i]) cases << ' ' << p.x << ' ' << p.y;
      cases << ' ' << seen.fills[i];
    }
    cases << '\n';
    mtFreeMegaline(outline_a);
    mtFreeMegaline(outline_b);
  }
  mtFreeMegaline(const_cast<tagMEGAPPLINE_RT*>(path));
  // One Python run judges all cases. The script prints each wrong step before its total, so a
  // failure message shows the points and colours that differ.
  EXPECT_EQ(PythonVerdict(kMatching, cases.str()), "bad 0\n");
}

// A fill as the oracle reads it: kind, centre, angle, bands, then (position, colour) per stop.
void Describe(std::ostream& out, const tagORVFILLSTYLEDATA_RT* fill) {
  // A solid fill is written as two stops of the same colour at 0 and 1, which interpolate to that
  // colour everywhere. The four zeros are fillers: the script takes centre, angle and bands from
  // the gradient when the other fill is solid.
  if (fill->kind == 1) {
    out << "1 0 0 0 0 2 0 " << fill->color.value << " 1 " << fill->color.value;
    return;
  }
  const GradientFields f = ReadGradientFields(fill);
  GradientStopList stops;
  stops.InitFromFillData(fill);
  out << f.kind << ' ' << f.centre_x << ' ' << f.centre_y << ' ' << f.angle << ' ' << f.bands << ' ' << stops.count;
  // Positions are printed with the stream's six digits. Inputs and results both pass through here,
  // so 0.3f reads as 0.3 on either side and the script can compare positions for equality.
  for (int32_t i = 0; i < stops.count; ++i) out << ' ' << stops.stops[i].position << ' ' << stops.stops[i].color;
  // Pairs with InitFromFillData and has to follow the last read of the stops.
  stops.Free();
}

// Appends every shape's fill to the line being built, the two ends included, which is why the
// script looks for step i at shapes[i]. The fill is used without a null check, so this callback
// suits only calls that give both ends a fill.
int DescribeFill(tagMEGAPPLINE_RT*, tagFillStylePack* fill, tagPenStylePack*, void* context) {
  auto* out = static_cast<std::ostringstream*>(context);
  *out << ' ';
  Describe(*out, fill->pFillData);
  return 1;
}

// A line holds the step count, the two input fills and then the fill of every shape until the line
// ends. A quarter of the way from 8 bands to 40 the script wants 8 + int(0.5 + 8) = 16. At
// position 0.3 the red of the linear fill is 178.5 and that of the radial one 250, so the same
// step mixes them to 196.375, with 1.5 allowed either way.
constexpr char kGradientMix[] = R"(
import sys, numpy as np
bad = 0
def read(v):
    kind, cx, cy, angle, bands, n = v[:6]
    stops = [(v[6 + 2*i], int(v[7 + 2*i])) for i in range(int(n))]
    return (int(kind), cx, cy, angle, int(bands), stops), v[6 + 2*int(n):]
def colour(stops, p):
    return [np.interp(p, [s[0] for s in stops], [(s[1] >> (8 * c)) & 255 for s in stops]) for c in range(3)]
for line in open(sys.argv[1]):
    v = [float(x) for x in line.split()]
    k = int(v[0]); a, v = read(v[1:]); b, v = read(v)
    shapes = []
    while v:
        s, v = read(v); shapes.append(s)
    gradient = lambda f: f[0] != 1
    base = a if gradient(a) else b
    positions = sorted(set(s[0] for s in a[5]) | set(s[0] for s in b[5]))
    for i in range(1, k + 1):
        t = i / (k + 1)
        kind, cx, cy, angle, bands, stops = shapes[i]
        want = base[1:5]
        if gradient(a) and gradient(b):
            want = [a[j] + t * (b[j] - a[j]) for j in (1, 2, 3)] + [a[4] + int(0.5 + t * (b[4] - a[4]))]
        ok = kind == base[0] and np.allclose([cx, cy, angle], want[:3], atol=1e-4) and bands == want[3]
        ok = ok and [s[0] for s in stops] == positions
        for p, c in stops:
            mix = np.array(colour(a[5], p)) * (1 - t) + np.array(colour(b[5], p)) * t
            ok = ok and all(abs(((c >> (8 * ch)) & 255) - mix[ch]) <= 1.5 for ch in range(3))
        if not ok:
            bad += 1; print(t, shapes[i], positions, want)
print('bad', bad)
)";

// Between two gradients, or a gradient and a solid fill, every step is a gradient of the start's
// kind (the end's when the start is solid) with a stop wherever either fill has one, coloured
// as the mix of both fills there; between gradients the centre, angle and bands move too.
TEST(BlendSteps, GradientStepsMixBothFillsAtEveryStopPosition) {
  tagMEGAPPLINE_RT* a = NewPolyPolyline({Ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}})});
  tagMEGAPPLINE_RT* b = NewPolyPolyline({Ring({{1000, 0}, {1000, 100}, {1100, 100}, {1100, 0}})});
  tagMEGAPPLINE_RT* path = NewPolyPolyline({{{{0, 0}, {10, 0}}}});
  std::vector<uint8_t> linear = GradientRecord({{RGB(255, 0, 0), 0.0f}, {RGB(0, 0, 255), 1.0f}}, {2, 0.5f, 0.5f, 0.0f, 8});
  // Two stops lie at positions the linear fill does not have. A step between the two must
  // therefore carry four stops, at 0, 0.3, 0.8 and 1.
  std::vector<uint8_t> radial = GradientRecord(
      {{RGB(0, 255, 0), 0.0f}, {RGB(250, 250, 250), 0.3f}, {RGB(20, 40, 60), 0.8f}, {RGB(0, 0, 0), 1.0f}},
      {3, 0.1f, 0.9f, 1.5f, 40});
  tagORVFILLSTYLEDATA_RT solid = Solid(RGB(200, 100, 50));
  tagFillStylePack linear_pack{AsFill(linear)}, radial_pack{AsFill(radial)}, solid_pack{&solid};
  struct Case {
    const char* name;
    tagFillStylePack* a;
    tagFillStylePack* b;
  };
  std::ostringstream cases;
  for (const Case& c : {Case{"linear to radial", &linear_pack, &radial_pack},
                        Case{"radial to linear", &radial_pack, &linear_pack}, Case{"solid to radial", &solid_pack, &radial_pack},
                        Case{"linear to solid", &linear_pack, &solid_pack}}) {
    SCOPED_TRACE(c.name);
    const int32_t k = 3;
    cases << k << ' ';
    Describe(cases, c.a->pFillData);
    cases << ' ';
    Describe(cases, c.b->pFillData);
    // The callback writes into the same stream during the call. Both input fills must be described
    // before it and the line ended after it, or the script would read the fills in the wrong
    // order.
    ASSERT_EQ(RenderBlendSteps(a, b, path, c.a, c.b, nullptr, nullptr, k, 0, nullptr, 0, DescribeFill, &cases), S_OK);
    cases << '\n';
  }
  EXPECT_EQ(PythonVerdict(kGradientMix, cases.str()), "bad 0\n");
  mtFreeMegaline(a);
  mtFreeMegaline(b);
  mtFreeMegaline(path);
}

TEST(BlendSteps, TheCallbackSeesStartStepsAndEndEvenAfterItStops) {
  tagMEGAPPLINE_RT* square = NewPolyPolyline({Ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}})});
  tagMEGAPPLINE_RT* triangle = NewPolyPolyline({Ring({{1000, 0}, {1000, 90}, {1090, 45}})});
  tagMEGAPPLINE_RT* path = NewPolyPolyline({{{{50, 50}, {1050, 50}}}});
  struct Case {
    int32_t steps;
    int stop_after;
    size_t shapes;
  };
  // Three steps give five shapes and no steps give the two ends. When the callback answers 0 at
  // index 1, the other two steps are left out but the end shape still follows, making three.
  for (const Case& c : {Case{3, -1, 5}, Case{0, -1, 2}, Case{3, 1, 3}}) {
    SCOPED_TRACE(testing::Message() << c.steps << " steps, stopping after " << c.stop_after);
    Seen seen;
    seen.stop_after = c.stop_after;
    ASSERT_EQ(RenderBlendSteps(square, triangle, path, nullptr, nullptr, nullptr, nullptr, c.steps, 0, nullptr, 0,
                               Record, &seen),
              S_OK);
    ASSERT_EQ(seen.shapes.size(), c.shapes);
    EXPECT_EQ(seen.shapes.back().front().x, 1000) << "the end shape comes last";
    // The triangle has three segments and the square four, so one of the triangle's is halved.
    // Four segments with the closing point make five points.
    if (c.shapes > 2) EXPECT_EQ(seen.shapes[1].size(), 5u) << "both cut to four segments";
    // In the case without steps index 1 is the end shape, which was given no fill either.
    EXPECT_EQ(seen.fills[1], 0xFFFFFFFFu) << "no fill without one in the start shape";
  }
  // A missing outline is refused before the callback is first called, so not even the start shape
  // is recorded.
  Seen none;
  EXPECT_EQ(RenderBlendSteps(square, nullptr, path, nullptr, nullptr, nullptr, nullptr, 1, 0, nullptr, 0, Record,
                             &none),
            E_INVALIDARG);
  EXPECT_TRUE(none.shapes.empty());
  mtFreeMegaline(square);
  mtFreeMegaline(triangle);
  mtFreeMegaline(path);
}

// With a turn, the middle step of one is turned by half of it about its box centre, and the box
// centre is put on the middle of the path.
TEST(BlendSteps, ATurnedStepSitsOnThePathTurnedByItsShare) {
  tagMEGAPPLINE_RT* a = NewPolyPolyline({Ring({{0, 0}, {0, 200}, {400, 200}, {400, 0}})});
  tagMEGAPPLINE_RT* b = NewPolyPolyline({Ring({{2000, 0}, {2000, 200}, {2400, 200}, {2400, 0}})});
  tagMEGAPPLINE_RT* path = NewPolyPolyline({{{{0, 1000}, {3000, 1000}}}});
  Seen seen;
  ASSERT_EQ(RenderBlendSteps(a, b, path, nullptr, nullptr, nullptr, nullptr, 1, Bits(1.0f), nullptr, 0, Record, &seen),
            S_OK);
  ASSERT_EQ(seen.shapes.size(), 3u);
  // The untouched middle shape is the box (1000, 0)-(1400, 200) about (1200, 100), turned by
  // 0.5 and moved onto (1500, 1000).
  double cx = 0, cy = 0;
  // The closing point is left out, as it would count the first corner twice. The mean of the four
  // corners of a turned rectangle is still its centre.
  for (size_t k = 0; k + 1 < seen.shapes[1].size(); ++k) {
    cx += seen.shapes[1][k].x / 4.0;
    cy += seen.shapes[1][k].y / 4.0;
  }
  EXPECT_NEAR(cx, 1500, 2);
  EXPECT_NEAR(cy, 1000, 2);
  const POINT& first = seen.shapes[1][0];
  const double angle = std::atan2(first.y - cy, first.x - cx);
  // This relies on the step's outline starting at the corner (1000, 0), which lies 200 to the left
  // of and 100 above the centre (1200, 100).
  const double unturned = std::atan2(-100.0, -200.0);  // the top-left corner from the centre
  // Angles from atan2 jump by a full circle at pi. The unturned corner lies at about -2.678, so a
  // turn of -0.5 would be reported as 3.105 and the plain difference would be 5.783. The remainder
  // brings that back to -0.5.
  const double turned = std::remainder(angle - unturned, 2 * M_PI);
  // The absolute value leaves the direction of the turn open, so only its size is fixed here.
  EXPECT_NEAR(std::fabs(turned), 0.5, 0.01);
  mtFreeMegaline(a);
  mtFreeMegaline(b);
  mtFreeMegaline(path);
}

TEST(BlendSteps, ThePenMovesFromTheStartPenToTheEndPen) {
  tagMEGAPPLINE_RT* a = NewPolyPolyline({Ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}})});
  tagMEGAPPLINE_RT* path = NewPolyPolyline({{{{0, 0}, {10, 0}}}});
  tagORVPENSTYLEDATA thin{}, wide{};
  thin.nWidth = 10;
  thin.color = {0, 0x000000FF, 0};
  wide.nWidth = 50;
  wide.color = {0, 0x00FF0000, 0};
  tagPenStylePack pen_a{&thin}, pen_b{&wide};
  Seen seen;
  ASSERT_EQ(RenderBlendSteps(a, a, path, nullptr, nullptr, &pen_a, &pen_b, 3, 0, nullptr, 0, Record, &seen), S_OK);
  // The width grows by 40 over four intervals, hence 10 per shape. Both ends use the same outline,
  // so nothing but the pen changes.
  EXPECT_EQ(seen.widths, (std::vector<int32_t>{10, 20, 30, 40, 50}));
  Seen without;
  ASSERT_EQ(RenderBlendSteps(a, a, path, nullptr, nullptr, nullptr, &pen_b, 1, 0, nullptr, 0, Record, &without), S_OK);
  EXPECT_EQ(without.widths, (std::vector<int32_t>{-1, -1, 50})) << "no pen in the start shape: none in the steps";
  mtFreeMegaline(a);
  mtFreeMegaline(path);
}

TEST(BlendSteps, AHitFindsThePenTheFillOrTheInsideOfAnyShape) {
  tagMEGAPPLINE_RT* a = NewPolyPolyline({Ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}})});
  tagMEGAPPLINE_RT* b = NewPolyPolyline({Ring({{1000, 0}, {1000, 100}, {1100, 100}, {1100, 0}})});
  tagMEGAPPLINE_RT* path = NewPolyPolyline({{{{0, 0}, {10, 0}}}});
  tagORVPENSTYLEDATA data{};
  // The pen reaches 10 units to each side of the outline, and the tolerance of 5 passed below adds
  // to that. The point at x 1113 is 13 from the edge at 1100 and hits, while 1130 is 30 away and
  // misses.
  data.nWidth = 20;
  tagPenStylePack pen{&data};
  tagORVFILLSTYLEDATA_RT solid = Solid(0x123456), none = Solid(0);
  none.kind = 0;
  tagFillStylePack filled{&solid}, empty{&none};
  struct Case {
    const char* name;
    POINT point;
    tagFillStylePack* fill;
    tagPenStylePack* pen;
    // With options at 1 the inside of a shape counts even without a fill, and with 0 the same
    // point misses. result is the return value and code the kind of hit written through the
    // pointer.
    int options, result, code;
  };
  const Case cases[] = {
      {"the end shape's pen", {1100, 50}, &filled, &pen, 0, 1, kBlendHitPen},
      {"inside the middle step's fill", {550, 50}, &filled, nullptr, 0, 1, kBlendHitFill},
      {"between two steps", {420, 50}, &filled, nullptr, 0, 0, 0},
      {"a fill of no kind is none", {550, 50}, &empty, nullptr, 0, 0, 0},
      {"inside without a fill, when asked", {550, 50}, &empty, nullptr, 1, 1, kBlendHitInside},
      {"within the tolerance of a pen", {1113, 50}, nullptr, &pen, 0, 1, kBlendHitPen},
      {"beyond it", {1130, 50}, nullptr, &pen, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case, so that a hit in the case before cannot pass for this one. A miss
    // has to end with 0.
    int code = 0;
    // Three steps: boxes from x 250, 500 and 750, each 100 wide.
    EXPECT_EQ(HitTestBlend(a, b, path, c.fill, c.fill, c.pen, c.pen, 3, 0, &c.point, 5, c.options, &code), c.result);
    EXPECT_EQ(code, c.code);
  }
  mtFreeMegaline(a);
  mtFreeMegaline(b);
  mtFreeMegaline(path);
}

}  // namespace
