// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/gaussian_blur.h"
#include "kba/imageops/filters/gaussian_fft.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::Row;

int Stop(int, int, void*) { return -1; }

struct KernelCase {
  double sigma;
  uint32_t taps;
};

// Kernel lengths, the weights of sigma 1 before normalisation, and the full kernel summing to 1.
TEST(CGaussianBlur, KernelIsCutAtOneFifth) {
  for (const KernelCase& c : {KernelCase{0, 3}, {0.5, 3}, {1, 3}, {1.6, 3}, {3, 6}, {10, 18}, {70, 126}, {100, 128}}) {
    CGaussianBlur job;
    job.sigma = c.sigma;
    job.MakeKernel();
    EXPECT_EQ(job.taps, c.taps) << c.sigma;
    double sum = job.weights[0];
    for (uint32_t i = 1; i < job.taps; ++i) sum += 2.0 * job.weights[i];
    EXPECT_NEAR(sum, 1.0, 1e-6) << c.sigma;
    EXPECT_EQ(job.weights[job.taps], 0.0f) << c.sigma;
  }
  CGaussianBlur one;
  one.sigma = 1;
  one.MakeKernel();
  const double norm = 1 + 2 * (std::exp(-0.5) + std::exp(-2.0));
  EXPECT_FLOAT_EQ(one.weights[0], static_cast<float>(1 / norm));
  EXPECT_FLOAT_EQ(one.weights[1], static_cast<float>(std::exp(-0.5) / norm));
  EXPECT_FLOAT_EQ(one.weights[2], static_cast<float>(std::exp(-2.0) / norm));
}

// OpenCV's Gaussian in single precision with the same number of taps and replicated edges, on
// the image's own rows, rounded back to the image's samples.
cv::Mat OpenCvBlur(HIMAGE image, double sigma) {
  CGaussianBlur job;
  job.sigma = sigma;
  job.MakeKernel();
  const int bits = KIMbpp(image);
  const int channels = bits == 8 || bits == 16 ? 1 : 3;
  const cv::Mat in(KIMHeight(image), KIMWidth(image), CV_MAKETYPE(bits % 16 == 0 ? CV_16U : CV_8U, channels),
                   KIMGetBits(image), KIMGetScanBytes(image));
  cv::Mat floats, blurred, out;
  in.convertTo(floats, CV_MAKETYPE(CV_32F, channels));
  const int size = static_cast<int>(2 * job.taps - 1);
  cv::GaussianBlur(floats, blurred, cv::Size(size, size), sigma, sigma, cv::BORDER_REPLICATE);
  blurred.convertTo(out, in.type());
  return out;
}

// Largest difference of every sample against OpenCV's result.
int LargestDifference(HIMAGE image, const cv::Mat& reference) {
  const int bits = KIMbpp(image);
  const int samples = KIMWidth(image) * (bits == 8 || bits == 16 ? 1 : 3);
  int largest = 0;
  for (int y = 0; y < KIMHeight(image); ++y) {
    const BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int i = 0; i < samples; ++i) {
      const int ours = bits % 16 == 0 ? reinterpret_cast<const uint16_t*>(row)[i] : row[i];
      const int theirs = bits % 16 == 0 ? reference.ptr<uint16_t>(y)[i] : reference.ptr<uint8_t>(y)[i];
      largest = std::max(largest, std::abs(ours - theirs));
    }
  }
  return largest;
}

// Random 8-, 16-, 24- and 48-bit pictures agree with OpenCV in float within one level
// everywhere (edges repeat in both) and with libvips in float within one level inside.
TEST(KimGaussianBlur, AgreesWithOpenCvAndVips) {
  const auto dir = kelvo::test::MakeTempDir("gauss");
  for (const int bits : {8, 16, 24, 48}) {
    const KimImageRef picture(RandomPicture(70, 53, bits, static_cast<unsigned>(bits)));
    for (const double sigma : {1.0, 3.0, 10.0}) {
      const KimImageRef blurred(KIMCreateImage(70, 53, bits));
      ASSERT_EQ(KimGaussianBlur(picture.Get(), blurred.Get(), sigma, nullptr, nullptr), 1);
      EXPECT_LE(LargestDifference(blurred.Get(), OpenCvBlur(picture.Get(), sigma)), 1) << bits << " " << sigma;
      if (bits % 16 == 0) continue;
      imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
      // libvips' cut is its minimum amplitude; below sigma 5/3 ours keeps two taps each side.
      const std::string amplitude = sigma < 1.67 ? "0.1" : "0.2";
      const KimImageRef reference(imageops_test::VipsRounded(
          dir, "gaussblur", dir / "in.ppm", {std::to_string(sigma), "--min-ampl", amplitude, "--precision", "float"}));
      ASSERT_TRUE(reference.Get());
      const int margin = static_cast<int>(std::ceil(1.8 * sigma)) + 2;
      EXPECT_LE(imageops_test::Compare(blurred.Get(), reference.Get(), margin).largest, 1) << bits << " " << sigma;
    }
  }
}

// In place equals into another image; sigma 0 copies; a flat picture stays flat; a one-pixel-wide
// picture keeps its samples along x and is blurred along y.
TEST(KimGaussianBlur, InPlaceFlatAndThinPictures) {
  const KimImageRef picture(RandomPicture(41, 37, 24, 5)), blurred(KIMCreateImage(41, 37, 24));
  ASSERT_EQ(KimGaussianBlur(picture.Get(), blurred.Get(), 2.5, nullptr, nullptr), 1);
  const KimImageRef copy(RandomPicture(41, 37, 24, 5));
  ASSERT_EQ(KimGaussianBlur(copy.Get(), blurred.Get(), 0, nullptr, nullptr), 1);
  EXPECT_EQ(imageops_test::Compare(blurred.Get(), picture.Get(), 0).largest, 0);
  ASSERT_EQ(KimGaussianBlur(picture.Get(), picture.Get(), 2.5, nullptr, nullptr), 1);
  ASSERT_EQ(KimGaussianBlur(copy.Get(), blurred.Get(), 2.5, nullptr, nullptr), 1);
  EXPECT_EQ(imageops_test::Compare(blurred.Get(), picture.Get(), 0).largest, 0);

  const KimImageRef flat(KIMCreateImage(30, 20, 48));
  auto* words = reinterpret_cast<uint16_t*>(KIMGetBits(flat.Get()));
  std::fill(words, words + KIMSizeImage(flat.Get()) / 2, uint16_t{54321});
  ASSERT_EQ(KimGaussianBlur(flat.Get(), flat.Get(), 40, nullptr, nullptr), 1);
  EXPECT_TRUE(std::all_of(words, words + 30 * 3, [](uint16_t w) { return w == 54321; }));

  const KimImageRef column(KIMCreateImage(1, 9, 8)), thin(KIMCreateImage(1, 9, 8));
  for (int y = 0; y < 9; ++y) Row(column.Get(), y)[0] = y == 4 ? 200 : 0;
  ASSERT_EQ(KimGaussianBlur(column.Get(), thin.Get(), 1, nullptr, nullptr), 1);
  CGaussianBlur job;
  job.sigma = 1;
  job.MakeKernel();
  for (int d = 0; d <= 2; ++d) EXPECT_EQ(Row(thin.Get(), 4 + d)[0], std::nearbyint(200 * job.weights[d])) << d;
  EXPECT_EQ(Row(thin.Get(), 7)[0], 0);
}

// One rounding at every depth: the 8-bit passes give exactly the samples that the 16-bit passes
// give for the same values (each 8-bit sample held as a 16-bit one), for every kernel length.
// Pictures of 256 x 256 stay with the direct passes; sums that lie within a float's rounding
// of a half are rare, so the pictures are large enough to hold some.
TEST(KimGaussianBlur, EightBitsRoundAsSixteen) {
  constexpr int kSide = 256;
  for (const auto& [eight, sixteen] : {std::pair{8, 16}, {24, 48}}) {
    const KimImageRef picture(RandomPicture(kSide, kSide, eight, 9)), wide(KIMCreateImage(kSide, kSide, sixteen));
    const int samples = kSide * (eight / 8);
    for (int y = 0; y < kSide; ++y) {
      for (int i = 0; i < samples; ++i) reinterpret_cast<uint16_t*>(Row(wide.Get(), y))[i] = Row(picture.Get(), y)[i];
    }
    for (const double sigma : {0.7, 1.3, 2.5, 6.0, 15.0}) {
      const KimImageRef narrow(KIMCreateImage(kSide, kSide, eight)), deep(KIMCreateImage(kSide, kSide, sixteen));
      ASSERT_EQ(KimGaussianBlur(picture.Get(), narrow.Get(), sigma, nullptr, nullptr), 1);
      ASSERT_EQ(KimGaussianBlur(wide.Get(), deep.Get(), sigma, nullptr, nullptr), 1);
      int differing = 0;
      for (int y = 0; y < kSide; ++y) {
        for (int i = 0; i < samples; ++i) {
          differing += Row(narrow.Get(), y)[i] != reinterpret_cast<const uint16_t*>(Row(deep.Get(), y))[i];
        }
      }
      EXPECT_EQ(differing, 0) << eight << " " << sigma;
    }
  }
}

// Refusals leave the destination as it was; a negative progress answer still answers 1 and
// stops each pass at its first report. The lines other threads had started by then are
// finished, so the stop shows in a picture taller than the threads: its last row stays.
TEST(KimGaussianBlur, RefusesAndStops) {
  const KimImageRef picture(RandomPicture(20, 10, 24, 6)), other(KIMCreateImage(20, 10, 32));
  std::memset(KIMGetBits(other.Get()), 7, KIMSizeImage(other.Get()));
  EXPECT_EQ(KimGaussianBlur(picture.Get(), other.Get(), 2, nullptr, nullptr), 0);
  EXPECT_EQ(KIMGetBits(other.Get())[3], 7);
  const KimImageRef wide(KIMCreateImage(21, 10, 24)), one_bit(KIMCreateImage(20, 10, 1)), one_bit2(KIMCreateImage(20, 10, 1));
  EXPECT_EQ(KimGaussianBlur(picture.Get(), wide.Get(), 2, nullptr, nullptr), 0);
  EXPECT_EQ(KimGaussianBlur(picture.Get(), 0, 2, nullptr, nullptr), 0);
  EXPECT_EQ(KimGaussianBlur(0, picture.Get(), 2, nullptr, nullptr), 0);
  EXPECT_EQ(KimGaussianBlur(one_bit.Get(), one_bit2.Get(), 2, nullptr, nullptr), 0);

  constexpr int kTall = 2000;
  const KimImageRef tall(RandomPicture(20, kTall, 24, 6)), stopped(KIMCreateImage(20, kTall, 24));
  std::memset(KIMGetBits(stopped.Get()), 7, KIMSizeImage(stopped.Get()));
  struct Calls {
    int count = 0, total = 0;
  } calls;
  const auto stop = [](int done, int total, void* user) {
    auto* c = static_cast<Calls*>(user);
    EXPECT_EQ(done % 32, 0);
    c->total = total;
    ++c->count;
    return -1;
  };
  EXPECT_EQ(KimGaussianBlur(tall.Get(), stopped.Get(), 2, stop, &calls), 1);
  EXPECT_EQ(calls.total, 3 * 20 + kTall);
  EXPECT_EQ(calls.count, 2);  // the first report of each pass
  EXPECT_EQ(KIMGetBits(stopped.Get())[KIMSizeImage(stopped.Get()) - 1], 7);
  EXPECT_EQ(KimGaussianBlur(tall.Get(), stopped.Get(), 2, Stop, nullptr), 1);
}

}  // namespace

namespace {

struct FftCase {
  int width, height, bits;
  double sigma;
  bool fft;
  int lengthX, lengthY;
};

// Large pictures with wide kernels go through the frequency domain, with lines padded to a power
// of two; just below the thresholds, or with a side of 256, the direct passes serve.
TEST(GaussianFft, ChosenAboveTheThresholds) {
  const FftCase cases[] = {{300, 300, 8, 6, true, 512, 512},      {257, 257, 24, 5.0, false, 0, 0},
                           {257, 257, 24, 5.01, true, 512, 512},  {257, 256, 24, 30, false, 0, 0},
                           {1000, 400, 16, 4, true, 1024, 512},   {300, 280, 48, 3.0, false, 0, 0},
                           {300, 280, 48, 3.01, true, 512, 512}};
  for (const FftCase& c : cases) {
    const KimImageRef picture(KIMCreateImage(c.width, c.height, c.bits));
    CGaussianBlur job;
    ASSERT_EQ(job.Init(picture.Get(), picture.Get(), c.sigma), 1);
    job.MakeKernel();
    EXPECT_EQ(GaussianUsesFft(job), c.fft) << c.width << "x" << c.height << " " << c.bits << " " << c.sigma;
    if (!c.fft) continue;
    EXPECT_EQ(FftLength(c.width + 2 * static_cast<int>(job.taps)), c.lengthX);
    EXPECT_EQ(FftLength(c.height + 2 * static_cast<int>(job.taps)), c.lengthY);
  }
}

// The picture's samples as an OpenCV matrix over its own rows.
cv::Mat Samples(HIMAGE image) {
  const int bits = KIMbpp(image);
  const int channels = bits == 8 || bits == 16 ? 1 : 3;
  return cv::Mat(KIMHeight(image), KIMWidth(image), CV_MAKETYPE(bits % 16 == 0 ? CV_16U : CV_8U, channels),
                 KIMGetBits(image), KIMGetScanBytes(image));
}

// The frequency domain gives the direct passes' samples within one level (float rounding of a
// different order of sums), and OpenCV's within one, at every depth, in place and not.
TEST(GaussianFft, EqualsTheDirectPasses) {
  const FftCase cases[] = {{300, 300, 8, 6}, {257, 261, 24, 5.01}, {1000, 400, 16, 4}, {290, 270, 48, 12}};
  for (const FftCase& c : cases) {
    const KimImageRef picture(RandomPicture(c.width, c.height, c.bits, static_cast<unsigned>(c.width)));
    const KimImageRef fft(KIMCreateImage(c.width, c.height, c.bits)), direct(KIMCreateImage(c.width, c.height, c.bits));
    ASSERT_EQ(KimGaussianBlur(picture.Get(), fft.Get(), c.sigma, nullptr, nullptr), 1);
    CGaussianBlur job;
    ASSERT_EQ(job.Init(picture.Get(), direct.Get(), c.sigma), 1);
    job.MakeKernel();
    ASSERT_TRUE(job.RunDirect(nullptr, nullptr));
    EXPECT_LE(LargestDifference(fft.Get(), Samples(direct.Get())), 1) << c.bits;
    EXPECT_LE(LargestDifference(fft.Get(), OpenCvBlur(picture.Get(), c.sigma)), 1) << c.bits;
    ASSERT_EQ(KimGaussianBlur(picture.Get(), picture.Get(), c.sigma, nullptr, nullptr), 1);
    EXPECT_EQ(LargestDifference(picture.Get(), Samples(fft.Get())), 0) << c.bits;
  }
}

// Flat pictures stay flat (the margins repeat the edges, the kernel sums to one), at the ends of
// the sample range too.
TEST(GaussianFft, FlatPicturesStayFlat) {
  for (const int bits : {8, 48}) {
    for (const int level : {0, 1, 255}) {
      const KimImageRef flat(KIMCreateImage(300, 270, bits));
      const int value = bits == 8 ? level : level * 257;
      for (int y = 0; y < 270; ++y) {
        for (int i = 0; i < 300 * bits / 8; ++i) {
          if (bits == 8) Row(flat.Get(), y)[i] = static_cast<BYTE>(value);
          else if (i % 2 == 0) reinterpret_cast<uint16_t*>(Row(flat.Get(), y))[i / 2] = static_cast<uint16_t>(value);
        }
      }
      ASSERT_EQ(KimGaussianBlur(flat.Get(), flat.Get(), 20, nullptr, nullptr), 1);
      for (int y = 0; y < 270; y += 13) {
        for (int x = 0; x < 300; x += 7) {
          const int got = bits == 8 ? Row(flat.Get(), y)[x] : reinterpret_cast<const uint16_t*>(Row(flat.Get(), y))[x * 3 + 2];
          ASSERT_EQ(got, value) << bits << " at " << x << "," << y;
        }
      }
    }
  }
}

// Rows report (row, width + height) every 32 rows and columns (height + column); a stop ends
// only its own pass: the answer stays 1 and a picture stopped at once is left as it was.
TEST(GaussianFft, ReportsAndStopsEachPass) {
  const KimImageRef picture(RandomPicture(300, 270, 8, 9));
  struct Calls {
    std::vector<int> done;
    int total = 0, stopAt = -1;
  };
  const auto record = [](int done, int total, void* user) {
    auto* c = static_cast<Calls*>(user);
    c->done.push_back(done);
    c->total = total;
    return static_cast<int>(c->done.size()) == c->stopAt ? -1 : 0;
  };
  Calls all;
  const KimImageRef blurred(KIMCreateImage(300, 270, 8));
  ASSERT_EQ(KimGaussianBlur(picture.Get(), blurred.Get(), 8, record, &all), 1);
  EXPECT_EQ(all.total, 570);
  ASSERT_EQ(all.done.size(), 9u + 10u);  // rows 0, 32 ... 256; columns 0, 32 ... 288
  EXPECT_EQ(all.done[8], 256);
  EXPECT_EQ(all.done[9], 270);
  EXPECT_EQ(all.done.back(), 270 + 288);

  Calls first;
  first.stopAt = 1;
  const KimImageRef untouched(KIMCreateImage(300, 270, 8));
  std::memset(KIMGetBits(untouched.Get()), 7, KIMSizeImage(untouched.Get()));
  ASSERT_EQ(KimGaussianBlur(picture.Get(), untouched.Get(), 8, [](int, int, void*) { return -1; }, nullptr), 1);
  EXPECT_TRUE(std::all_of(KIMGetBits(untouched.Get()), KIMGetBits(untouched.Get()) + KIMSizeImage(untouched.Get()),
                          [](BYTE b) { return b == 7; }));
  ASSERT_EQ(KimGaussianBlur(picture.Get(), untouched.Get(), 8, record, &first), 1);
  EXPECT_EQ(first.done, (std::vector<int>{0, 270, 302, 334, 366, 398, 430, 462, 494, 526, 558}));
}

}  // namespace
