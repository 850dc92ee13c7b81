// SPDX-License-Identifier: GPL-3.0-or-later
// The union of two polygons of 10,000 and of 100,000 vertices each (wavy outlines with a
// jitter of a few units, the two crossing each other about a hundred times), by the polygon
// core through CombineMegaPPLines, by Clipper and by GEOS, all in this process on the same
// integer coordinates, each answering its result outline. The smallest-work mode runs 100
// vertices.
#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "bench/bench_main.h"
#include "kba/vector/geometry/poly_boolean.h"

namespace {

using Outline = std::vector<POINT>;

// The ring is left open, with the first point not repeated at the end; each library's converter
// closes it in its own way.
Outline Wavy(int n, double cx, double cy, double r, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(-3, 3);
  Outline points;
  for (int i = 0; i < n; ++i) {
    // With r = 80000 the sine swings the radius by up to 2400 units, 50 times around, while the
    // jitter adds at most 3. The seed also shifts the wave's phase, so the two operands differ in
    // shape as well as in noise.
    const double a = 2 * M_PI * i / n, rr = r * (1 + 0.03 * std::sin(50 * a + seed)) + jitter(random);
    points.push_back({static_cast<LONG>(cx + rr * std::cos(a)), static_cast<LONG>(cy + rr * std::sin(a))});
  }
  return points;
}

struct Operands {
  Outline a, b;
};

// Built on first use and kept, so all three benchmarks get identical points. The returned
// reference stays valid when another size is added, because std::map does not move its elements.
const Operands& OperandsOf(int n) {
  static std::map<int, Operands> made;
  auto it = made.find(n);
  if (it == made.end())
    it = made.emplace(n, Operands{Wavy(n, 100000, 100000, 80000, 1), Wavy(n, 120000, 110000, 80000, 2)}).first;
  return it->second;
}

tagMEGAPPLINE_RT* Record(const Outline& points) {
  const auto n = static_cast<int32_t>(points.size()) + 1;
  auto* mppl = new tagMEGAPPLINE_RT{new tagMEGAPLINE_RT[2](), 1};
  tagMEGAPLINE_RT& line = mppl->lines[0];
  line = tagMEGAPLINE_RT{new POINT[n], new int32_t[n], n, 1};
  for (int32_t i = 0; i < n; ++i) {
    // The index wraps to repeat the first vertex: 100 points give n = 101, and entry 100 is
    // points[0] again, marked kKindEnd.
    line.points[i] = points[i % points.size()];
    line.kinds[i] = i + 1 < n ? kKindLine : kKindEnd;
  }
  return mppl;
}

// In the smallest-work mode both registered sizes come down to 100 and share one cached pair.
int Vertices(const benchmark::State& state) { return BenchWork(static_cast<int>(state.range(0)), 100); }

void Core(benchmark::State& state) {
  const Operands& ops = OperandsOf(Vertices(state));
  // Converted before the loop, so only the union and the release of its result are timed.
  tagMEGAPPLINE_RT *a = Record(ops.a), *b = Record(ops.b);
  for (auto _ : state) {
    tagMEGAPPLINE_RT* r = CombineMegaPPLines(a, b, MPLOP_UNION);
    if (!r) state.SkipWithError("no union");
    benchmark::DoNotOptimize(r);
    Delete(r);
  }
  Delete(a);
  Delete(b);
}

ClipperLib::Path ClipperPath(const Outline& points) {
  ClipperLib::Path path;
  for (const POINT& p : points) path.push_back(ClipperLib::IntPoint(p.x, p.y));
  return path;
}

void Clipper(benchmark::State& state) {
  const Operands& ops = OperandsOf(Vertices(state));
  const ClipperLib::Path a = ClipperPath(ops.a), b = ClipperPath(ops.b);
  for (auto _ : state) {
    // A new object each round, so adding the paths is part of the measured time here, unlike the
    // conversion to ClipperLib::Path.
    ClipperLib::Clipper clipper;
    clipper.AddPath(a, ClipperLib::ptSubject, true);
    clipper.AddPath(b, ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    benchmark::DoNotOptimize(result);
  }
}

// Swallows GEOS's error text; a failed union still shows as the null result tested in the loop.
void GeosMessage(const char*, void*) {}

GEOSGeometry* GeosPolygon(GEOSContextHandle_t geos, const Outline& points) {
  GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(geos, static_cast<unsigned>(points.size() + 1), 2);
  for (size_t i = 0; i <= points.size(); ++i) {
    const POINT& p = points[i % points.size()];
    GEOSCoordSeq_setXY_r(geos, sequence, static_cast<unsigned>(i), p.x, p.y);
  }
  // The ring takes over the sequence and the polygon takes over the ring, so destroying the
  // polygon frees all three.
  return GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, sequence), nullptr, 0);
}

void Geos(benchmark::State& state) {
  const Operands& ops = OperandsOf(Vertices(state));
  GEOSContextHandle_t geos = GEOS_init_r();
  GEOSContext_setErrorMessageHandler_r(geos, GeosMessage, nullptr);
  GEOSGeometry *a = GeosPolygon(geos, ops.a), *b = GeosPolygon(geos, ops.b);
  for (auto _ : state) {
    GEOSGeometry* r = GEOSUnion_r(geos, a, b);
    if (!r) state.SkipWithError("no union");
    benchmark::DoNotOptimize(r);
    GEOSGeom_destroy_r(geos, r);
  }
  // The geometries belong to this context and must go before it is finished.
  GEOSGeom_destroy_r(geos, a);
  GEOSGeom_destroy_r(geos, b);
  GEOS_finish_r(geos);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));
}

BENCHMARK(Core)->Name("union/polygon_core")->Apply(Sizes);
BENCHMARK(Clipper)->Name("union/clipper")->Apply(Sizes);
BENCHMARK(Geos)->Name("union/geos")->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
