// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kba/imageops/filters/wavelet.h"
#include "kba/kim/image_object.h"
#include "kba/kim_noise_reduction.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::ProgressLog;
using imageops_test::RandomPicture;
using imageops_test::RecordProgress;

// A 48-bit copy of a 24-bit picture, every byte b as the word b x 257.
HIMAGE Deepen(HIMAGE image) {
  const HIMAGE deep = KimCreateImageEx(KIMWidth(image), KIMHeight(image), 48, 1, 0);
  for (int y = 0; y < KIMHeight(image); ++y) {
    const BYTE* from = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    auto* to = reinterpret_cast<WORD*>(KIMGetBits(deep) + static_cast<size_t>(y) * KIMGetScanBytes(deep));
    for (int i = 0; i < 3 * KIMWidth(image); ++i) to[i] = from[i] * 257;
  }
  return deep;
}

bool SamePixels(HIMAGE a, HIMAGE b) { return std::memcmp(KIMGetBits(a), KIMGetBits(b), KIMSizeImage(a)) == 0; }

HIMAGE Copy(HIMAGE image) {
  const HIMAGE copy = KimCreateImageEx(KIMWidth(image), KIMHeight(image), KIMbpp(image), 0, 0);
  std::memcpy(KIMGetBits(copy), KIMGetBits(image), KIMSizeImage(image));
  return copy;
}

// The smoothing of one level written out from its formula: B3 taps level + 1 apart, the line
// reflected about its end samples.
std::vector<float> SmoothByFormula(const std::vector<float>& plane, int width, int height, int level) {
  const int s = level + 1;
  const auto reflect = [](int i, int n) {
    while (n > 1 && (i < 0 || i >= n)) i = i < 0 ? -i : 2 * (n - 1) - i;
    return n > 1 ? i : 0;
  };
  const float taps[5] = {0.0625f, 0.25f, 0.375f, 0.25f, 0.0625f};
  std::vector<float> rows(plane.size()), out(plane.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float sum = 0;
      for (int k = -2; k <= 2; ++k) sum += taps[k + 2] * plane[y * width + reflect(x + k * s, width)];
      rows[y * width + x] = sum;
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float sum = 0;
      for (int k = -2; k <= 2; ++k) sum += taps[k + 2] * rows[reflect(y + k * s, height) * width + x];
      out[y * width + x] = sum;
    }
  }
  return out;
}

// Planes on the calling thread (narrow, tiny) and in bands (128 x 128 and more): every level's
// residual equals the formula's, and the residual plus the details give the plane back.
TEST(CTrous, DecomposesByTheFormulaInAndOutOfBands) {
  for (const auto& [width, height] : {std::pair{127, 300}, std::pair{130, 141}, std::pair{5, 3}, std::pair{1, 9}}) {
    std::mt19937 random(width);
    std::vector<float> plane(static_cast<size_t>(width) * height);
    for (float& v : plane) v = static_cast<float>(random() % 65536);
    CTrous_C trous;
    ASSERT_EQ(trous.Init(width, height, 3), 1);
    ASSERT_EQ(trous.Decompose(plane.data(), width, height, 3), 1);
    std::vector<float> expected = plane;
    for (int level = 0; level < 3; ++level) expected = SmoothByFormula(expected, width, height, level);
    float worst = 0;
    for (size_t i = 0; i < plane.size(); ++i) worst = std::max(worst, std::fabs(trous.Residual()[i] - expected[i]));
    EXPECT_LT(worst, 0.05f) << width << " x " << height;
    std::vector<float> back(plane.size());
    trous.Reconstruct(back.data(), width, height, 3);
    worst = 0;
    for (size_t i = 0; i < plane.size(); ++i) worst = std::max(worst, std::fabs(back[i] - plane[i]));
    EXPECT_LT(worst, 0.05f) << width << " x " << height;
  }
}

// Spacings grow by one a level: after five levels a single dot has spread 2 x (1 + ... + 5) = 30
// samples to each side, no further.
TEST(CTrous, SpacingGrowsByOneALevel) {
  std::vector<float> line(101, 0.f);
  line[50] = 1000;
  CTrous_C trous;
  ASSERT_EQ(trous.Init(101, 1, 5), 1);
  ASSERT_EQ(trous.Decompose(line.data(), 101, 1, 5), 1);
  EXPECT_NE(trous.Residual()[20], 0.f);
  EXPECT_NE(trous.Residual()[80], 0.f);
  EXPECT_EQ(trous.Residual()[19], 0.f);
  EXPECT_EQ(trous.Residual()[81], 0.f);
  // The noise estimate: the finest level's mean magnitude times factor / 2.
  double sum = 0;
  for (int x = 0; x < 101; ++x) sum += std::fabs(trous.Detail(0)[x]);
  EXPECT_NEAR(trous.EstimateNoise(3), sum / 101 * 1.5, 1e-3);
}

// Strength 0 gives the picture back exactly at both depths, plain and adaptive; progress hears
// 1 to 7 of 9 in order.
TEST(KimWaveletNoiseReduction, StrengthZeroIsTheIdentity) {
  const KimImageRef picture(RandomPicture(150, 130, 24, 3)), deep(Deepen(picture.Get()));
  for (const HIMAGE original : {picture.Get(), deep.Get()}) {
    for (const int adaptive : {0, 1}) {
      const KimImageRef work(Copy(original));
      ProgressLog log;
      ASSERT_EQ(KimWaveletNoiseReduction(work.Get(), 0, 0, 0, adaptive, RecordProgress, &log), 1);
      EXPECT_TRUE(SamePixels(work.Get(), original)) << KIMbpp(original) << " " << adaptive;
      ASSERT_EQ(log.calls.size(), 9u);
      EXPECT_EQ(log.calls.front(), (std::array<int, 2>{1, 9}));
      EXPECT_EQ(log.calls.back(), (std::array<int, 2>{7, 9}));
    }
  }
}

// A threshold above every coefficient clears the three levels: what is left is the residual.
TEST(KimWaveletNoiseReduction, HugeThresholdLeavesTheResidual) {
  const KimImageRef picture(RandomPicture(40, 30, 24, 5)), work(Copy(picture.Get()));
  ASSERT_EQ(KimWaveletNoiseReduction(work.Get(), 0, 1e9f, 0, 0, nullptr, nullptr), 1);
  for (int k = 0; k < 3; ++k) {
    std::vector<float> plane(40 * 30);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) plane[y * 40 + x] = KIMGetBits(picture.Get())[y * KIMGetScanBytes(picture.Get()) + 3 * x + k];
    }
    CTrous_C trous;
    ASSERT_EQ(trous.Init(40, 30, 3), 1);
    ASSERT_EQ(trous.Decompose(plane.data(), 40, 30, 3), 1);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const int expected = static_cast<int>(trous.Residual()[y * 40 + x] + 0.5f);
        ASSERT_EQ(KIMGetBits(work.Get())[y * KIMGetScanBytes(work.Get()) + 3 * x + k], expected) << x << "," << y;
      }
    }
  }
}

// With the Lab flag channels 1 and 2 take the colour threshold: colour strength 0 keeps them.
// A stop keeps the channels already stored; other depths and strengths that are not numbers are
// refused.
TEST(KimWaveletNoiseReduction, SharesThresholdsStopsAndRefuses) {
  const KimImageRef picture(RandomPicture(60, 50, 24, 7)), work(Copy(picture.Get()));
  ASSERT_EQ(KimWaveletNoiseReduction(work.Get(), 1, 300, 0, 1, nullptr, nullptr), 1);
  int changed[3] = {};
  for (DWORD i = 0; i < KIMSizeImage(work.Get()); ++i) {
    if (KIMGetBits(work.Get())[i] != KIMGetBits(picture.Get())[i]) ++changed[i % KIMGetScanBytes(work.Get()) % 3];
  }
  EXPECT_GT(changed[0], 1000);
  EXPECT_EQ(changed[1] + changed[2], 0);

  const KimImageRef stopped(Copy(picture.Get()));
  ProgressLog log;
  const auto stop_at_four = [](int done, int, void* seen) {
    static_cast<ProgressLog*>(seen)->calls.push_back({done, 9});
    return done == 4 ? -1 : 0;
  };
  EXPECT_EQ(KimWaveletNoiseReduction(stopped.Get(), 0, 300, 300, 0, stop_at_four, &log), 0);
  EXPECT_EQ(log.calls.size(), 5u);  // 1, 2, 3 for channel 0; 3, 4 for channel 1
  int stoppedChanged[3] = {};
  for (DWORD i = 0; i < KIMSizeImage(work.Get()); ++i) {
    if (KIMGetBits(stopped.Get())[i] != KIMGetBits(picture.Get())[i]) ++stoppedChanged[i % KIMGetScanBytes(work.Get()) % 3];
  }
  EXPECT_GT(stoppedChanged[0], 1000);
  EXPECT_EQ(stoppedChanged[1] + stoppedChanged[2], 0);

  const KimImageRef grey(RandomPicture(20, 20, 8, 1)), quad(KimCreateImageEx(20, 20, 32, 1, 0));
  EXPECT_EQ(KimWaveletNoiseReduction(grey.Get(), 0, 100, 100, 0, nullptr, nullptr), 0);
  EXPECT_EQ(KimWaveletNoiseReduction(quad.Get(), 0, 100, 100, 0, nullptr, nullptr), 0);
  EXPECT_EQ(KimWaveletNoiseReduction(0, 0, 100, 100, 0, nullptr, nullptr), 0);
  EXPECT_EQ(KimWaveletNoiseReduction(work.Get(), 0, NAN, 100, 0, nullptr, nullptr), 0);
  EXPECT_EQ(KimWaveletNoiseReduction(work.Get(), 1, 100, INFINITY, 0, nullptr, nullptr), 0);
}

// PSNR in dB of `image` against `clean`.
double Psnr(HIMAGE clean, HIMAGE image) {
  double sum = 0;
  size_t count = 0;
  for (int y = 0; y < KIMHeight(clean); ++y) {
    for (int x = 0; x < 3 * KIMWidth(clean); ++x) {
      const double d = imageops_test::Row(clean, y)[x] - imageops_test::Row(image, y)[x];
      sum += d * d;
      ++count;
    }
  }
  return 10 * std::log10(255.0 * 255.0 / (sum / count));
}

// On a smooth picture with Gaussian noise (sigma 12) the reduction gains as many dB as
// scikit-image's wavelet denoiser (BayesShrink), within 3 dB, at strength 400.
TEST(KimWaveletNoiseReduction, GainsLikeScikitImage) {
  const auto dir = kelvo::test::MakeTempDir("wavelet");
  const KimImageRef clean(imageops_test::SmoothPicture(256, 192)), noisy(Copy(clean.Get()));
  std::mt19937 random(9);
  std::normal_distribution<double> noise(0, 12);
  for (DWORD i = 0; i < KIMSizeImage(noisy.Get()); ++i) {
    BYTE& b = KIMGetBits(noisy.Get())[i];
    b = static_cast<BYTE>(std::clamp(std::lround(b + noise(random)), 0L, 255L));
  }
  imageops_test::WritePicture(clean.Get(), dir / "clean.ppm");
  imageops_test::WritePicture(noisy.Get(), dir / "noisy.ppm");
  const std::string script =
      "import sys, numpy as np\n"
      "from skimage.restoration import denoise_wavelet\n"
      "from skimage.metrics import peak_signal_noise_ratio as psnr\n"
      "def read(p):\n"
      "    b = open(p, 'rb').read()\n"
      "    w, h = 256, 192\n"
      "    return np.frombuffer(b[-w * h * 3:], dtype=np.uint8).reshape(h, w, 3) / 255.0\n"
      "clean, noisy = read(sys.argv[1]), read(sys.argv[2])\n"
      "out = denoise_wavelet(noisy, channel_axis=-1, rescale_sigma=True)\n"
      "print(psnr(clean, out, data_range=1) - psnr(clean, noisy, data_range=1))\n";
  kelvo::test::WriteFileBytes(dir / "denoise.py", script);
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir / "denoise.py").string(), (dir / "clean.ppm").string(),
                                                                (dir / "noisy.ppm").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const double theirs = std::stod(run.out);
  const double before = Psnr(clean.Get(), noisy.Get());
  for (const int adaptive : {0, 1}) {
    const KimImageRef work(Copy(noisy.Get()));
    ASSERT_EQ(KimWaveletNoiseReduction(work.Get(), 0, 400, 0, adaptive, nullptr, nullptr), 1);
    const double ours = Psnr(clean.Get(), work.Get()) - before;
    EXPECT_GT(ours, theirs - 3) << adaptive;
    EXPECT_LT(ours, theirs + 3) << adaptive;
  }
}

// All gains 1 (both lists in Lab) leave the image untouched without a report.
TEST(KimWaveletEQ, AllOnesTouchNothing) {
  const KimImageRef picture(RandomPicture(30, 20, 24, 2)), work(Copy(picture.Get()));
  const float ones[5] = {1, 1, 1, 1, 1};
  for (const int lab : {0, 1}) {
    ProgressLog log;
    EXPECT_EQ(KimWaveletEQ(work.Get(), lab, ones, ones, RecordProgress, &log), 1);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(SamePixels(work.Get(), picture.Get()));
  }
}

// Only the last gain set: five levels are taken, and a gain of 0 there removes exactly level 4.
TEST(KimWaveletEQ, LastGainUsesFiveLevels) {
  const KimImageRef picture(RandomPicture(70, 60, 24, 4)), deep(Deepen(picture.Get()));
  const float gains[5] = {1, 1, 1, 1, 0};
  for (const HIMAGE original : {picture.Get(), deep.Get()}) {
    const KimImageRef work(Copy(original));
    ASSERT_EQ(KimWaveletEQ(work.Get(), 0, gains, nullptr, nullptr, nullptr), 1);
    const bool wide = KIMbpp(original) == 48;
    const auto sample = [wide](HIMAGE image, int y, int i) -> int {
      const BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
      return wide ? reinterpret_cast<const WORD*>(row)[i] : row[i];
    };
    for (int k = 0; k < 3; ++k) {
      std::vector<float> plane(70 * 60), expected(70 * 60);
      for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 70; ++x) plane[y * 70 + x] = sample(original, y, 3 * x + k);
      }
      CTrous_C trous;
      ASSERT_EQ(trous.Init(70, 60, 5), 1);
      ASSERT_EQ(trous.Decompose(plane.data(), 70, 60, 5), 1);
      trous.Reconstruct(expected.data(), 70, 60, 4);
      int worst = 0;
      for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 70; ++x) {
          const float e = std::clamp(expected[y * 70 + x] + 0.5f, 0.f, wide ? 65535.f : 255.f);
          worst = std::max(worst, std::abs(sample(work.Get(), y, 3 * x + k) - static_cast<int>(e)));
        }
      }
      EXPECT_LE(worst, 1) << KIMbpp(original) << " channel " << k;
    }
  }
}

// In Lab a grey picture has no colour detail to remove: colour gains 0 bring it back within the
// conversions' rounding. Other depths and gains that are not finite numbers are refused.
TEST(KimWaveletEQ, LabColourGainsAndRefusals) {
  const KimImageRef grey(KimCreateImageEx(40, 30, 24, 0, 0));
  std::mt19937 random(6);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) std::memset(imageops_test::Row(grey.Get(), y) + 3 * x, 40 + random() % 180, 3);
  }
  const KimImageRef work(Copy(grey.Get()));
  const float ones[5] = {1, 1, 1, 1, 1}, none[5] = {0, 0, 0, 0, 0};
  ASSERT_EQ(KimWaveletEQ(work.Get(), 1, ones, none, nullptr, nullptr), 1);
  EXPECT_LE(imageops_test::Compare(work.Get(), grey.Get(), 0).largest, 1);

  const float bad[5] = {1, NAN, 1, 1, 1};
  const KimImageRef eight(RandomPicture(10, 10, 8, 1));
  EXPECT_EQ(KimWaveletEQ(work.Get(), 0, bad, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KimWaveletEQ(work.Get(), 1, ones, bad, nullptr, nullptr), 0);
  EXPECT_EQ(KimWaveletEQ(work.Get(), 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KimWaveletEQ(eight.Get(), 0, none, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KimWaveletEQ(0, 0, none, nullptr, nullptr, nullptr), 0);
}

}  // namespace
