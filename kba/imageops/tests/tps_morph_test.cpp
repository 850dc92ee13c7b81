// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_morph.h"
#include "kba/media_util.h"
#include "kba/metadata/morph_points.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using imageops_test::RandomPicture;

std::unique_ptr<TPS_Morpher> Model(const std::vector<CoordDiffF>& pairs, bool relative = false, bool invert = false) {
  return std::unique_ptr<TPS_Morpher>(KimExportMorpher(new std::vector<CoordDiffF>(pairs), relative, invert));
}

tagFPOINT Mapped(const TPS_Morpher& model, float x, float y) {
  tagFPOINT p{x, y};
  model.Morph(p);
  return p;
}

// No displacement maps every point to itself; three pairs moved alike translate the plane; the
// control points land on their targets, given as displacements, as targets (relative), or with
// the roles swapped (relative and inverted: targets map back to sources); two pairs at one source
// still give a solved system whose other control points land on their targets.
TEST(TpsMorph, MovesControlPointsByTheirDisplacements) {
  const auto still = Model({{10, 10, 0, 0}, {50, 12, 0, 0}, {30, 40, 0, 0}, {70, 70, 0, 0}});
  const auto moved = Model({{10, 10, 3, -2}, {50, 12, 3, -2}, {30, 40, 3, -2}});
  for (const auto [x, y] : {std::pair{0.0f, 0.0f}, {25.5f, 33.0f}, {100, 3}}) {
    const tagFPOINT a = Mapped(*still, x, y), b = Mapped(*moved, x, y);
    EXPECT_EQ(a.x, x);
    EXPECT_EQ(a.y, y);
    EXPECT_NEAR(b.x, x + 3, 1e-3);
    EXPECT_NEAR(b.y, y - 2, 1e-3);
  }
  const std::vector<CoordDiffF> targets = {{10, 10, 14, 9}, {50, 12, 47, 15}, {30, 40, 33, 44}, {70, 60, 69, 58},
                                           {20, 70, 25, 66}};
  const auto forward = Model(targets, true), backward = Model(targets, true, true);
  for (const CoordDiffF& pair : targets) {
    const tagFPOINT to = Mapped(*forward, pair.sourceX, pair.sourceY), back = Mapped(*backward, pair.dx, pair.dy);
    EXPECT_NEAR(to.x, pair.dx, 2e-2);
    EXPECT_NEAR(to.y, pair.dy, 2e-2);
    EXPECT_NEAR(back.x, pair.sourceX, 2e-2);
    EXPECT_NEAR(back.y, pair.sourceY, 2e-2);
  }
  const auto doubled = Model({{20, 20, 1, 1}, {20, 20, 1, 1}, {60, 25, -2, 0}, {40, 60, 0, 3}, {10, 50, 2, -1}});
  const tagFPOINT p = Mapped(*doubled, 60, 25), q = Mapped(*doubled, 40, 60);
  EXPECT_NEAR(p.x, 58, 2e-2);
  EXPECT_NEAR(q.y, 63, 2e-2);
}

// The spline is the thin-plate radial-basis interpolation of the displacements with a linear
// part: scipy's RBFInterpolator gives the same mapping away from the control points.
TEST(TpsMorph, AgreesWithScipy) {
  const auto dir = kelvo::test::MakeTempDir("tps");
  std::mt19937 random(5);
  std::uniform_real_distribution<float> place(0, 200), shift(-8, 8);
  std::vector<CoordDiffF> pairs(12);
  std::string text;
  for (CoordDiffF& pair : pairs) {
    pair = {std::round(place(random)), std::round(place(random)), std::round(shift(random)), std::round(shift(random))};
    std::ostringstream line;
    line << pair.sourceX << " " << pair.sourceY << " " << pair.dx << " " << pair.dy << "\n";
    text += line.str();
  }
  std::vector<tagFPOINT> points;
  std::string queries;
  for (int i = 0; i < 20; ++i) {
    points.push_back({place(random), place(random)});
    std::ostringstream line;
    line.precision(9);
    line << points.back().x << " " << points.back().y << "\n";
    queries += line.str();
  }
  kelvo::test::WriteFileBytes(dir / "pairs.txt", text);
  kelvo::test::WriteFileBytes(dir / "points.txt", queries);
  kelvo::test::WriteFileBytes(dir / "tps.py",
                              "import sys, numpy as np\n"
                              "from scipy.interpolate import RBFInterpolator\n"
                              "p = np.loadtxt(sys.argv[1]); q = np.loadtxt(sys.argv[2])\n"
                              "f = RBFInterpolator(p[:, :2], p[:, 2:], kernel='thin_plate_spline', degree=1)\n"
                              "print(' '.join(repr(v) for v in (q + f(q)).flatten()))\n");
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3", {(dir / "tps.py").string(), (dir / "pairs.txt").string(), (dir / "points.txt").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::istringstream expected(run.out);
  const auto model = Model(pairs);
  model->Morph(points);
  for (const tagFPOINT& p : points) {
    double x = 0, y = 0;
    expected >> x >> y;
    EXPECT_NEAR(p.x, x, 2e-2);
    EXPECT_NEAR(p.y, y, 2e-2);
  }
}

// Equal sources move the later one, equal targets the later displacement, by draws under 0.01;
// negative source coordinates of every pair but the last become such draws; one pair is left.
TEST(TpsMorph, SeparatesCoincidentPoints) {
  std::vector<CoordDiffF> one{{-3, -4, 1, 1}};
  SeparateCoincidentMorphPoints(one);
  EXPECT_EQ(one[0].sourceX, -3);

  std::vector<CoordDiffF> pairs{{5, 5, 1, 1}, {5, 5, 2, 2}, {4, 4, 2, 2}, {-7, 3, 0, 0}, {2, -9, 0, 0}};
  SeparateCoincidentMorphPoints(pairs);
  const auto small = [](float v) { return v >= 0 && v < 0.01f; };
  EXPECT_TRUE(small(pairs[1].sourceX - 5) && small(pairs[1].sourceY - 5));
  EXPECT_FALSE(pairs[1].sourceX == 5 && pairs[1].sourceY == 5);
  EXPECT_EQ(pairs[1].dx, 2);
  // Pair 2's target (6, 6) met pair 0's: its displacement moved.
  EXPECT_TRUE(small(pairs[2].dx - 2) && small(pairs[2].dy - 2));
  EXPECT_EQ(pairs[2].sourceX, 4);
  EXPECT_TRUE(small(pairs[3].sourceX));
  EXPECT_EQ(pairs[3].sourceY, 3);
  EXPECT_EQ(pairs[4].sourceY, -9);
}

// Inside the picture the sample blends the four pixels around; integer positions give their
// pixel, (-5, -5) the first, the last column and row the ones before them; a picture one pixel
// wide or high has no neighbour and gives its own.
TEST(TpsMorph, SamplesBilinearly) {
  const KimImageRef picture(RandomPicture(7, 5, 24, 3)), thin(RandomPicture(1, 4, 24, 4));
  const QIMAGE view = HIMAGE2QIMAGE(picture.Get());
  const auto pixel = [&view](int x, int y, int c) { return view.bits[y * view.stride + 3 * x + c]; };
  const auto sample = [](const QIMAGE& image, float x, float y) {
    tagRGBTRIPLE colour{};
    GetPointFromImage(image, {x, y}, &colour, 0);
    return std::vector<int>{colour.blue, colour.green, colour.red};
  };
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(sample(view, x, y), (std::vector<int>{pixel(x, y, 0), pixel(x, y, 1), pixel(x, y, 2)}));
  }
  EXPECT_EQ(sample(view, -5, -5), sample(view, 0, 0));
  EXPECT_EQ(sample(view, 6, 4), sample(view, 5, 3));
  const std::vector<int> middle = sample(view, 2.25f, 1.5f);
  for (int c = 0; c < 3; ++c) {
    const float top = pixel(2, 1, c) + (pixel(3, 1, c) - pixel(2, 1, c)) * 0.25f;
    const float bottom = pixel(2, 2, c) + (pixel(3, 2, c) - pixel(2, 2, c)) * 0.25f;
    EXPECT_EQ(middle[c], static_cast<int>(top + (bottom - top) * 0.5f + 0.5f)) << c;
  }
  const QIMAGE column = HIMAGE2QIMAGE(thin.Get());
  EXPECT_EQ(sample(column, 0, 2), (std::vector<int>{column.bits[2 * column.stride], column.bits[2 * column.stride + 1],
                                                    column.bits[2 * column.stride + 2]}));
}

struct Heard {
  std::mutex lock;
  std::vector<std::vector<int>> calls;
  int stopAt = -1;
};

int Listen(void* user, int code, int position, int range) {
  Heard& heard = *static_cast<Heard*>(user);
  const std::lock_guard<std::mutex> hold(heard.lock);
  heard.calls.push_back({code, position, range});
  return static_cast<int>(heard.calls.size()) == heard.stopAt ? -1 : 0;
}

// The warp through control points without displacements reproduces the source, the last column
// and row repeating the ones before, on one processor (a row a block) and on all of them (blocks
// of rows over the workers). Progress opens with the block count, hears each block end and
// closes with the count; a stop hands out no further block: after three rows on one processor,
// at the start on all.
TEST(TpsMorph, WarpsThePictureInBlocks) {
  const int width = 40, height = 450;
  const KimImageRef source(RandomPicture(width, height, 24, 9));
  const CoordDiff entries[] = {{5, 5, 0, 0}, {30, 8, 0, 0}, {20, 400, 0, 0}, {5, 5, 0, 0}};
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
  cpu_set_t first;
  CPU_ZERO(&first);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &first);
      break;
    }
  }
  const KimImageRef warped(KIMCreateImage(width, height, 24)), stopped(KIMCreateImage(width, height, 24));
  const QIMAGE from = HIMAGE2QIMAGE(source.Get()), to = HIMAGE2QIMAGE(warped.Get()), part = HIMAGE2QIMAGE(stopped.Get());
  const size_t rowBytes = 3 * width;
  for (const bool alone : {true, false}) {
    SCOPED_TRACE(alone ? "one processor" : "all processors");
    if (alone) ASSERT_EQ(sched_setaffinity(0, sizeof(first), &first), 0);
    const int processors = KdaUtilGetProcessorCount(FALSE);
    const int block = alone ? 1 : std::clamp(height / processors, 1, 100), blocks = height / block;
    Heard heard;
    KimMorfPicture(source.Get(), warped.Get(), entries, 4, Listen, &heard);
    Heard stop;
    stop.stopAt = alone ? 5 : 2;
    std::memset(part.bits, 7, static_cast<size_t>(part.stride) * height);
    KimMorfPicture(source.Get(), stopped.Get(), entries, 4, Listen, &stop);
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
    if (alone) {
      EXPECT_EQ(processors, 1);
    }

    for (int y = 0; y < height; ++y) {
      const int sy = std::min(y, height - 2);
      for (int x = 0; x < width; ++x) {
        const int sx = std::min(x, width - 2);
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(to.bits[y * to.stride + 3 * x + c], from.bits[sy * from.stride + 3 * sx + c]) << x << " " << y;
        }
      }
    }
    ASSERT_GE(heard.calls.size(), 3u);
    EXPECT_EQ(heard.calls.front(), (std::vector<int>{1, 0, blocks}));
    EXPECT_EQ(heard.calls.back(), (std::vector<int>{blocks, 0, 0}));
    EXPECT_EQ(heard.calls.size(), 3u + (height + block - 1) / block);

    const std::vector<BYTE> untouched(rowBytes, 7);
    int written = 0;
    for (int y = 0; y < height; ++y) {
      const bool done = std::memcmp(part.bits + y * part.stride, to.bits + y * to.stride, rowBytes) == 0;
      ASSERT_TRUE(done || std::memcmp(part.bits + y * part.stride, untouched.data(), rowBytes) == 0) << y;
      written += done;
    }
    EXPECT_EQ(written, alone ? 3 : 0);
  }
}

}  // namespace
