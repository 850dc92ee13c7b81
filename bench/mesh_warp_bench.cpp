// SPDX-License-Identifier: GPL-3.0-or-later
// The morphing mesh's re-render after a node drag on a 24-megapixel picture (6000 x 4000, 24
// bits, tiles of 128 pixels, a 5 x 5 mesh with its centre node dragged), on 8 and 32 processors
// of the process's affinity mask, beside OpenCV's remap of the same picture through a precomputed
// map on as many threads.
// Run from the optimised build: build-release/bench/mesh_warp_bench.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_main.h"
#include "klu/editor/mesh_warp_renderer.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kTile = 128;

// The destination: the picture's tiles in one buffer, rows from the top.
class PictureTiles : public klu::editor::WarpDestination {
 public:
  PictureTiles() : pixels_(static_cast<size_t>(kWidth) * kHeight * 3) {}
  int Height() const override { return kHeight; }
  int TilesAcross() const override { return (kWidth + kTile - 1) / kTile; }
  int TilesDown() const override { return (kHeight + kTile - 1) / kTile; }
  bool LockTile(int column, int row, klu::editor::WarpTile& tile) override {
    tile.x = column * kTile;
    tile.y = row * kTile;
    tile.width = std::min(kTile, kWidth - tile.x);
    tile.height = std::min(kTile, kHeight - tile.y);
    tile.stride = kWidth * 3;
    tile.pixels = pixels_.data() + static_cast<size_t>(tile.y) * tile.stride + tile.x * 3;
    return true;
  }
  void UnlockTile(const klu::editor::WarpTile&) override {}

 private:
  std::vector<uint8_t> pixels_;
};

std::vector<uint8_t> Picture() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  return pixels;
}

// The 5 x 5 mesh over the picture with its centre node dragged by (40, -30).
std::vector<CoordDiffF> DraggedMesh() {
  std::vector<CoordDiffF> nodes;
  for (int j = 0; j <= 4; ++j) {
    for (int i = 0; i <= 4; ++i) {
      const bool centre = i == 2 && j == 2;
      nodes.push_back({kWidth * i / 4.0f, kHeight * j / 4.0f, centre ? 40.0f : 0, centre ? -30.0f : 0});
    }
  }
  return nodes;
}

// Limits the process to its first `count` processors while it lives.
class Processors {
 public:
  explicit Processors(int count) {
    sched_getaffinity(0, sizeof all_, &all_);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
      if (CPU_ISSET(cpu, &all_)) CPU_SET(cpu, &some), ++taken;
    }
    sched_setaffinity(0, sizeof some, &some);
  }
  ~Processors() { sched_setaffinity(0, sizeof all_, &all_); }
  Processors(const Processors&) = delete;
  Processors& operator=(const Processors&) = delete;

 private:
  cpu_set_t all_;
};

void MeshWarpRerender(benchmark::State& state) {
  const Processors processors(static_cast<int>(state.range(0)));
  std::vector<uint8_t> picture = Picture();
  QIMAGE source{};
  source.width = kWidth;
  source.height = kHeight;
  source.stride = kWidth * 3;
  source.bits = picture.data();
  source.bits_per_pixel = 24;
  const std::unique_ptr<TPS_Morpher> model(KimExportMorpher(new std::vector<CoordDiffF>(DraggedMesh()), false, false));
  PictureTiles destination;
  for (auto _ : state) klu::editor::RenderWarp(source, destination, *model);
}

// The peer: the same picture through a map of every pixel's source position, made beforehand.
void OpenCvRemapPrecomputed(benchmark::State& state) {
  const Processors processors(static_cast<int>(state.range(0)));
  cv::setNumThreads(static_cast<int>(state.range(0)));
  std::vector<uint8_t> picture = Picture();
  const cv::Mat source(kHeight, kWidth, CV_8UC3, picture.data());
  const std::unique_ptr<TPS_Morpher> model(KimExportMorpher(new std::vector<CoordDiffF>(DraggedMesh()), false, false));
  cv::Mat map(kHeight, kWidth, CV_32FC2);
  std::vector<tagFPOINT> row(kWidth);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) row[x] = {static_cast<float>(x), static_cast<float>(y)};
    model->Morph(row);
    std::copy(row.begin(), row.end(), map.ptr<tagFPOINT>(y));
  }
  cv::Mat warped;
  for (auto _ : state) cv::remap(source, warped, map, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  cv::setNumThreads(-1);
}

}  // namespace

BENCHMARK(MeshWarpRerender)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCvRemapPrecomputed)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
