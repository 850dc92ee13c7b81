// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's node lists beside std::list and its matrix family beside cairo, in the same
// run: 100,000 reference-counted items appended to a list, walked, every other one deleted
// during a walk, and the list destroyed (the node list, and std::list holding the same items
// by pointer and releasing them); and 1,000,000 points through one affine matrix (the
// engine's array transform with its rounding to integers, and cairo_matrix_transform_point on
// doubles). Run from the optimised build: build-release/bench/page_engine_bench.
#include <cairo.h>

#include <cstdint>
#include <list>
#include <vector>

#include "bench/bench_main.h"
#include "kba/node_database.h"
#include "kba/vector/engine/matrices.h"

namespace {

constexpr int kItems = 100000;
constexpr int kPoints = 1000000;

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
  for (int i = 0; i < kPoints; ++i) points[i] = POINT{(i * 7919) % 254000 - 127000, (i * 104729) % 254000 - 127000};
  return points;
}

void OursTransformPoints(benchmark::State& state) {
  const std::vector<POINT> source = Points();
  std::vector<POINT> target(kPoints);
  tagTRANSFORMMATRIX2D matrix;
  mtMakeRotationMatrix(&matrix, nullptr, 1000, -2000, 33);
  for (auto _ : state) {
    mtTransformPoint(source.data(), target.data(), kPoints, &matrix);
    benchmark::DoNotOptimize(target.data());
  }
}

void CairoTransformPoints(benchmark::State& state) {
  const std::vector<POINT> source = Points();
  std::vector<double> x(kPoints), y(kPoints);
  tagTRANSFORMMATRIX2D m;
  mtMakeRotationMatrix(&m, nullptr, 1000, -2000, 33);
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

BENCHMARK(OursListOperations)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StdListOperations)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursTransformPoints)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoTransformPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
