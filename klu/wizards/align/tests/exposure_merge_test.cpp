// SPDX-License-Identifier: GPL-3.0-or-later
// The combination of several exposures: the difference cut in single precision, the running
// weights, less noise than one frame against a clean scene, agreement with ImageMagick's mean
// of the aligned frames, and no ghost of a square that moved in one frame.
#include "klu/wizards/align/exposure_merge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/wizards/align/align_preview_control.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::RunTool;
using imageops_test::Sample;

TEST(ExposureMerge, TheDifferenceCutUsesTheSinglePrecisionFactor) {
  // 50 x 2.55 is 127.4999... in double precision but 127.5 in single, which rounds to 128.
  const std::pair<int, int> cases[] = {{0, 255}, {75, 64}, {100, 0}, {65, 89}, {50, 127}, {90, 25}};
  for (const auto& [threshold, cut] : cases) EXPECT_EQ(DifferenceCut(threshold), cut) << threshold;
}

HIMAGE Flat(int level) {
  const HIMAGE image = KIMCreateImage(40, 30, 24);
  std::fill(KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image), static_cast<BYTE>(level));
  return image;
}

// Without the difference test the photos are a running average of integer weights 127, 85, 63.
TEST(ExposureMerge, PhotosAreAddedWithTheRunningWeights) {
  CWizardImageSet set;
  for (int level : {100, 200, 40, 220}) set.AddImage(L"", KimImageRef(Flat(level)).Get());
  MultiexposureSettings settings;
  settings.sharpen = 0;
  settings.removeDifferences = 0;
  const int expected[] = {100, 149, 112, 138};  // (p w + (255 - w) a) / 255 step by step
  for (int n = 1; n <= 4; ++n) {
    CWizardImageSet part;
    for (int i = 0; i < n; ++i) {
      HIMAGE full = 0;
      set.GetWorkingImages(i, nullptr, nullptr, &full);
      part.AddImage(L"", full);
    }
    const KimImageRef result(CombineExposures(part, settings, false, nullptr));
    ASSERT_TRUE(result);
    EXPECT_EQ(Sample(result.Get(), 5, 5, 0), expected[n - 1]) << n << " photos";
  }
}

class ExposureSeries : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("exposures");
    clean_ = dir_ / "clean.png";
    RunTool({"convert", "-seed", "4", "-size", "600x400", "plasma:fractal", "-blur", "0x2", "-depth", "8",
             clean_.string()});
  }
  // The clean scene shifted by (dx, dy), with Gaussian noise of the seed, a square of the
  // colour drawn at (x, y) when asked.
  std::wstring Frame(int k, double dx, double dy, int seed, const std::string& square = "") {
    const fs::path out = dir_ / ("frame" + std::to_string(k) + ".png");
    std::vector<std::string> arguments{"convert", clean_.string(), "-virtual-pixel", "edge", "-distort", "SRT",
                                       "300.5,200.5 1 0 " + std::to_string(300.5 + dx) + "," + std::to_string(200.5 + dy)};
    if (!square.empty()) arguments.insert(arguments.end(), {"-fill", "red", "-draw", "rectangle " + square});
    if (seed) arguments.insert(arguments.end(), {"-seed", std::to_string(seed), "-attenuate", "0.6", "+noise", "Gaussian"});
    arguments.insert(arguments.end(), {"-depth", "8", out.string()});
    RunTool(arguments);
    return out.wstring();
  }
  void Load(CWizardImageSet* set, const std::vector<std::wstring>& frames) {
    for (const std::wstring& f : frames) ASSERT_TRUE(set->LoadImage(set->AddImage(f.c_str(), 0), 0));
    CAlignPreviewControl holder;
    holder.m_pImageSet = set;
    ASSERT_EQ(holder.AutoAlignAll(false, false, false), 1);
  }
  static double Psnr(HIMAGE a, HIMAGE b, const RECT& r) {
    double sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        for (int c = 0; c < 3; ++c) {
          const double d = Sample(a, x, y, c) - Sample(b, x, y, c);
          sum += d * d;
        }
    return 10 * std::log10(255.0 * 255.0 * 3 * (r.right - r.left) * (r.bottom - r.top) / std::max(sum, 1e-9));
  }

  fs::path dir_, clean_;
};

TEST_F(ExposureSeries, FiveNoisyFramesGiveLessNoiseAndAgreeWithTheMeanOfTheAlignedFrames) {
  const double shifts[5][2] = {{0, 0}, {2, -1}, {-1, 3}, {3, 2}, {-2, -2}};
  std::vector<std::wstring> frames;
  for (int k = 0; k < 5; ++k) frames.push_back(Frame(k, shifts[k][0], shifts[k][1], 10 + k));
  CWizardImageSet set;
  Load(&set, frames);
  RECT crop;
  HIMAGE full = 0;
  set.GetWorkingImages(0, nullptr, nullptr, &full);
  set.GetCropRect(&crop, full);
  crop.right = std::min<LONG>(crop.right, 599), crop.bottom = std::min<LONG>(crop.bottom, 399);
  const KimImageRef clean(imageops_test::ReadPicture([&] {
    RunTool({"convert", clean_.string(), (dir_ / "clean.ppm").string()});
    return dir_ / "clean.ppm";
  }()));

  MultiexposureSettings settings;
  settings.sharpen = 0;
  const KimImageRef result(CombineExposures(set, settings, false, nullptr));
  ASSERT_TRUE(result);
  const double single = Psnr(full, clean.Get(), crop), combined = Psnr(result.Get(), clean.Get(), crop);
  EXPECT_GT(combined - single, 5) << "one frame " << single << " dB, combined " << combined << " dB";

  // ImageMagick's mean of the aligned frames; the running weights truncate at every step, so the
  // two may differ by a few levels.
  std::vector<std::string> arguments{"convert"};
  for (int i = 0; i < set.GetCount(); ++i) {
    const fs::path aligned = dir_ / ("aligned" + std::to_string(i) + ".ppm");
    imageops_test::WritePicture(set.GetWorkImage(i), aligned);
    arguments.push_back(aligned.string());
  }
  arguments.insert(arguments.end(), {"-evaluate-sequence", "mean", (dir_ / "mean.ppm").string()});
  RunTool(arguments);
  const KimImageRef mean(imageops_test::ReadPicture(dir_ / "mean.ppm"));
  settings.removeDifferences = 0;
  const KimImageRef average(CombineExposures(set, settings, false, nullptr));
  EXPECT_GT(Psnr(average.Get(), mean.Get(), crop), 40);
}

TEST_F(ExposureSeries, ASquareThatMovedInOneFrameLeavesNoGhost) {
  std::vector<std::wstring> frames;
  for (int k = 0; k < 5; ++k) frames.push_back(Frame(k, 0, 0, 0, k == 3 ? "400,100 460,160" : ""));
  CWizardImageSet set;
  Load(&set, frames);
  MultiexposureSettings settings;
  settings.sharpen = 0;
  HIMAGE first = 0;
  set.GetWorkingImages(0, nullptr, nullptr, &first);
  const RECT inside{410, 110, 450, 150};
  const KimImageRef kept(CombineExposures(set, settings, false, nullptr));
  EXPECT_GT(Psnr(kept.Get(), first, inside), 40) << "the first photo is kept where the square was";
  settings.removeDifferences = 0;
  const KimImageRef ghost(CombineExposures(set, settings, false, nullptr));
  EXPECT_LT(Psnr(ghost.Get(), first, inside), 25) << "a plain average shows the square";
}

}  // namespace
