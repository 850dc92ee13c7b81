// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_blur.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::StoredSample;

// (column, stored row) offsets of the forward points of a line; the backward points mirror them.
using Points = std::vector<std::pair<int, int>>;

int Motion(HIMAGE source, HIMAGE mask, HIMAGE destination, double length, double angle,
           KimProgressCallback progress = nullptr, void* user = nullptr) {
  return KimAIPxBlur(source, mask, destination, 2, length, angle, 0, 0.5, 0.5, progress, user);
}

// The blur written out by its definition: the mean over the pixel and the line's points inside
// the picture, truncated; under a mask weighted by value / 255 and rounded to nearest even, with
// pixels under 0 copied.
int Expected(HIMAGE source, HIMAGE mask, const Points& forward, int x, int y, int c) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  std::vector<std::pair<int, int>> used{{x, y}};
  for (const auto& [dx, dy] : forward) {
    for (const int way : {1, -1}) {
      const int px = x + way * dx, py = y + way * dy;
      if (px >= 0 && px < width && py >= 0 && py < height) used.emplace_back(px, py);
    }
  }
  return imageops_test::MeanOfPoints(source, mask, used, c);
}

void ExpectLine(HIMAGE source, HIMAGE mask, HIMAGE blurred, const Points& forward) {
  const int channels = KIMbpp(source) % 3 == 0 ? 3 : 1;
  for (int y = 0; y < KIMHeight(source); ++y) {
    for (int x = 0; x < KIMWidth(source); ++x) {
      for (int c = 0; c < channels; ++c) {
        ASSERT_EQ(StoredSample(blurred, x, y, c), Expected(source, mask, forward, x, y, c))
            << KIMbpp(source) << " bits, mask " << (mask != 0) << ", pixel " << x << ", " << y << ", channel " << c;
      }
    }
  }
}

// Each length and angle walks its digital line: 0 degrees along the stored rows' order, 90
// along a row, the diagonals as staircases, 30 degrees with its shallow step, 10 degrees still
// upright; a length 0 line reaches one pixel each way, negative lengths none, and a line longer
// than the picture stops at its edges. Every depth, with and without a mask (holes of 0 included).
TEST(MotionBlur, AveragesThePixelsOnItsLine) {
  Points long_row;
  for (int k = 1; k <= 41; ++k) long_row.emplace_back(k, 0);
  const struct {
    double length, angle;
    Points forward;
  } cases[] = {
      {0, 0, {{0, 1}}},
      {2.9, 0, {{0, 1}, {0, 2}, {0, 3}}},
      {2, 180, {{0, 1}, {0, 2}, {0, 3}}},
      {2, 90, {{1, 0}, {2, 0}, {3, 0}}},
      {2, 45, {{1, 0}, {1, 1}, {2, 1}}},
      {2, -45, {{-1, 0}, {-1, 1}, {-2, 1}}},
      {2, 135, {{1, 0}, {1, -1}, {2, -1}}},
      {4, 30, {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}},
      {3, 10, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}},
      {-1, 0, {}},
      {-7, 30, {}},
      {40, 90, long_row},
  };
  const KimImageRef mask(RandomPicture(13, 9, 8, 40));
  for (int y = 0; y < 9; ++y) KIMGetBits(mask.Get())[y * KIMGetScanBytes(mask.Get()) + 6] = 0;
  for (const int bits : {8, 16, 24, 48}) {
    const KimImageRef picture(RandomPicture(13, 9, bits, 41 + bits)), blurred(KIMCreateImage(13, 9, bits));
    for (const auto& test : cases) {
      for (const HIMAGE weights : {HIMAGE{0}, mask.Get()}) {
        SCOPED_TRACE(testing::Message() << "length " << test.length << ", angle " << test.angle);
        ASSERT_EQ(Motion(picture.Get(), weights, blurred.Get(), test.length, test.angle), 1);
        ExpectLine(picture.Get(), weights, blurred.Get(), test.forward);
      }
    }
  }
}

// Inside the picture the line is libvips' convolution with the line's matrix: equal under an
// all-255 mask (rounded to nearest; the odd counts leave no ties), within one level plain
// (truncated). The matrix's rows run top first, so stored row steps turn over.
TEST(MotionBlur, AgreesWithVipsConvolution) {
  const auto dir = kelvo::test::MakeTempDir("motion");
  const KimImageRef picture(RandomPicture(40, 30, 24, 45)), full(KIMCreateImage(40, 30, 8));
  std::memset(KIMGetBits(full.Get()), 255, KIMSizeImage(full.Get()));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  const struct {
    double length, angle;
    Points forward;
  } cases[] = {
      {4, 30, {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}},
      {2, 45, {{1, 0}, {1, 1}, {2, 1}}},
      {5, 110, {{1, 0}, {2, 0}, {3, 0}, {3, -1}, {4, -1}, {5, -1}, {6, -1}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << "length " << test.length << ", angle " << test.angle);
    int reach = 0;
    for (const auto& [dx, dy] : test.forward) reach = std::max({reach, std::abs(dx), std::abs(dy)});
    const int side = 2 * reach + 1;
    std::vector<int> matrix(static_cast<size_t>(side) * side, 0);
    matrix[static_cast<size_t>(reach) * side + reach] = 1;
    for (const auto& [dx, dy] : test.forward) {
      matrix[static_cast<size_t>(reach - dy) * side + reach + dx] = 1;
      matrix[static_cast<size_t>(reach + dy) * side + reach - dx] = 1;
    }
    std::string text = std::to_string(side) + " " + std::to_string(side) + " " +
                       std::to_string(1 + 2 * test.forward.size()) + " 0\n";
    for (int j = 0; j < side; ++j) {
      for (int i = 0; i < side; ++i) text += std::to_string(matrix[static_cast<size_t>(j) * side + i]) + " ";
      text += "\n";
    }
    kelvo::test::WriteFileBytes(dir / "line.mat", text);
    const KimImageRef reference(imageops_test::VipsRounded(dir, "conv", dir / "in.ppm",
                                                           {(dir / "line.mat").string(), "--precision", "float"}));
    ASSERT_TRUE(reference.Get());
    for (const HIMAGE weights : {HIMAGE{0}, full.Get()}) {
      const KimImageRef blurred(KIMCreateImage(40, 30, 24));
      ASSERT_EQ(Motion(picture.Get(), weights, blurred.Get(), test.length, test.angle), 1);
      EXPECT_LE(imageops_test::Compare(blurred.Get(), reference.Get(), reach).largest, weights ? 0 : 1);
    }
  }
}

// Blurring in place gives what blurring into another image gives; near the edge fewer points count.
TEST(MotionBlur, InPlaceAndAtTheEdge) {
  const KimImageRef picture(RandomPicture(13, 9, 24, 50)), blurred(KIMCreateImage(13, 9, 24));
  ASSERT_EQ(Motion(picture.Get(), 0, blurred.Get(), 3, 60), 1);
  ASSERT_EQ(Motion(picture.Get(), 0, picture.Get(), 3, 60), 1);
  EXPECT_EQ(imageops_test::PixelBytes(picture.Get()), imageops_test::PixelBytes(blurred.Get()));

  const KimImageRef column(KIMCreateImage(1, 5, 8)), out(KIMCreateImage(1, 5, 8));
  KimInitAlphaPalette(column.Get());
  for (int y = 0; y < 5; ++y) KIMGetBits(column.Get())[y * KIMGetScanBytes(column.Get())] = static_cast<BYTE>(40 * y);
  ASSERT_EQ(Motion(column.Get(), 0, out.Get(), 2, 0), 1);
  EXPECT_EQ(StoredSample(out.Get(), 0, 0, 0), 60);   // (0 + 40 + 80 + 120) / 4
  EXPECT_EQ(StoredSample(out.Get(), 0, 2, 0), 80);   // all five
  EXPECT_EQ(StoredSample(out.Get(), 0, 4, 0), 100);  // (40 + 80 + 120 + 160) / 4
}

// Images that do not fit, masks of another size or depth, and lengths or angles that are not
// numbers answer 0 and write nothing.
TEST(MotionBlur, RefusesWhatDoesNotFit) {
  const KimImageRef picture(RandomPicture(10, 8, 24, 60)), grey(RandomPicture(10, 8, 8, 61));
  const KimImageRef wide(KIMCreateImage(11, 8, 24));
  const KimImageRef deep(KIMCreateImage(10, 8, 32)), deep_out(KIMCreateImage(10, 8, 32));
  const KimImageRef small_mask(RandomPicture(10, 7, 8, 62)), colour_mask(RandomPicture(10, 8, 24, 63));
  const KimImageRef out(KIMCreateImage(10, 8, 24));
  const struct {
    HIMAGE source, mask, destination;
    double length, angle;
  } cases[] = {
      {0, 0, out.Get(), 3, 0},
      {picture.Get(), 0, 0, 3, 0},
      {grey.Get(), 0, out.Get(), 3, 0},
      {picture.Get(), 0, wide.Get(), 3, 0},
      {deep.Get(), 0, deep_out.Get(), 3, 0},
      {picture.Get(), small_mask.Get(), out.Get(), 3, 0},
      {picture.Get(), colour_mask.Get(), out.Get(), 3, 0},
      {picture.Get(), 0, out.Get(), NAN, 0},
      {picture.Get(), 0, out.Get(), 3e9, 0},
      {picture.Get(), 0, out.Get(), 3, INFINITY},
  };
  std::memset(KIMGetBits(out.Get()), 7, KIMSizeImage(out.Get()));
  std::memset(KIMGetBits(deep_out.Get()), 7, KIMSizeImage(deep_out.Get()));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& test = cases[i];
    EXPECT_EQ(Motion(test.source, test.mask, test.destination, test.length, test.angle), 0) << i;
  }
  for (const HIMAGE image : {out.Get(), deep_out.Get()}) {
    for (DWORD k = 0; k < KIMSizeImage(image); ++k) ASSERT_EQ(KIMGetBits(image)[k], 7) << k;
  }
}

struct Heard {
  std::mutex lock;
  std::set<std::pair<int, int>> calls;
  int answer = 0;
};

// A line of 2 at 90 degrees, a spin of 10 degrees or a zoom of 10 about the middle.
int Blur(int kind, HIMAGE source, HIMAGE destination, KimProgressCallback progress, void* user) {
  return KimAIPxBlur(source, 0, destination, kind, kind == 2 ? 2 : 10, 90, 0, 0.5, 0.5, progress, user);
}

int Listen(int done, int total, void* user) {
  Heard& heard = *static_cast<Heard*>(user);
  const std::lock_guard<std::mutex> hold(heard.lock);
  heard.calls.emplace(done, total);
  return heard.answer;
}

// Progress hears every 64th row begun out of the height; a negative answer stops further rows,
// which keep their content, and the call answers 0. On one thread a stop at the first row leaves
// every row as it was.
void ReportsRowsAndStops(int kind) {
  const int height = 1000;
  const KimImageRef picture(RandomPicture(16, height, 8, 70)), full(KIMCreateImage(16, height, 8));
  const KimImageRef stopped(KIMCreateImage(16, height, 8));
  Heard heard;
  ASSERT_EQ(Blur(kind, picture.Get(), full.Get(), Listen, &heard), 1);
  std::set<std::pair<int, int>> every_64th;
  for (int done = 0; done < height; done += 64) every_64th.emplace(done, height);
  EXPECT_EQ(heard.calls, every_64th);

  const std::vector<BYTE> untouched(16, 7);
  for (const int threads : {omp_get_max_threads(), 1}) {
    SCOPED_TRACE(threads);
    Heard stop;
    stop.answer = -1;
    std::memset(KIMGetBits(stopped.Get()), 7, KIMSizeImage(stopped.Get()));
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    EXPECT_EQ(Blur(kind, picture.Get(), stopped.Get(), Listen, &stop), 0);
    omp_set_num_threads(before);
    int written = 0;
    for (int y = 0; y < height; ++y) {
      const BYTE* row = KIMGetBits(stopped.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(stopped.Get());
      const BYTE* blurred = KIMGetBits(full.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(full.Get());
      const bool done = std::memcmp(row, blurred, 16) == 0;
      ASSERT_TRUE(done || std::memcmp(row, untouched.data(), 16) == 0) << y;
      written += done;
    }
    EXPECT_LT(written, height);
    if (threads == 1) {
      EXPECT_EQ(written, 0);
    }
  }
}

// The spin and zoom blurs share the motion blur's rows.
TEST(MotionBlur, ReportsRowsAndStops) {
  for (const int kind : {2, 3, 4}) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    ReportsRowsAndStops(kind);
  }
}

}  // namespace
