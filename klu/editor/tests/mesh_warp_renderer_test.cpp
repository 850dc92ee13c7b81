// SPDX-License-Identifier: GPL-3.0-or-later
// The mesh warp renderer on snapshots of every pixel format and destinations of separate tiles:
// a mesh at rest gives the picture back exactly; the displacement agrees with scipy's
// thin-plate spline sampled by map_coordinates within the block interpolation; positions near
// and beyond the edges take the nearest pixel; 16-bit samples keep their precision; tiles are
// locked on the caller in batches of at most 30 per worker, a failed lock leaves its tile alone,
// and the worker count follows the process's affinity mask.
#include "klu/editor/mesh_warp_renderer.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using klu::editor::RenderWarp;
using klu::editor::WarpDestination;
using klu::editor::WarpSlotCount;
using klu::editor::WarpTile;

int BytesPerPixel(int bitsPerPixel) { return bitsPerPixel / 8; }

// A snapshot as the bitmap core stores it: bottom row first, rows padded to whole words.
struct Snapshot {
  int width, height, bitsPerPixel, stride;
  std::vector<uint8_t> storage;

  Snapshot(int w, int h, int bpp)
      : width(w), height(h), bitsPerPixel(bpp), stride((w * BytesPerPixel(bpp) + 3) / 4 * 4 + 4),
        storage(static_cast<size_t>(stride) * h, 0) {}
  // The bytes of image row y (row 0 at the top).
  uint8_t* Row(int y) { return storage.data() + static_cast<size_t>(height - 1 - y) * stride; }
  void SetSample(int x, int y, int channel, int value) {
    const int bytes = bitsPerPixel == 48 || bitsPerPixel == 16 ? 2 : 1, channels = bitsPerPixel / 8 / bytes;
    uint8_t* at = Row(y) + (x * channels + channel) * bytes;
    if (bytes == 2) {
      const uint16_t sample = static_cast<uint16_t>(value);
      std::memcpy(at, &sample, 2);
    } else {
      *at = static_cast<uint8_t>(value);
    }
  }
  QIMAGE View() {
    QIMAGE view{};
    view.width = width;
    view.height = height;
    view.stride = stride;
    view.bits = storage.data();
    view.bits_per_pixel = bitsPerPixel;
    return view;
  }
};

// A destination of separate tile buffers (each with padding beyond its rows) that records how
// the renderer locks them.
class MemoryTiles : public WarpDestination {
 public:
  MemoryTiles(int width, int height, int bitsPerPixel, int tileSize, std::set<int> failing = {})
      : width_(width), height_(height), pixelBytes_(BytesPerPixel(bitsPerPixel)), tileSize_(tileSize),
        failing_(std::move(failing)), caller_(std::this_thread::get_id()) {
    for (int k = 0; k < TilesAcross() * TilesDown(); ++k) tiles_.emplace_back(Stride() * tileSize_, kUntouched);
    locks_.assign(tiles_.size(), 0);
  }

  static constexpr uint8_t kUntouched = 0xAB;

  int Height() const override { return height_; }
  int TilesAcross() const override { return (width_ + tileSize_ - 1) / tileSize_; }
  int TilesDown() const override { return (height_ + tileSize_ - 1) / tileSize_; }
  bool LockTile(int column, int row, WarpTile& tile) override {
    const int k = row * TilesAcross() + column;
    offCaller_ |= std::this_thread::get_id() != caller_;
    if (failing_.count(k)) return false;
    ++locks_[k];
    mostLocked_ = std::max(mostLocked_, ++locked_);
    tile.x = column * tileSize_;
    tile.y = row * tileSize_;
    tile.width = std::min(tileSize_, width_ - tile.x);
    tile.height = std::min(tileSize_, height_ - tile.y);
    tile.stride = Stride();
    tile.pixels = tiles_[k].data();
    return true;
  }
  void UnlockTile(const WarpTile& tile) override {
    offCaller_ |= std::this_thread::get_id() != caller_;
    --locked_;
    EXPECT_EQ(tile.pixels, tiles_[tile.row * TilesAcross() + tile.column].data());
  }

  // The picture as the tiles hold it, rows from the top.
  std::vector<uint8_t> Pixels() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * pixelBytes_);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const auto& tile = tiles_[(y / tileSize_) * TilesAcross() + x / tileSize_];
        std::memcpy(&pixels[(static_cast<size_t>(y) * width_ + x) * pixelBytes_],
                    &tile[(y % tileSize_) * Stride() + (x % tileSize_) * pixelBytes_], pixelBytes_);
      }
    }
    return pixels;
  }
  const std::vector<uint8_t>& Tile(int k) const { return tiles_[k]; }
  const std::vector<int>& Locks() const { return locks_; }
  int Locked() const { return locked_; }
  int MostLocked() const { return mostLocked_; }
  bool LockedOffCaller() const { return offCaller_; }

 private:
  int Stride() const { return tileSize_ * pixelBytes_ + 5; }

  const int width_, height_, pixelBytes_, tileSize_;
  const std::set<int> failing_;
  const std::thread::id caller_;
  std::vector<std::vector<uint8_t>> tiles_;
  std::vector<int> locks_;
  int locked_ = 0, mostLocked_ = 0;
  bool offCaller_ = false;
};

// The snapshot's pixels, rows from the top.
std::vector<uint8_t> TopDown(Snapshot& snapshot) {
  const int rowBytes = snapshot.width * BytesPerPixel(snapshot.bitsPerPixel);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < snapshot.height; ++y) pixels.insert(pixels.end(), snapshot.Row(y), snapshot.Row(y) + rowBytes);
  return pixels;
}

// A model through `nodes` (position, displacement); the morpher takes the list over.
std::unique_ptr<TPS_Morpher> Model(const std::vector<CoordDiffF>& nodes) {
  return std::unique_ptr<TPS_Morpher>(KimExportMorpher(new std::vector<CoordDiffF>(nodes), false, false));
}

// Nodes spread over a w x h picture, all moved by (dx, dy): a plain shift of the picture.
std::vector<CoordDiffF> Shift(int w, int h, float dx, float dy) {
  return {{0, 0, dx, dy}, {float(w), 0, dx, dy}, {0, float(h), dx, dy}, {float(w), float(h), dx, dy},
          {w / 2.0f, h / 3.0f, dx, dy}};
}

TEST(MeshWarpRendererTest, MeshAtRestGivesThePictureBack) {
  for (const int bpp : {8, 16, 24, 48}) {
    SCOPED_TRACE(bpp);
    Snapshot source(157, 93, bpp);
    std::mt19937 random(bpp);
    for (uint8_t& byte : source.storage) byte = static_cast<uint8_t>(random());
    MemoryTiles destination(157, 93, bpp, 32);
    const auto model = Model({{10, 10, 0, 0}, {140, 20, 0, 0}, {70, 80, 0, 0}, {30, 60, 0, 0}});
    RenderWarp(source.View(), destination, *model);
    EXPECT_TRUE(destination.Pixels() == TopDown(source));
  }
}

// A 6 x 4 grey ramp, 8 per column and 40 per row, shifted: inside it interpolates; a position
// beyond W - 2 or H - 2 takes the nearest pixel on both axes, and outside the edges repeat.
TEST(MeshWarpRendererTest, ShiftsInterpolateInsideAndTakeTheNearestPixelAtTheEdges) {
  struct Case {
    const char* name;
    float dx, dy;
    std::vector<int> columns;  // the top row
    std::vector<int> rows;     // the first column
  };
  const Case cases[] = {
      {"quarter right: x beyond W - 2 is nearest", 0.25f, 0, {2, 10, 18, 26, 32, 40}, {2, 42, 82, 120}},
      {"left of the image repeats column 0", -1.75f, 0, {0, 0, 2, 10, 18, 26}, {0, 40, 80, 120}},
      {"quarter down: y beyond H - 2 is nearest", 0, 0.25f, {10, 18, 26, 34, 42, 40}, {10, 50, 80, 120}},
      {"far outside repeats the corner", 300, -300, {40, 40, 40, 40, 40, 40}, {40, 40, 40, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snapshot source(6, 4, 8);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) source.SetSample(x, y, 0, 8 * x + 40 * y);
    }
    MemoryTiles destination(6, 4, 8, 16);
    RenderWarp(source.View(), destination, *Model(Shift(6, 4, c.dx, c.dy)));
    const std::vector<uint8_t> got = destination.Pixels();
    EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 6), c.columns);
    std::vector<int> rows;
    for (int y = 0; y < 4; ++y) rows.push_back(got[y * 6]);
    EXPECT_EQ(rows, c.rows);
  }
}

TEST(MeshWarpRendererTest, SixteenBitSamplesKeepTheirPrecision) {
  for (const int bpp : {16, 48}) {
    SCOPED_TRACE(bpp);
    Snapshot source(5, 3, bpp);
    for (int x = 0; x < 5; ++x) {
      for (int y = 0; y < 3; ++y) {
        for (int c = 0; c < bpp / 16; ++c) source.SetSample(x, y, c, 1000 * x + 7 * c);
      }
    }
    MemoryTiles destination(5, 3, bpp, 8);
    RenderWarp(source.View(), destination, *Model(Shift(5, 3, 0.25f, 0)));
    const std::vector<uint8_t> got = destination.Pixels();
    for (int c = 0; c < bpp / 16; ++c) {
      uint16_t sample;
      std::memcpy(&sample, &got[2 * (bpp / 16 + c)], 2);  // pixel (1, 0)
      EXPECT_EQ(sample, 1250 + 7 * c);
    }
  }
}

// The rendered positions of a mesh with moved nodes, read from a 16-bit ramp (first channel
// 32 x column, second 32 x row), against scipy's thin-plate spline through the same nodes
// sampling the same ramp with map_coordinates: the largest difference in pixels.
double LargestDifferenceFromScipy(const std::vector<CoordDiffF>& nodes, int w, int h) {
  constexpr int kScale = 32;
  Snapshot source(w, h, 48);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      source.SetSample(x, y, 0, kScale * x);
      source.SetSample(x, y, 1, kScale * y);
    }
  }
  MemoryTiles destination(w, h, 48, 64);
  RenderWarp(source.View(), destination, *Model(nodes));
  const fs::path dir = kelvo::test::MakeTempDir("mesh");
  const std::vector<uint8_t> pixels = destination.Pixels();
  kelvo::test::WriteFileBytes(dir / "warped.raw", std::string(pixels.begin(), pixels.end()));
  std::ostringstream list;
  for (const CoordDiffF& n : nodes) list << n.sourceX << ' ' << n.sourceY << ' ' << n.dx << ' ' << n.dy << '\n';
  kelvo::test::WriteFileBytes(dir / "nodes.txt", list.str());
  const std::string script =
      "import numpy as np, sys\n"
      "from scipy.interpolate import RBFInterpolator\n"
      "from scipy.ndimage import map_coordinates\n"
      "w, h, k = map(int, sys.argv[1:4])\n"
      "nodes = np.loadtxt('nodes.txt', ndmin=2)\n"
      "got = np.fromfile('warped.raw', '<u2').reshape(h, w, 3).astype(float) / k\n"
      "yy, xx = np.mgrid[0:h, 0:w].astype(float)\n"
      "p = np.stack([xx.ravel(), yy.ravel()], 1)\n"
      "src = p + RBFInterpolator(nodes[:, :2], nodes[:, 2:], kernel='thin_plate_spline')(p)\n"
      "at = [src[:, 1], src[:, 0]]\n"
      "ex = map_coordinates(xx, at, order=1, mode='nearest').reshape(h, w)\n"
      "ey = map_coordinates(yy, at, order=1, mode='nearest').reshape(h, w)\n"
      "print(max(np.abs(got[..., 0] - ex).max(), np.abs(got[..., 1] - ey).max()))\n";
  kelvo::test::WriteFileBytes(dir / "tps.py", script);
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3", {"tps.py", std::to_string(w), std::to_string(h), std::to_string(kScale)}, {}, dir);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.exit_code == 0 ? std::stod(run.out) : 1e9;
}

TEST(MeshWarpRendererTest, DisplacementFollowsTheThinPlateSpline) {
  struct Case {
    const char* name;
    std::vector<CoordDiffF> nodes;
  };
  const Case cases[] = {
      {"one node pulled, corners held",
       {{0, 0, 0, 0}, {199, 0, 0, 0}, {0, 149, 0, 0}, {199, 149, 0, 0}, {100, 75, 9, -7}}},
      {"a grid with edge nodes moved past the border",
       {{0, 0, -12, -5}, {100, 0, 0, 6}, {199, 0, 4, 0}, {0, 75, 0, 0}, {100, 75, -3, 3}, {199, 75, 10, 2},
        {0, 149, 0, 8}, {100, 149, 5, 0}, {199, 149, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LE(LargestDifferenceFromScipy(c.nodes, 200, 150), 1.0);
  }
}

TEST(MeshWarpRendererTest, SlotsAreOnePerBatchAtMostOnePerProcessor) {
  struct Case {
    int tiles, processors, slots;
  };
  const Case cases[] = {{0, 8, 0}, {1, 8, 1}, {29, 32, 1}, {30, 32, 1}, {31, 32, 2},
                        {600, 8, 8}, {600, 32, 20}, {100, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(WarpSlotCount(c.tiles, c.processors), c.slots) << c.tiles << " tiles, " << c.processors << " processors";
  }
}

// 10 x 8 tiles of 8 pixels with two that cannot be locked, rendered on one processor and on
// three: every other tile locked once on the caller and written, the two left as they were,
// nothing locked at the end; one batch of 30 at a time on one processor, all 78 at once on three.
TEST(MeshWarpRendererTest, TilesAreLockedInBatchesOnTheCallerAndFailedOnesLeftAlone) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  struct Case {
    const char* name;
    int processors;
    int mostLocked;
  };
  ASSERT_GE(CPU_COUNT(&all), 3);
  const Case cases[] = {{"one processor", 1, 30}, {"three processors", 3, 78}};
  const std::set<int> failing = {5, 47};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < c.processors; ++cpu) {
      if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &some), ++taken;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    Snapshot source(80, 64, 24);
    std::fill(source.storage.begin(), source.storage.end(), 0x11);
    MemoryTiles destination(80, 64, 24, 8, failing);
    RenderWarp(source.View(), destination, *Model(Shift(80, 64, 3, 2)));
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_FALSE(destination.LockedOffCaller());
    EXPECT_EQ(destination.Locked(), 0);
    EXPECT_EQ(destination.MostLocked(), c.mostLocked);
    for (int k = 0; k < 80; ++k) {
      const bool fails = failing.count(k) > 0;
      EXPECT_EQ(destination.Locks()[k], fails ? 0 : 1) << k;
      EXPECT_EQ(destination.Tile(k)[0], fails ? MemoryTiles::kUntouched : 0x11) << k;
    }
  }
}

}  // namespace
