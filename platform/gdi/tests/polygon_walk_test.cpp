// SPDX-License-Identifier: GPL-3.0-or-later
// The polygon filler's row walk against a plain reference kept here: for every pixel of the box,
// the winding of the edges its centre lies right of (or on), each crossing worked out anew by one
// exact division. Random polygons of random sub-pixel vertices, both fill modes, boxes that cut
// them, coordinates small and far beyond 32 bits.
#include "platform/gdi/src/fill_polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"

namespace {

using kp::gdi::FillRule;
using kp::gdi::FixedPoint;
using Wide = __int128;

constexpr LONG kGrid = 48;  // pixels each way from the origin that a case looks at

Wide CeilDiv(Wide a, Wide b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// How many times each pixel of the grid was painted.
struct Painted : kp::gdi::SpanSink {
  std::vector<int> times = std::vector<int>(static_cast<size_t>(kGrid * kGrid), 0);
  bool outside_grid = false;
  void Span(LONG y, LONG x0, LONG x1) override {
    if (y < 0 || y >= kGrid || x0 < 0 || x1 > kGrid || x0 >= x1) {
      outside_grid = true;
      return;
    }
    for (LONG x = x0; x < x1; ++x) ++times[static_cast<size_t>(y * kGrid + x)];
  }
};

struct Shape {
  std::vector<FixedPoint> points;
  std::vector<int> counts;
};

// Once for each pixel of the box inside the shape, by the reference's reckoning: a pixel's
// winding is that of the edges whose crossing of its row's sample line lies left of or on its
// centre, summed from the row's left end.
std::vector<int> Reference(const Shape& shape, int64_t scale, FillRule rule, const RECT& box) {
  std::vector<int> times(static_cast<size_t>(kGrid * kGrid), 0);
  for (LONG y = box.top; y < box.bottom; ++y) {
    const Wide line = Wide{y} * scale;
    std::vector<int> change(static_cast<size_t>(kGrid + 1), 0);  // winding added at each column
    int winding = 0;  // of the crossings left of the box
    size_t start = 0;
    for (const int count : shape.counts) {
      for (int i = 0; i < count; ++i) {
        FixedPoint a = shape.points[start + static_cast<size_t>(i)];
        FixedPoint b = shape.points[start + static_cast<size_t>((i + 1) % count)];
        if (a.y == b.y) continue;
        const int direction = a.y < b.y ? 1 : -1;
        if (direction < 0) std::swap(a, b);
        if (line < a.y || line >= b.y) continue;
        const Wide height = Wide{b.y} - a.y;
        const Wide first = CeilDiv(Wide{a.x} * height + (line - a.y) * (Wide{b.x} - a.x), height * scale);
        if (first <= box.left) {
          winding += direction;
        } else if (first < box.right) {
          change[static_cast<size_t>(first)] += direction;
        }
      }
      start += static_cast<size_t>(count);
    }
    for (LONG x = box.left; x < box.right; ++x) {
      winding += change[static_cast<size_t>(x)];
      const bool inside = rule == FillRule::kAlternate ? (winding & 1) != 0 : winding != 0;
      if (inside) times[static_cast<size_t>(y * kGrid + x)] = 1;
    }
  }
  return times;
}

// The grid's rows as text: '.' for a pixel left alone, '#' for one painted once, '2' and on for
// one painted again.
std::string Picture(const std::vector<int>& times) {
  std::string text;
  for (size_t i = 0; i < times.size(); ++i) {
    text += times[i] == 0 ? '.' : times[i] == 1 ? '#' : static_cast<char>('0' + std::min(times[i], 9));
    if ((i + 1) % kGrid == 0) text += '\n';
  }
  return text;
}

// A shape of one to three contours of three to twelve vertices, around the grid and a little
// beyond it, at `scale` units a pixel plus `far` units away and back along a steep slant.
Shape RandomShape(std::mt19937_64& random, int64_t scale, int64_t far) {
  Shape shape;
  std::uniform_int_distribution<int> contours(1, 3), vertices(3, 12);
  std::uniform_int_distribution<int64_t> coordinate(-8 * scale, (kGrid + 8) * scale);
  std::bernoulli_distribution whole(0.3), distant(0.15);
  for (int c = contours(random); c > 0; --c) {
    const int count = vertices(random);
    for (int i = 0; i < count; ++i) {
      FixedPoint p{coordinate(random), coordinate(random)};
      if (whole(random)) p = {p.x / scale * scale, p.y / scale * scale};
      if (far != 0 && distant(random)) p.x += (i % 2 == 0 ? far : -far);
      shape.points.push_back(p);
    }
    shape.counts.push_back(count);
  }
  return shape;
}

RECT RandomBox(std::mt19937_64& random) {
  std::uniform_int_distribution<LONG> edge(0, kGrid);
  LONG a = edge(random), b = edge(random), c = edge(random), d = edge(random);
  if (a > b) std::swap(a, b);
  if (c > d) std::swap(c, d);
  return std::bernoulli_distribution(0.3)(random) ? RECT{0, 0, kGrid, kGrid} : RECT{a, c, b, d};
}

struct Units {
  const char* name;
  int64_t scale;
  int64_t far;  // how far some vertices are thrown out along x, in units
};

class PolygonWalk : public testing::TestWithParam<Units> {};

TEST_P(PolygonWalk, PaintsEachPixelTheReferenceFillsOnceAndNoOther) {
  const Units& units = GetParam();
  std::mt19937_64 random(20270102 + static_cast<uint64_t>(units.scale));
  for (int round = 0; round < 800; ++round) {
    const Shape shape = RandomShape(random, units.scale, units.far);
    const RECT box = RandomBox(random);
    for (const FillRule rule : {FillRule::kAlternate, FillRule::kWinding}) {
      Painted painted;
      kp::gdi::FillPolygons(shape.points, shape.counts, units.scale, rule, box, painted);
      ASSERT_FALSE(painted.outside_grid) << units.name << " round " << round;
      ASSERT_EQ(Picture(painted.times), Picture(Reference(shape, units.scale, rule, box)))
          << units.name << " round " << round << (rule == FillRule::kWinding ? " winding" : " alternate");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, PolygonWalk,
                         testing::Values(Units{"pixels", 1, 0}, Units{"sixteenths", 16, 0},
                                         Units{"fine", int64_t{1} << 20, 0},
                                         Units{"pixels far out", 1, int64_t{1} << 40},
                                         Units{"fine far out", int64_t{1} << 20, int64_t{1} << 58}),
                         [](const testing::TestParamInfo<Units>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// Whole-pixel vertices filled through the exported call give what the same vertices in units of
// one pixel give.
TEST(PolygonWalk, WholePixelVerticesFillAsPixelUnitsDo) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 500; ++round) {
    const Shape shape = RandomShape(random, 1, 0);
    const RECT box = RandomBox(random);
    std::vector<POINT> points;
    for (const FixedPoint& p : shape.points) points.push_back({static_cast<LONG>(p.x), static_cast<LONG>(p.y)});
    for (const int mode : {ALTERNATE, WINDING}) {
      Painted painted;
      const auto run = [](void* context, LONG y, LONG x0, LONG x1) { static_cast<Painted*>(context)->Span(y, x0, x1); };
      ASSERT_TRUE(PolyPolygonRuns(points.data(), shape.counts.data(), static_cast<int>(shape.counts.size()), mode, &box,
                                  run, &painted));
      const FillRule rule = mode == WINDING ? FillRule::kWinding : FillRule::kAlternate;
      ASSERT_FALSE(painted.outside_grid) << round;
      ASSERT_EQ(Picture(painted.times), Picture(Reference(shape, 1, rule, box))) << "round " << round;
    }
  }
}

}  // namespace
