// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_sharpen_matrix.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::Row;

// The pixels of scan lines [first, last) alike (row padding left out).
bool SameLines(HIMAGE a, HIMAGE b, int first, int last) {
  const size_t bytes = static_cast<size_t>(KIMWidth(a)) * KIMbpp(a) / 8, stride = KIMGetScanBytes(a);
  for (int line = first; line < last; ++line) {
    if (std::memcmp(KIMGetBits(a) + line * stride, KIMGetBits(b) + line * stride, bytes) != 0) return false;
  }
  return true;
}
bool SamePixels(HIMAGE a, HIMAGE b) { return SameLines(a, b, 0, KIMHeight(a)); }

HIMAGE Blank(HIMAGE like, BYTE level) {
  const HIMAGE image = KIMCreateImage(KIMWidth(like), KIMHeight(like), KIMbpp(like));
  std::memset(KIMGetBits(image), level, KIMSizeImage(image));
  return image;
}

// The centre alone copies every depth exactly, a 32-bit picture's fourth byte and the edges too.
TEST(KimMatrixSharpen, IdentityCopiesEveryDepth) {
  const std::vector<float> identity3 = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  std::vector<float> identity5(25, 0.f);
  identity5[12] = 1;
  for (const int bits : {8, 24, 32, 48}) {
    const KimImageRef picture(RandomPicture(13, 11, bits, bits)), result(Blank(picture.Get(), 7));
    KimMatrixSharpen(picture.Get(), result.Get(), identity3.data(), 3, nullptr, nullptr);
    EXPECT_TRUE(SamePixels(picture.Get(), result.Get())) << bits;
    const KimImageRef wide(Blank(picture.Get(), 7));
    KimMatrixSharpen(picture.Get(), wide.Get(), identity5.data(), 5, nullptr, nullptr);
    EXPECT_TRUE(SamePixels(picture.Get(), wide.Get())) << bits;
  }
}

// A 3 x 3 mean: at a corner the missing neighbours take the nearest pixel's value. A sharpening
// kernel clamps a strong edge at 0 and 255.
TEST(KimMatrixSharpen, MeanAtCornersAndClampedEdges) {
  const KimImageRef dot(KIMCreateImage(5, 5, 8)), mean(KIMCreateImage(5, 5, 8));
  std::memset(KIMGetBits(dot.Get()), 0, KIMSizeImage(dot.Get()));
  KIMGetBits(dot.Get())[0] = 180;  // the bottom-left corner pixel
  const std::vector<float> box(9, 1.f / 9);
  KimMatrixSharpen(dot.Get(), mean.Get(), box.data(), 3, nullptr, nullptr);
  EXPECT_EQ(KIMGetBits(mean.Get())[0], 80);  // four of nine taps land on the corner
  EXPECT_EQ(KIMGetBits(mean.Get())[1], 40);
  const KimImageRef step(KIMCreateImage(8, 5, 8)), sharp(KIMCreateImage(8, 5, 8));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 8; ++x) Row(step.Get(), y)[x] = x < 4 ? 20 : 235;
  }
  const std::vector<float> sharpen = {0, -1, 0, -1, 5, -1, 0, -1, 0};
  KimMatrixSharpen(step.Get(), sharp.Get(), sharpen.data(), 3, nullptr, nullptr);
  EXPECT_EQ(Row(sharp.Get(), 2)[3], 0);
  EXPECT_EQ(Row(sharp.Get(), 2)[4], 255);
  EXPECT_EQ(Row(sharp.Get(), 2)[1], 20);
}

// A general kernel and a mirrored one against libvips' float convolution inside (truncation
// against rounding: within one level); the kernel's first row weighs the scan line below, so it
// is libvips' last mask row. The mirrored kernel's upper rows are off by 0.0005: only its first
// rows, middle column and row are read, so libvips gets the exact mirror.
TEST(KimMatrixSharpen, AgreesWithVipsConvf) {
  const auto dir = kelvo::test::MakeTempDir("matrix");
  const KimImageRef picture(RandomPicture(30, 26, 24, 3));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  std::mt19937 random(5);
  std::vector<float> general(25), mirrored(25), exact(25);
  for (float& k : general) k = static_cast<float>(static_cast<int>(random() % 21) - 10) / 40;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      const int dr = std::abs(r - 2), dc = std::abs(c - 2);
      exact[r * 5 + c] = dr == 0 && dc == 0 ? 2.2f : -0.05f * (3 - dr) * (3 - dc) / 2;
      mirrored[r * 5 + c] = exact[r * 5 + c] + (r > 2 ? 0.0005f : 0);
    }
  }
  for (const std::vector<float>* kernel : {&general, &mirrored}) {
    std::string mask = "5 5 1 0\n";
    for (int r = 4; r >= 0; --r) {
      for (int c = 0; c < 5; ++c) mask += std::to_string((kernel == &mirrored ? exact : *kernel)[r * 5 + c]) + " ";
      mask += "\n";
    }
    kelvo::test::WriteFileBytes(dir / "mask.mat", mask);
    const KimImageRef reference(imageops_test::VipsRounded(dir, "convf", dir / "in.ppm", {(dir / "mask.mat").string()}));
    ASSERT_TRUE(reference.Get());
    const KimImageRef result(Blank(picture.Get(), 0));
    KimMatrixSharpen(picture.Get(), result.Get(), kernel->data(), 5, nullptr, nullptr);
    EXPECT_LE(imageops_test::Compare(result.Get(), reference.Get(), 2).largest, 1) << (kernel == &mirrored);
  }
}

// A stop at scan line 32 leaves lines 0 to 31 filtered and the rest untouched; images that are
// one, of other sizes or depths, and size 0 are left alone.
TEST(KimMatrixSharpen, StopsAndRefuses) {
  const KimImageRef picture(RandomPicture(6, 70, 24, 1)), result(Blank(picture.Get(), 9));
  const std::vector<float> identity = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  const auto stop_at_32 = [](int line, int, void*) { return line == 32 ? -1 : 0; };
  KimMatrixSharpen(picture.Get(), result.Get(), identity.data(), 3, stop_at_32, nullptr);
  EXPECT_TRUE(SameLines(result.Get(), picture.Get(), 0, 32));
  EXPECT_EQ(KIMGetBits(result.Get())[32 * KIMGetScanBytes(picture.Get())], 9);
  const KimImageRef other(KIMCreateImage(6, 70, 32)), smaller(KIMCreateImage(6, 69, 24)), kept(Blank(picture.Get(), 9));
  std::memset(KIMGetBits(other.Get()), 9, KIMSizeImage(other.Get()));
  std::memset(KIMGetBits(smaller.Get()), 9, KIMSizeImage(smaller.Get()));
  KimMatrixSharpen(picture.Get(), other.Get(), identity.data(), 3, nullptr, nullptr);
  KimMatrixSharpen(picture.Get(), smaller.Get(), identity.data(), 3, nullptr, nullptr);
  KimMatrixSharpen(picture.Get(), kept.Get(), identity.data(), 0, nullptr, nullptr);
  KimMatrixSharpen(picture.Get(), kept.Get(), nullptr, 3, nullptr, nullptr);
  EXPECT_EQ(KIMGetBits(other.Get())[0], 9);
  EXPECT_EQ(KIMGetBits(smaller.Get())[0], 9);
  EXPECT_EQ(KIMGetBits(kept.Get())[0], 9);
}

}  // namespace
