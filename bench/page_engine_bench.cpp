// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's node lists beside std::list and its matrix family beside cairo, in the same
// run: 100,000 reference-counted items appended to a list, walked, every other one deleted
// during a walk, and the list destroyed (the node list, and std::list holding the same items
// by pointer and releasing them); and 1,000,000 points through one affine matrix (a view
// mapper's array transform with its rounding to integers, and cairo_matrix_transform_point on
// doubles), and through a view mapper's drawing array beside cairo on the same mapping, both
// rounding to pixels; and 100,000 random cubics flattened (the engine's fixed 1/32 grid, and
// cairo_copy_path_flat of a path of the same curves, its tolerance set to the largest distance
// of the engine's runs from their curves, measured beforehand). Run from the optimised build:
// build-release/bench/page_engine_bench.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <random>
#include <vector>

#include "bench/bench_main.h"
#include "kba/node_database.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/flattening.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/model/view_mapper.h"

namespace {

constexpr int kItems = 100000;
constexpr int kPoints = 1000000;
constexpr int kCubics = 100000;

class Item final : public CObjBase {
 public:
  explicit Item(int value) : value_(value) {}
  int value() const { return value_; }

 private:
  int value_;
};

int ValueOf(CStdNode* node) { return static_cast<Item*>(KDBEGetData(node))->value(); }

void OursListOperations(benchmark::State& state) {
  for (auto _ : state) {
    CStdServer* list = KDBECreateServer(0);
    for (int i = 0; i < kItems; ++i) KDBEAddToEnd(list, KDBECreateNode(new Item(i), 0));
    int64_t sum = 0;
    for (CStdNode* node = KDBEGetFirstNode(list); node; node = KDBEGetNextNode(node)) sum += ValueOf(node);
    for (CStdNode* node = KDBEGetFirstNode(list); node;) {
      CStdNode* const next = KDBEGetNextNode(node);
      if (ValueOf(node) % 2 == 0) KDBEDelete(node);
      node = next;
    }
    benchmark::DoNotOptimize(sum);
    KDBEDestroyServer(list);
  }
}

void StdListOperations(benchmark::State& state) {
  for (auto _ : state) {
    std::list<Item*> list;
    for (int i = 0; i < kItems; ++i) list.push_back(new Item(i));
    int64_t sum = 0;
    for (Item* item : list) sum += item->value();
    for (auto at = list.begin(); at != list.end();) {
      if ((*at)->value() % 2 == 0) {
        (*at)->Release();
        at = list.erase(at);
      } else {
        ++at;
      }
    }
    benchmark::DoNotOptimize(sum);
    for (Item* item : list) item->Release();
  }
}

std::vector<POINT> Points() {
  std::vector<POINT> points(kPoints);
  // Spread over the sheet by two primes, in 64 bits so that the products cannot overflow.
  for (int64_t i = 0; i < kPoints; ++i) {
    points[i] = POINT{static_cast<LONG>(i * 7919 % 254000 - 127000), static_cast<LONG>(i * 104729 % 254000 - 127000)};
  }
  return points;
}

// The view's mapping (a zoom with its origins) after a rotation given as the mapper's `pre`.
void OursTransformPoints(benchmark::State& state) {
  const std::vector<POINT> source = Points();
  std::vector<POINT> target(kPoints);
  tagTRANSFORMMATRIX2D rotation;
  mtMakeRotationMatrix(&rotation, nullptr, 1000, -2000, 33);
  auto* mapper = new COrvMapper;
  mapper->AddRef();
  mapper->Apply(0.0375, POINT{400, 300}, POINT{-127000, -127000}, 0);
  for (auto _ : state) {
    mapper->TransformPoints(source.data(), target.data(), kPoints, &rotation, nullptr, 0);
    benchmark::DoNotOptimize(target.data());
  }
  mapper->Release();
}

void CairoTransformPoints(benchmark::State& state) {
  const std::vector<POINT> source = Points();
  std::vector<double> x(kPoints), y(kPoints);
  tagTRANSFORMMATRIX2D rotation, m;
  mtMakeRotationMatrix(&rotation, nullptr, 1000, -2000, 33);
  const tagTRANSFORMMATRIX2D view{0.0375, 0, 0, 0.0375, 400 + 127000 * 0.0375, 300 + 127000 * 0.0375};
  mtCombineTransformMatrix2D(&m, &rotation, &view);
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      x[i] = source[i].x;
      y[i] = source[i].y;
      cairo_matrix_transform_point(&matrix, &x[i], &y[i]);
    }
    benchmark::DoNotOptimize(x.data());
    benchmark::DoNotOptimize(y.data());
  }
}

// A view at 1.5 pixels per inch scrolled to (-127000, -127000), its client at (400, 300): the
// view mapper's drawing array (every point written), and cairo on the same mapping.
void OursArrayConversion(benchmark::State& state) {
  const std::vector<POINT> source = Points();
  std::vector<POINT> target(kPoints);
  CSheetUnit sheet{25400, 0, 254000, 254000, RECT{0, 0, 254000, 254000}};
  CMapper mapper;
  const RECT client{400, 300, 1200, 900};
  mapper.OInit(&sheet, nullptr, &client);
  mapper.ZoomSet(3, 2, 1);
  const RECT view{-127000, -127000, 127000, 127000};
  mapper.SetView(&view);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mapper.DBtoVWArray(source.data(), kPoints, target.data(), 0, 0, 0, 0));
    benchmark::DoNotOptimize(target.data());
  }
}

void CairoArrayConversion(benchmark::State& state) {
  const std::vector<POINT> source = Points();
  std::vector<POINT> target(kPoints);
  const double s = 1.5 / 25400;
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, s, 0, 0, s, 400 + 127000 * s, 300 + 127000 * s);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      double x = source[i].x, y = source[i].y;
      cairo_matrix_transform_point(&matrix, &x, &y);
      target[i] = POINT{static_cast<LONG>(x + 0.5), static_cast<LONG>(y + 0.5)};
    }
    benchmark::DoNotOptimize(target.data());
  }
}

struct Cubic {
  tagFPOINT p[4];
};

const std::vector<Cubic>& Cubics() {
  static const std::vector<Cubic> cubics = [] {
    std::mt19937 random(30122);
    std::uniform_real_distribution<float> coordinate(0, 400);
    std::vector<Cubic> made(kCubics);
    for (Cubic& c : made) {
      for (tagFPOINT& q : c.p) q = tagFPOINT{coordinate(random), coordinate(random)};
    }
    return made;
  }();
  return cubics;
}

double Distance(double x, double y, const tagFPOINT& a, const tagFPOINT& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0, 1.0) : 0;
  return std::hypot(x - a.x - t * dx, y - a.y - t * dy);
}

// The largest distance of a curve from the engine's run, over the first thousand curves.
double EngineTolerance() {
  double largest = 0;
  tagFPOINT run[33];
  for (int i = 0; i < 1000; ++i) {
    const tagFPOINT* p = Cubics()[i].p;
    const int count = RenderBezier(p, run);
    for (int s = 0; s <= 400; ++s) {
      const double t = s / 400.0, u = 1 - t;
      const double x = u * u * u * p[0].x + 3 * t * u * u * p[1].x + 3 * t * t * u * p[2].x + t * t * t * p[3].x;
      const double y = u * u * u * p[0].y + 3 * t * u * u * p[1].y + 3 * t * t * u * p[2].y + t * t * t * p[3].y;
      double nearest = 1e300;
      for (int k = 0; k + 1 < count; ++k) nearest = std::min(nearest, Distance(x, y, run[k], run[k + 1]));
      largest = std::max(largest, nearest);
    }
  }
  return largest;
}

void OursFlattenCubics(benchmark::State& state) {
  const std::vector<Cubic>& cubics = Cubics();
  std::vector<tagFPOINT> run(33);
  for (auto _ : state) {
    int64_t points = 0;
    for (const Cubic& c : cubics) points += RenderBezier(c.p, run.data());
    benchmark::DoNotOptimize(points);
  }
}

void CairoFlattenCubics(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_set_tolerance(cr, EngineTolerance());
  for (const Cubic& c : Cubics()) {
    cairo_move_to(cr, c.p[0].x, c.p[0].y);
    cairo_curve_to(cr, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y, c.p[3].x, c.p[3].y);
  }
  for (auto _ : state) {
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    benchmark::DoNotOptimize(flat->num_data);
    cairo_path_destroy(flat);
  }
  state.counters["tolerance"] = EngineTolerance();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

BENCHMARK(OursListOperations)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StdListOperations)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursTransformPoints)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoTransformPoints)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursArrayConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoArrayConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursFlattenCubics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoFlattenCubics)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
