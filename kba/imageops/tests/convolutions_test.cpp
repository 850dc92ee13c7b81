// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/convolutions.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <random>
#include <string>

#include "kba/kim/image_object.h"
#include "kba/kim_equalize.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::Row;
using imageops_test::Sample;

int Stop(int, int, void*) { return -1; }

TEST(KimConvolve3x3, KernelsBiasesAndBorders) {
  const KimImageRef picture(RandomPicture(9, 7, 24, 1)), result(KIMCreateImage(9, 7, 24));
  const int identity[3][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  for (const int mode : {0, 1, 2}) {
    KimConvolve3x3(picture.Get(), result.Get(), RECT{0, 0, 8, 6}, identity, 0, 0, 0, 1, mode, nullptr, nullptr);
    EXPECT_EQ(imageops_test::Compare(result.Get(), picture.Get(), 0).largest, 0) << mode;
  }
  // The first kernel row lies over the row above; biases go by channel.
  const int above[3][3] = {{0, 2, 0}, {0, 0, 0}, {0, 0, 0}};
  KimConvolve3x3(picture.Get(), result.Get(), RECT{1, 1, 7, 5}, above, 10, 0, -10, 2, 1, nullptr, nullptr);
  EXPECT_EQ(Sample(result.Get(), 4, 3, 0), std::min(Sample(picture.Get(), 4, 2, 0) + 10, 255));
  EXPECT_EQ(Sample(result.Get(), 4, 3, 2), std::max(Sample(picture.Get(), 4, 2, 2) - 10, 0));
  // Black borders: the top row's neighbours above count 0.
  KimConvolve3x3(picture.Get(), result.Get(), RECT{0, 0, 8, 6}, above, 0, 0, 0, 1, 2, nullptr, nullptr);
  EXPECT_EQ(Sample(result.Get(), 3, 0, 1), 0);
  // Wrap round: the top row sees the bottom row.
  KimConvolve3x3(picture.Get(), result.Get(), RECT{0, 0, 8, 6}, above, 0, 0, 0, 2, 0, nullptr, nullptr);
  EXPECT_EQ(Sample(result.Get(), 3, 0, 1), Sample(picture.Get(), 3, 6, 1));

  const KimImageRef deep(KIMCreateImage(9, 7, 48)), untouched(KIMCreateImage(9, 7, 48));
  std::memset(KIMGetBits(untouched.Get()), 3, KIMSizeImage(untouched.Get()));
  KimConvolve3x3(deep.Get(), untouched.Get(), RECT{0, 0, 8, 6}, identity, 0, 0, 0, 1, 1, nullptr, nullptr);
  EXPECT_EQ(KIMGetBits(untouched.Get())[5], 3);
  const KimImageRef stopped(KIMCreateImage(9, 7, 24));
  std::memset(KIMGetBits(stopped.Get()), 3, KIMSizeImage(stopped.Get()));
  KimConvolve3x3(picture.Get(), stopped.Get(), RECT{0, 0, 8, 6}, identity, 0, 0, 0, 1, 1, Stop, nullptr);
  EXPECT_EQ(KIMGetBits(stopped.Get())[5], 3);
}

// A picture of one level at every byte.
HIMAGE Flat(int width, int height, int bits, BYTE level) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  std::memset(KIMGetBits(image), level, KIMSizeImage(image));
  return image;
}

HIMAGE Copy(HIMAGE image) {
  const HIMAGE copy = KIMCreateImage(KIMWidth(image), KIMHeight(image), KIMbpp(image));
  std::memcpy(KIMGetBits(copy), KIMGetBits(image), KIMSizeImage(image));
  return copy;
}

// Inside the rectangle a sum rounds to nearest, ties to even; on its edge toward zero. A box of
// nine over a flat grey keeps it, except on the picture's edge with black neighbours.
TEST(KimConvolve3x3, RoundingAndBorderModes) {
  const int half[3][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  struct Case {
    BYTE level;
    int inside, edge;
  };
  for (const Case c : {Case{45, 22, 22}, Case{47, 24, 23}}) {
    const KimImageRef picture(Flat(5, 5, 24, c.level)), result(KIMCreateImage(5, 5, 24));
    KimConvolve3x3(picture.Get(), result.Get(), RECT{0, 0, 4, 4}, half, 0, 0, 0, 2, 1, nullptr, nullptr);
    EXPECT_EQ(Sample(result.Get(), 2, 2, 0), c.inside) << int{c.level};
    EXPECT_EQ(Sample(result.Get(), 0, 2, 0), c.edge) << int{c.level};
  }
  const int box[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  const KimImageRef grey(Flat(6, 5, 24, 90)), result(KIMCreateImage(6, 5, 24));
  for (const int mode : {0, 1, 2}) {
    KimConvolve3x3(grey.Get(), result.Get(), RECT{0, 0, 5, 4}, box, 0, 0, 0, 9, mode, nullptr, nullptr);
    EXPECT_EQ(Sample(result.Get(), 2, 2, 1), 90);
    EXPECT_EQ(Sample(result.Get(), 0, 0, 1), mode == 2 ? 40 : 90);
    EXPECT_EQ(Sample(result.Get(), 3, 0, 1), mode == 2 ? 60 : 90);
  }
}

// libvips' convolution in float, rounded, inside (the kernels' sums are whole, so no ties).
TEST(KimConvolve, AgreesWithVipsConv) {
  const auto dir = kelvo::test::MakeTempDir("conv");
  const KimImageRef picture(RandomPicture(40, 31, 24, 4));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  const int emboss[3][3] = {{-2, -1, 0}, {-1, 1, 1}, {0, 1, 3}};
  int wide[7][7];
  std::mt19937 random(2);
  for (auto& row : wide) {
    for (int& k : row) k = static_cast<int>(random() % 7) - 3;
  }
  for (const int size : {3, 7}) {
    std::string mask = std::to_string(size) + " " + std::to_string(size) + " 1 128\n";
    for (int j = 0; j < size; ++j) {
      for (int i = 0; i < size; ++i) mask += std::to_string(size == 3 ? emboss[j][i] : wide[j][i]) + " ";
      mask += "\n";
    }
    kelvo::test::WriteFileBytes(dir / "mask.mat", mask);
    const KimImageRef reference(imageops_test::VipsRounded(dir, "conv", dir / "in.ppm",
                                                           {(dir / "mask.mat").string(), "--precision", "float"}));
    ASSERT_TRUE(reference.Get());
    const KimImageRef result(KIMCreateImage(40, 31, 24));
    if (size == 3) {
      KimConvolve3x3(picture.Get(), result.Get(), RECT{0, 0, 39, 30}, emboss, 128, 128, 128, 1, 1, nullptr, nullptr);
    } else {
      KimConvolve7x7(picture.Get(), result.Get(), RECT{0, 0, 39, 30}, wide, 128, 128, 128, 1, 1, nullptr, nullptr);
    }
    EXPECT_EQ(imageops_test::Compare(result.Get(), reference.Get(), size / 2).largest, 0) << size;
  }
}

// The 7 x 7 pass truncates everywhere, reports before every row without a closing report, stops
// when asked and leaves 16- and 48-bit pictures alone.
TEST(KimConvolve7x7, TruncatesReportsAndRefuses) {
  int centre[7][7] = {};
  centre[3][3] = 1;
  const KimImageRef picture(Flat(9, 8, 24, 47)), result(KIMCreateImage(9, 8, 24));
  imageops_test::ProgressLog log;
  KimConvolve7x7(picture.Get(), result.Get(), RECT{1, 1, 7, 6}, centre, 0, 0, 0, 2, 1, imageops_test::RecordProgress, &log);
  EXPECT_EQ(Sample(result.Get(), 4, 3, 0), 23);
  ASSERT_EQ(log.calls.size(), 6u);
  EXPECT_EQ(log.calls.back(), (std::array<int, 2>{5, 6}));
  const KimImageRef untouched(Flat(9, 8, 24, 3));
  KimConvolve7x7(picture.Get(), untouched.Get(), RECT{0, 0, 8, 7}, centre, 0, 0, 0, 1, 1, Stop, nullptr);
  EXPECT_EQ(KIMGetBits(untouched.Get())[0], 3);
  const KimImageRef deep(Flat(9, 8, 48, 9)), deepOut(Flat(9, 8, 48, 3));
  KimConvolve7x7(deep.Get(), deepOut.Get(), RECT{0, 0, 8, 7}, centre, 0, 0, 0, 1, 1, nullptr, nullptr);
  EXPECT_EQ(KIMGetBits(deepOut.Get())[7], 3);
}

// The whole-picture form repeats edge pixels like border mode 1 and divides toward zero; a
// one-row picture is its own row above and below; it reports before every row.
TEST(KimConvolve3x3Ver2, EdgesRepeatAndDivisionTruncates) {
  const KimImageRef picture(RandomPicture(11, 9, 24, 6)), ours(KIMCreateImage(11, 9, 24)), theirs(KIMCreateImage(11, 9, 24));
  const int kernel[3][3] = {{1, -2, 0}, {3, 1, -1}, {0, 2, -3}};
  imageops_test::ProgressLog log;
  KimConvolve3x3Ver2(picture.Get(), ours.Get(), kernel, 20, 1, imageops_test::RecordProgress, &log);
  KimConvolve3x3(picture.Get(), theirs.Get(), RECT{0, 0, 10, 8}, kernel, 20, 20, 20, 1, 1, nullptr, nullptr);
  EXPECT_EQ(imageops_test::Compare(ours.Get(), theirs.Get(), 0).largest, 0);
  EXPECT_EQ(log.calls.size(), 9u);
  const int box[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  const KimImageRef flat(Flat(4, 3, 24, 11)), quarter(KIMCreateImage(4, 3, 24));
  KimConvolve3x3Ver2(flat.Get(), quarter.Get(), box, 0, 4, nullptr, nullptr);
  EXPECT_EQ(Sample(quarter.Get(), 1, 1, 0), 24);
  const int above[3][3] = {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}};
  const KimImageRef line(RandomPicture(6, 1, 24, 3)), same(KIMCreateImage(6, 1, 24));
  KimConvolve3x3Ver2(line.Get(), same.Get(), above, 0, 0, 0, 1);
  EXPECT_EQ(imageops_test::Compare(line.Get(), same.Get(), 0).largest, 0);
}

// Sobel magnitudes equal OpenCV's gradients (edges repeated) scaled by 10 / strength, at 8 and 24
// bits; a flat area gives 0, a step of 255 saturates even at strengths whose 32-bit product
// would wrap; strengths that are not positive are refused.
TEST(Edge, AgreesWithOpenCvSobel) {
  for (const int bits : {8, 24}) {
    const KimImageRef picture(RandomPicture(23, 17, bits, 8));
    const int channels = bits / 8;
    cv::Mat in(17, 23, CV_8UC(channels));
    for (int y = 0; y < 17; ++y) std::memcpy(in.ptr(y), Row(picture.Get(), y), 23 * channels);
    cv::Mat gx, gy;
    cv::Sobel(in, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
    cv::Sobel(in, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
    for (const float strength : {10.f, 3.f, 40.f}) {
      const KimImageRef result(KIMCreateImage(23, 17, bits));
      Edge(picture.Get(), result.Get(), RECT{0, 0, 22, 16}, strength, 1, nullptr, nullptr);
      const int64_t scale = static_cast<int64_t>(655360.0f / strength);
      for (int y = 0; y < 17; ++y) {
        for (int i = 0; i < 23 * channels; ++i) {
          const float x = gx.ptr<float>(y)[i], v = gy.ptr<float>(y)[i];
          const auto m = static_cast<int64_t>(std::sqrt(x * x + v * v));
          ASSERT_EQ(Row(result.Get(), y)[i], std::min<int64_t>(m * scale >> 16, 255)) << bits << " " << y << " " << i;
        }
      }
    }
  }
  const KimImageRef step(Flat(8, 4, 8, 0)), edges(KIMCreateImage(8, 4, 8));
  for (int y = 0; y < 4; ++y) std::memset(Row(step.Get(), y) + 4, 255, 4);
  for (const float strength : {10.f, 0.01f}) {
    Edge(step.Get(), edges.Get(), RECT{0, 0, 7, 3}, strength, 1, nullptr, nullptr);
    EXPECT_EQ(Row(edges.Get(), 1)[0], 0);
    EXPECT_EQ(Row(edges.Get(), 1)[3], 255);
    EXPECT_EQ(Row(edges.Get(), 1)[4], 255);
  }
  const KimImageRef untouched(Flat(8, 4, 8, 3));
  for (const float strength : {0.f, -1.f, NAN}) Edge(step.Get(), untouched.Get(), RECT{0, 0, 7, 3}, strength, 1, nullptr, nullptr);
  EXPECT_EQ(KIMGetBits(untouched.Get())[0], 3);
}

// libvips' float convolution, rounded, inside: within one level (the two round halves apart).
// The kernel's row 0 weighs the row two below, so it is libvips' last mask row.
TEST(KimConvolve5x5, AgreesWithVipsConvf) {
  const auto dir = kelvo::test::MakeTempDir("convf");
  const KimImageRef picture(RandomPicture(37, 29, 24, 5)), result(KIMCreateImage(37, 29, 24));
  float kernel[5][5];
  std::mt19937 random(3);
  for (auto& row : kernel) {
    for (float& k : row) k = static_cast<float>(static_cast<int>(random() % 41) - 20) / 8;
  }
  std::string mask = "5 5 3.5 20\n";
  for (int r = 4; r >= 0; --r) {
    for (const float k : kernel[r]) mask += std::to_string(k) + " ";
    mask += "\n";
  }
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  kelvo::test::WriteFileBytes(dir / "mask.mat", mask);
  const KimImageRef reference(imageops_test::VipsRounded(dir, "convf", dir / "in.ppm", {(dir / "mask.mat").string()}));
  ASSERT_TRUE(reference.Get());
  KimConvolve5x5(picture.Get(), result.Get(), RECT{0, 0, 36, 28}, kernel, 20, 3.5f, nullptr, nullptr);
  EXPECT_LE(imageops_test::Compare(result.Get(), reference.Get(), 2).largest, 1);
}

// The centre copies; a box of 25 counts the rectangle's corner pixel nine times; scale 0 acts as
// 1; weights summing to 0 with offset 128 give 128; at 48 bits offset 1 adds 257; a one-line
// rectangle serves all five rows; a stop is not heard; a rectangle beyond the pictures is cut to
// them and nothing outside it is written; other depths are left alone.
TEST(KimConvolve5x5, EdgeCases) {
  float centre[5][5] = {}, box[5][5], balanced[5][5] = {};
  centre[2][2] = 1;
  for (auto& row : box) std::fill(row, row + 5, 1.f);
  balanced[2][2] = 4, balanced[1][2] = balanced[3][2] = balanced[2][1] = balanced[2][3] = -1;
  const KimImageRef picture(RandomPicture(9, 8, 24, 7)), copy(KIMCreateImage(9, 8, 24));
  KimConvolve5x5(picture.Get(), copy.Get(), RECT{0, 0, 8, 7}, centre, 0, 0, Stop, nullptr);
  EXPECT_EQ(imageops_test::Compare(copy.Get(), picture.Get(), 0).largest, 0);

  const KimImageRef dot(Flat(6, 6, 24, 0)), averaged(Flat(6, 6, 24, 7));
  Row(dot.Get(), 1)[3] = 250;  // the corner pixel (1, 1) of the rectangle (1, 1)-(4, 4)
  KimConvolve5x5(dot.Get(), averaged.Get(), RECT{1, 1, 4, 4}, box, 0, 25, nullptr, nullptr);
  EXPECT_EQ(Row(averaged.Get(), 1)[3], 90);
  EXPECT_EQ(Row(averaged.Get(), 0)[3], 7);
  EXPECT_EQ(Row(averaged.Get(), 5)[15], 7);

  const KimImageRef flat(Flat(7, 5, 24, 60)), grey(KIMCreateImage(7, 5, 24));
  KimConvolve5x5(flat.Get(), grey.Get(), RECT{0, 0, 6, 4}, balanced, 128, 1, nullptr, nullptr);
  EXPECT_EQ(Sample(grey.Get(), 3, 2, 0), 128);

  const KimImageRef deep(Flat(5, 4, 48, 0)), raised(KIMCreateImage(5, 4, 48));
  KimConvolve5x5(deep.Get(), raised.Get(), RECT{0, 0, 4, 3}, centre, 1, 1, nullptr, nullptr);
  EXPECT_EQ(reinterpret_cast<const WORD*>(KIMGetBits(raised.Get()))[4], 257);

  float upper[5][5] = {};
  upper[4][2] = 1;  // two scan lines up
  const KimImageRef line(RandomPicture(6, 3, 24, 2)), same(Copy(line.Get()));
  KimConvolve5x5(line.Get(), same.Get(), RECT{0, 1, 5, 1}, upper, 0, 1, nullptr, nullptr);
  EXPECT_EQ(imageops_test::Compare(same.Get(), line.Get(), 0).largest, 0);

  imageops_test::ProgressLog log;
  log.answer = -1;
  const KimImageRef big(RandomPicture(4, 70, 24, 9)), cut(Flat(4, 70, 24, 5));
  KimConvolve5x5(big.Get(), cut.Get(), RECT{2, 0, 400, 900}, centre, 0, 1, imageops_test::RecordProgress, &log);
  EXPECT_EQ(log.calls.size(), 3u);
  EXPECT_EQ(Sample(cut.Get(), 1, 69, 0), 5);
  EXPECT_EQ(Sample(cut.Get(), 3, 69, 0), Sample(big.Get(), 3, 69, 0));

  const KimImageRef quad(Flat(5, 5, 32, 9)), quadOut(Flat(5, 5, 32, 3)), mixed(Flat(9, 8, 48, 3));
  KimConvolve5x5(quad.Get(), quadOut.Get(), RECT{0, 0, 4, 4}, centre, 0, 1, nullptr, nullptr);
  KimConvolve5x5(picture.Get(), mixed.Get(), RECT{0, 0, 4, 4}, centre, 0, 1, nullptr, nullptr);
  EXPECT_EQ(KIMGetBits(quadOut.Get())[0], 3);
  EXPECT_EQ(KIMGetBits(mixed.Get())[0], 3);
}

TEST(KimAIPMakeGrey24, UsesTheLuminance) {
  const KimImageRef picture(KIMCreateImage(2, 1, 24));
  const BYTE pixels[] = {0, 0, 255, 10, 200, 30};  // red; B 10, G 200, R 30
  std::memcpy(Row(picture.Get(), 0), pixels, sizeof pixels);
  ASSERT_EQ(KimAIPMakeGrey24(picture.Get()), 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(Sample(picture.Get(), 0, 0, c), 76);
    EXPECT_EQ(Sample(picture.Get(), 1, 0, c), 128);  // 8.97 + 117.4 + 1.14 + 0.5
  }
  const KimImageRef grey(KIMCreateImage(2, 1, 8));
  EXPECT_EQ(KimAIPMakeGrey24(grey.Get()), 0);
  EXPECT_EQ(KimAIPMakeGrey24(0), 0);
}

}  // namespace
