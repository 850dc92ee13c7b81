// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/box_blur.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::Row;

// A 3 x 3 8-bit picture whose rows all read `levels`.
HIMAGE Rows3(const BYTE (&levels)[3]) {
  const HIMAGE image = KIMCreateImage(3, 3, 8);
  for (int y = 0; y < 3; ++y) std::memcpy(Row(image, y), levels, 3);
  return image;
}

struct LineCase {
  BYTE levels[3];
  double radius;
  BYTE mask[3];  // all 0: no mask
  BYTE expected[3];
};

// Truncated means, edges repeated beyond a radius larger than the picture, weighted and rounded
// means under a mask (pixels under 0 stay), a radius of 0.
TEST(AIPxBoxBlur, LineExamples) {
  const LineCase cases[] = {
      {{0, 0, 255}, 10, {}, {109, 121, 133}},
      {{0, 0, 255}, 1, {}, {0, 85, 170}},
      {{0, 0, 255}, 0, {}, {0, 0, 255}},
      {{0, 255, 255}, 1, {255, 255, 0}, {85, 128, 255}},
      {{0, 0, 255}, 1, {255, 255, 255}, {0, 85, 170}},
      {{10, 20, 40}, 1, {0, 0, 0}, {13, 23, 33}},
  };
  for (const LineCase& c : cases) {
    const KimImageRef picture(Rows3(c.levels)), blurred(KIMCreateImage(3, 3, 8));
    const bool masked = c.mask[0] || c.mask[1] || c.mask[2];
    const KimImageRef mask(masked ? Rows3(c.mask) : 0);
    ASSERT_EQ(AIPxBoxBlur(picture.Get(), mask.Get(), blurred.Get(), c.radius, 0, nullptr, nullptr), 1);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Row(blurred.Get(), y)[x], c.expected[x]) << c.radius << " " << x;
    }
  }
}

// Whole and fractional radii agree with libvips' separable convolution in float, rounded, inside:
// within one level where each pass rounds (fractional radii, an all-255 mask), within two where
// each pass truncates (whole radii without a mask).
TEST(AIPxBoxBlur, AgreesWithVipsConvsep) {
  const auto dir = kelvo::test::MakeTempDir("box");
  const KimImageRef picture(RandomPicture(50, 40, 24, 11)), full(KIMCreateImage(50, 40, 8));
  std::memset(KIMGetBits(full.Get()), 255, KIMSizeImage(full.Get()));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  for (const double radius : {1.0, 4.0, 2.5, 0.25}) {
    const int reach = static_cast<int>(std::ceil(radius));
    std::string mask = std::to_string(2 * reach + 1) + " 1 " + std::to_string(2 * radius + 1) + " 0\n";
    const double end = radius == std::floor(radius) ? 1 : radius - std::floor(radius);
    for (int i = -reach; i <= reach; ++i) mask += (std::abs(i) == reach ? std::to_string(end) : "1") + " ";
    kelvo::test::WriteFileBytes(dir / "mask.mat", mask + "\n");
    const KimImageRef reference(imageops_test::VipsRounded(dir, "convsep", dir / "in.ppm",
                                                           {(dir / "mask.mat").string(), "--precision", "float"}));
    ASSERT_TRUE(reference.Get());
    for (const HIMAGE weights : {HIMAGE{0}, full.Get()}) {
      const KimImageRef blurred(KIMCreateImage(50, 40, 24));
      ASSERT_EQ(AIPxBoxBlur(picture.Get(), weights, blurred.Get(), radius, 0, nullptr, nullptr), 1);
      const bool truncates = !weights && radius == std::floor(radius);
      EXPECT_LE(imageops_test::Compare(blurred.Get(), reference.Get(), reach).largest, truncates ? 2 : 1) << radius;
    }
  }
}

// Channel bits 3 blur red and green and leave blue as the destination held it; on a grey picture
// they change nothing. A fractional radius ignores mask and bits.
TEST(AIPxBoxBlur, ChannelsAndFractionalRadius) {
  const KimImageRef picture(RandomPicture(12, 9, 24, 12)), blurred(KIMCreateImage(12, 9, 24)),
      all(KIMCreateImage(12, 9, 24));
  std::memset(KIMGetBits(blurred.Get()), 7, KIMSizeImage(blurred.Get()));
  ASSERT_EQ(AIPxBoxBlur(picture.Get(), 0, blurred.Get(), 2, 3, nullptr, nullptr), 1);
  ASSERT_EQ(AIPxBoxBlur(picture.Get(), 0, all.Get(), 2, 0, nullptr, nullptr), 1);
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(Row(blurred.Get(), 4)[3 * x], 7);
    EXPECT_EQ(Row(blurred.Get(), 4)[3 * x + 1], Row(all.Get(), 4)[3 * x + 1]);
    EXPECT_EQ(Row(blurred.Get(), 4)[3 * x + 2], Row(all.Get(), 4)[3 * x + 2]);
  }
  const KimImageRef grey(RandomPicture(5, 5, 8, 13)), unchanged(KIMCreateImage(5, 5, 8));
  std::memset(KIMGetBits(unchanged.Get()), 7, KIMSizeImage(unchanged.Get()));
  EXPECT_EQ(AIPxBoxBlur(grey.Get(), 0, unchanged.Get(), 1, 3, nullptr, nullptr), 1);
  EXPECT_EQ(Row(unchanged.Get(), 2)[2], 7);

  const KimImageRef mask(RandomPicture(12, 9, 8, 14)), plain(KIMCreateImage(12, 9, 24)), masked(KIMCreateImage(12, 9, 24));
  ASSERT_EQ(AIPxBoxBlur(picture.Get(), 0, plain.Get(), 1.5, 0, nullptr, nullptr), 1);
  ASSERT_EQ(AIPxBoxBlur(picture.Get(), mask.Get(), masked.Get(), 1.5, 4, nullptr, nullptr), 1);
  EXPECT_EQ(imageops_test::Compare(plain.Get(), masked.Get(), 0).largest, 0);
}

// 16-bit sums stay exact far beyond the radius where 32 bits would overflow.
TEST(AIPxBoxBlur, SixteenBitRadiiAbove16383) {
  const KimImageRef deep(KIMCreateImage(5, 4, 48)), blurred(KIMCreateImage(5, 4, 48));
  auto* words = reinterpret_cast<uint16_t*>(KIMGetBits(deep.Get()));
  std::fill(words, words + KIMSizeImage(deep.Get()) / 2, uint16_t{65535});
  for (const double radius : {20000.0, 1e8}) {
    ASSERT_EQ(AIPxBoxBlur(deep.Get(), 0, blurred.Get(), radius, 0, nullptr, nullptr), 1);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(Row(blurred.Get(), 2))[7], 65535) << radius;
  }
}

// Refusals write nothing; a negative answer at (2, 2) leaves the horizontal pass and answers 0.
TEST(AIPxBoxBlur, RefusesAndStops) {
  const KimImageRef picture(RandomPicture(6, 5, 24, 15)), out(KIMCreateImage(6, 5, 24));
  std::memset(KIMGetBits(out.Get()), 7, KIMSizeImage(out.Get()));
  const KimImageRef narrow(KIMCreateImage(2, 5, 24)), narrow_out(KIMCreateImage(2, 5, 24)),
      wide_mask(KIMCreateImage(7, 5, 8)), colour_mask(KIMCreateImage(6, 5, 24)), deeper(KIMCreateImage(6, 5, 32));
  EXPECT_EQ(AIPxBoxBlur(narrow.Get(), 0, narrow_out.Get(), 1, 0, nullptr, nullptr), 0);
  EXPECT_EQ(AIPxBoxBlur(picture.Get(), wide_mask.Get(), out.Get(), 1, 0, nullptr, nullptr), 0);
  EXPECT_EQ(AIPxBoxBlur(picture.Get(), colour_mask.Get(), out.Get(), 1, 0, nullptr, nullptr), 0);
  EXPECT_EQ(AIPxBoxBlur(picture.Get(), 0, deeper.Get(), 1, 0, nullptr, nullptr), 0);
  for (const double radius : {-1.0, std::nan(""), 1e12}) {
    EXPECT_EQ(AIPxBoxBlur(picture.Get(), 0, out.Get(), radius, 0, nullptr, nullptr), 0) << radius;
  }
  EXPECT_EQ(Row(out.Get(), 0)[0], 7);

  const auto stop_at_2 = [](int done, int, void*) { return done == 2 ? -1 : 0; };
  EXPECT_EQ(AIPxBoxBlur(picture.Get(), 0, out.Get(), 1, 0, stop_at_2, nullptr), 0);
  const auto horizontal = [&](int x) {
    const BYTE* r = Row(picture.Get(), 3);
    const int a = std::max(x - 1, 0), b = std::min(x + 1, 5);
    return (r[3 * a] + r[3 * x] + r[3 * b]) / 3;
  };
  for (int x = 0; x < 6; ++x) EXPECT_EQ(Row(out.Get(), 3)[3 * x], horizontal(x)) << x;
}

// How many threads this process has.
long ThreadCount() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

// A caption-sized picture (its glow is blurred on every paint of a panel's caption) is blurred
// on the calling thread by every kind of pass: no team of threads is started for it. A large
// one still starts the team, where there is more than one processor.
TEST(AIPxBoxBlur, SmallPicturesAreBlurredOnTheCallingThread) {
  const long before = ThreadCount();
  for (const int bits : {8, 24}) {
    const KimImageRef caption(RandomPicture(240, 24, bits, 5)), blurred(KIMCreateImage(240, 24, bits));
    const KimImageRef weights(RandomPicture(240, 24, 8, 6));
    for (const double radius : {3.0, 2.5}) {
      for (const HIMAGE mask : {HIMAGE{0}, weights.Get()}) {
        ASSERT_EQ(AIPxBoxBlur(caption.Get(), mask, blurred.Get(), radius, 0, nullptr, nullptr), 1);
      }
    }
  }
  EXPECT_EQ(ThreadCount(), before);
  if (omp_get_max_threads() < 2) return;
  const KimImageRef large(RandomPicture(512, 512, 8, 7)), blurred(KIMCreateImage(512, 512, 8));
  ASSERT_EQ(AIPxBoxBlur(large.Get(), 0, blurred.Get(), 3, 0, nullptr, nullptr), 1);
  EXPECT_GT(ThreadCount(), before);
}

}  // namespace
