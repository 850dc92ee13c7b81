// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_channel_mixer.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;

RECT Whole(HIMAGE image) { return RECT{0, 0, KIMWidth(image) - 1, KIMHeight(image) - 1}; }

void Mix(HIMAGE source, HIMAGE destination, const double (&w)[12], RECT r, KimProgressCallback progress = nullptr) {
  KimMixImageChannels(source, destination, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11],
                      r, progress, nullptr);
}

bool Same(HIMAGE a, HIMAGE b) { return std::memcmp(KIMGetBits(a), KIMGetBits(b), KIMSizeImage(a)) == 0; }

// A matrix with negative weights and gains above 1 agrees with libvips' recombination, rounded
// to nearest and cast back to bytes.
TEST(KimMixImageChannels, AgreesWithVipsRecomb) {
  const auto dir = kelvo::test::MakeTempDir("mixer");
  const KimImageRef picture(RandomPicture(40, 30, 24, 21)), mixed(KIMCreateImage(40, 30, 24));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  const double w[12] = {1.3, -0.2, -0.1, 0, 0.25, 0.6, 0.3, 0, -0.4, 0.1, 1.7, 0};
  kelvo::test::WriteFileBytes(dir / "m.mat", "3 3\n1.3 -0.2 -0.1\n0.25 0.6 0.3\n-0.4 0.1 1.7\n");
  Mix(picture.Get(), mixed.Get(), w, Whole(picture.Get()));
  const KimImageRef reference(imageops_test::VipsRounded(dir, "recomb", dir / "in.ppm", {(dir / "m.mat").string()}));
  ASSERT_TRUE(reference.Get());
  EXPECT_LE(imageops_test::Compare(mixed.Get(), reference.Get(), 0).largest, 1);
}

// The identity copies; a constant of one half adds half of full scale (32767.5 rounds to even);
// weights beyond the range clamp instead of wrapping, and a weight that is not a number counts
// as 0.
TEST(KimMixImageChannels, ConstantsIdentityAndClamping) {
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (const int bits : {24, 48}) {
    const KimImageRef picture(RandomPicture(16, 9, bits, 2)), copy(KIMCreateImage(16, 9, bits));
    Mix(picture.Get(), copy.Get(), identity, Whole(picture.Get()));
    EXPECT_TRUE(Same(picture.Get(), copy.Get())) << bits;

    const KimImageRef black(KIMCreateImage(3, 2, bits));
    std::memset(KIMGetBits(black.Get()), 0, KIMSizeImage(black.Get()));
    const double half[12] = {1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0};
    Mix(black.Get(), black.Get(), half, Whole(black.Get()));
    const int red = bits == 24 ? KIMGetBits(black.Get())[2] : reinterpret_cast<const uint16_t*>(KIMGetBits(black.Get()))[2];
    EXPECT_EQ(red, bits == 24 ? 128 : 32768);

    const KimImageRef grey(KIMCreateImage(3, 2, bits));
    std::memset(KIMGetBits(grey.Get()), 0x80, KIMSizeImage(grey.Get()));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double wild[12] = {300, 0, 0, 0, -300, 0, 0, 0, nan, 0, 0, 0.25};
    Mix(grey.Get(), grey.Get(), wild, Whole(grey.Get()));
    const int top = bits == 24 ? 255 : 65535;
    for (int c = 0; c < 3; ++c) {
      const int v = bits == 24 ? KIMGetBits(grey.Get())[c] : reinterpret_cast<const uint16_t*>(KIMGetBits(grey.Get()))[c];
      EXPECT_EQ(v, c == 2 ? top : c == 1 ? 0 : static_cast<int>(std::nearbyint(0.25 * top))) << bits << " " << c;
    }
  }
}

// A one-pixel rectangle (row 0 at the top) changes exactly that pixel, in place or not;
// rectangles outside, mismatched images and other depths do nothing.
TEST(KimMixImageChannels, RectanglesAndRefusals) {
  const double swap[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  const KimImageRef picture(RandomPicture(12, 8, 24, 5)), before(RandomPicture(12, 8, 24, 5));
  Mix(picture.Get(), picture.Get(), swap, RECT{3, 1, 3, 1});
  const BYTE* changed = imageops_test::Row(picture.Get(), 1) + 9;
  const BYTE* was = imageops_test::Row(before.Get(), 1) + 9;
  EXPECT_EQ(changed[0], was[2]);
  EXPECT_EQ(changed[2], was[0]);
  std::memcpy(const_cast<BYTE*>(changed), was, 3);
  EXPECT_TRUE(Same(picture.Get(), before.Get()));

  const KimImageRef target(KIMCreateImage(12, 8, 24)), small(KIMCreateImage(11, 8, 24)), deep(KIMCreateImage(12, 8, 48));
  std::memset(KIMGetBits(target.Get()), 7, KIMSizeImage(target.Get()));
  for (const RECT r : {RECT{0, 0, 12, 7}, RECT{0, 0, 11, 8}, RECT{-1, 0, 3, 3}, RECT{4, 0, 3, 3}, RECT{0, 5, 3, 4}}) {
    Mix(picture.Get(), target.Get(), swap, r);
  }
  Mix(picture.Get(), small.Get(), swap, RECT{0, 0, 3, 3});
  Mix(picture.Get(), deep.Get(), swap, RECT{0, 0, 3, 3});
  Mix(0, target.Get(), swap, RECT{0, 0, 3, 3});
  Mix(picture.Get(), 0, swap, RECT{0, 0, 3, 3});
  KimMixImageChannels16(picture.Get(), target.Get(), 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, RECT{0, 0, 3, 3}, nullptr, nullptr);
  EXPECT_TRUE(std::all_of(KIMGetBits(target.Get()), KIMGetBits(target.Get()) + KIMSizeImage(target.Get()),
                          [](BYTE b) { return b == 7; }));
}

// A negative progress answer leaves the rows not yet begun as they were. On one thread the rows
// begin in order, so only the row that asked runs (with several, the rows other threads begin
// while the answer is on its way run too, as many as the machine's load lets them).
TEST(KimMixImageChannels, StopsOnANegativeAnswer) {
  const double invert[12] = {-1, 0, 0, 1, 0, -1, 0, 1, 0, 0, -1, 1};
  const KimImageRef picture(RandomPicture(20, 300, 24, 6)), copy(RandomPicture(20, 300, 24, 6));
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  Mix(picture.Get(), picture.Get(), invert, Whole(picture.Get()), [](int, int, void*) { return -1; });
  omp_set_num_threads(threads);
  int changed = 0;
  for (int y = 0; y < 300; ++y) changed += std::memcmp(imageops_test::Row(picture.Get(), y), imageops_test::Row(copy.Get(), y), 60) != 0;
  EXPECT_EQ(changed, 1);
}

}  // namespace
