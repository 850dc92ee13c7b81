// SPDX-License-Identifier: GPL-3.0-or-later
// The image pair's preview: the second photo copied below the turn threshold and turned onto
// white above it, scaled to the first photo's working scale, the overlay at opacity 0 and 100,
// the cut to the common area, the zoom limits; and the full-size pair read again from files
// that ImageMagick writes, both cut where the alignment puts them, as ImageMagick's own crops
// of the same files show, at one size when the scaled copy falls a pixel short; and the sepia
// of the pair against ImageMagick's -sepia-tone, loosely.
#include "klu/wizards/image_pair/pair_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "kba/kim_image_ref.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::RunTool;
using imageops_test::Sample;

HIMAGE Flat(int w, int h, int level) {
  const HIMAGE image = KIMCreateImage(w, h, 24);
  std::fill(KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image), static_cast<BYTE>(level));
  return image;
}

// A record whose slots hold the images as preview and working copy, with their factors.
class PairPreviewTest : public testing::Test {
 protected:
  void SetUp() override {
    data_.Init();
    preview_.data = &data_;
  }
  void TearDown() override { data_.Free(); }
  static void Fill(PairImage* slot, HIMAGE preview, HIMAGE work, float factor) {
    slot->preview = preview, slot->work = work, slot->previewFactor = factor;
    slot->previewWidth = KIMWidth(preview), slot->previewHeight = KIMHeight(preview);
  }
  PairData data_{};
  CCreatePair preview_;
};

TEST_F(PairPreviewTest, TheSecondPhotoTurnsOnlyBeyondTheThresholdOntoWhite) {
  const HIMAGE ramp = KIMCreateImage(600, 400, 24);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x) std::fill_n(imageops_test::PixelAt(ramp, x, y), 3, static_cast<BYTE>(x / 3 + y / 4));
  Fill(&data_.first, Flat(600, 400, 100), Flat(600, 400, 100), 1);
  Fill(&data_.second, ramp, KIMCreateImageFrom(ramp, 0), 1);
  data_.angle = 0.1f;
  preview_.LoadAlignment(true);
  ASSERT_TRUE(preview_.secondTransformed);
  EXPECT_EQ(imageops_test::PixelBytes(preview_.secondTransformed), imageops_test::PixelBytes(ramp))
      << "a copy below the threshold";
  data_.angle = 0.3f;
  preview_.LoadAlignment(true);
  ASSERT_TRUE(preview_.secondTransformed);
  EXPECT_GT(KIMWidth(preview_.secondTransformed), 600);
  EXPECT_EQ(Sample(preview_.secondTransformed, 0, 0, 1), 255) << "turned onto white";
}

TEST_F(PairPreviewTest, TheSecondPhotoTakesTheFirstOnesWorkingScale) {
  Fill(&data_.first, Flat(400, 300, 100), Flat(800, 600, 100), 0.25f);
  Fill(&data_.second, Flat(400, 300, 50), Flat(700, 525, 50), 400.0f / 700);
  preview_.LoadAlignment(true);
  ASSERT_EQ(preview_.secondSource, data_.second.work);
  ASSERT_TRUE(preview_.secondTransformed);
  EXPECT_EQ(KIMWidth(preview_.secondTransformed), 800) << "700 working pixels times 2 / 1.75";
}

TEST_F(PairPreviewTest, TheOverlayShowsEitherPhotoAtTheEndsOfTheOpacity) {
  Fill(&data_.first, Flat(40, 30, 200), Flat(40, 30, 200), 1);
  Fill(&data_.second, Flat(40, 30, 80), Flat(40, 30, 80), 1);
  data_.cropToCommonArea = 0;
  data_.dx = 10, data_.dy = 0;
  const std::pair<int, std::pair<int, int>> cases[] = {{0, {200, 0}}, {100, {0, 80}}};
  for (const auto& [opacity, levels] : cases) {
    data_.opacity = opacity;
    preview_.Refresh(true);
    ASSERT_TRUE(preview_.composite);
    EXPECT_EQ(preview_.compositeWidth, 50);
    EXPECT_EQ(Sample(preview_.composite, 2, 5, 0), levels.first) << "the first alone at " << opacity;
    EXPECT_EQ(Sample(preview_.composite, 45, 5, 0), levels.second) << "the second alone at " << opacity;
  }
}

TEST_F(PairPreviewTest, TheCutKeepsTheAreaBothPhotosCoverAndRecordsIt) {
  Fill(&data_.first, Flat(400, 300, 200), Flat(800, 600, 200), 0.5f);
  Fill(&data_.second, Flat(400, 300, 80), Flat(800, 600, 80), 0.5f);
  data_.dx = 5;  // ten working pixels to the right
  preview_.Refresh(true);
  EXPECT_EQ(preview_.compositeWidth, 800 - 10);
  EXPECT_EQ(preview_.compositeHeight, 600);
  EXPECT_EQ(preview_.commonArea.left, 5);
  EXPECT_EQ(preview_.commonArea.right, 400);
  data_.cropToCommonArea = 0;
  preview_.Refresh(false);
  EXPECT_EQ(preview_.compositeWidth, 810) << "the whole canvas without the cut";
}

TEST_F(PairPreviewTest, ZoomStepsStopAtTheirLimits) {
  const struct {
    float from;
    bool in;
    float to;
  } cases[] = {{8.6f, true, 10.75f}, {10.75f, true, 10.75f}, {0.12f, false, 0.096f}, {0.096f, false, 0.096f}};
  for (const auto& c : cases) {
    preview_.zoom = c.from;
    preview_.fitMode = 1;
    c.in ? preview_.ZoomIn() : preview_.ZoomOut();
    EXPECT_FLOAT_EQ(preview_.zoom, c.to) << c.from;
    EXPECT_EQ(preview_.fitMode, 0);
  }
}

// Two 1600 x 1200 photos of one scene, the first's preview factor 0.25; dx -12.4 and dy 3.6
// put the first cut at ((L - 12) / 0.25, T / 0.25) and the second at (L / 0.25, (T - 4) / 0.25).
TEST_F(PairPreviewTest, TheFullSizePairIsCutWhereTheAlignmentPutsIt) {
  const fs::path dir = kelvo::test::MakeTempDir("pair_final");
  const fs::path scene = dir / "scene.png", copy = dir / "copy.png";
  RunTool(
      {"convert", "-seed", "2", "-size", "1600x1200", "plasma:fractal", "-blur", "0x1", "-depth", "8", scene.string()});
  fs::copy_file(scene, copy);
  for (auto [slot, path] : {std::pair{&data_.first, scene}, std::pair{&data_.second, copy}}) {
    std::wcsncpy(slot->path, path.wstring().c_str(), 259);
    slot->previewFactor = 0.25f;
  }
  data_.dx = -12.4f, data_.dy = 3.6f;
  preview_.commonArea = RECT{40, 30, 240, 180};
  ASSERT_TRUE(preview_.ComputeFinalPair());
  ASSERT_TRUE(data_.resultFirst && data_.resultSecond);
  EXPECT_EQ(KIMWidth(data_.resultFirst), 800);
  EXPECT_EQ(KIMHeight(data_.resultFirst), 600);
  EXPECT_EQ(KIMWidth(data_.resultSecond), 800);
  EXPECT_EQ(KIMHeight(data_.resultSecond), 600);
  // ImageMagick's crops of the scene at the expected places and one shifted by 8 pixels.
  const auto crop = [&](int x, int y) {
    const fs::path out = dir / ("crop" + std::to_string(x) + "_" + std::to_string(y) + ".ppm");
    RunTool({"convert", scene.string(), "-crop", "800x600+" + std::to_string(x) + "+" + std::to_string(y), "+repage",
             out.string()});
    return KimImageRef(imageops_test::ReadPicture(out));
  };
  const auto same = [](HIMAGE a, HIMAGE b) {
    double sum = 0;
    for (int y = 0; y < 600; y += 3)
      for (int x = 0; x < 800; x += 3) sum += std::abs(Sample(a, x, y, 1) - Sample(b, x, y, 1));
    return sum / (267.0 * 200);
  };
  const KimImageRef firstAt(crop(112, 120)), secondAt(crop(160, 104)), secondOff(crop(168, 104));
  EXPECT_EQ(same(data_.resultFirst, firstAt.Get()), 0) << "the first photo is only cut";
  const double near = same(data_.resultSecond, secondAt.Get()), off = same(data_.resultSecond, secondOff.Get());
  std::printf("second cut against ImageMagick's: %.2f levels at the place, %.2f eight pixels off\n", near, off);
  EXPECT_LT(near * 3, off);

  std::wcsncpy(data_.first.path, (dir / "missing.png").wstring().c_str(), 259);
  EXPECT_FALSE(preview_.ComputeFinalPair()) << "a photo that does not load";
}

// The first photo, a grey scene, toned at the wizard's initial strength of 20 against
// ImageMagick's -sepia-tone 80% of the same file. The two toners are built differently (a grey
// picture under a fixed darker, flatter curve, its red raised and its blue lowered by the
// strength, against per-channel ramps from a threshold and a stretch to the full range; and
// colours are made grey by other rules, hence the grey scene), so they agree only loosely: both
// are warm, ours red over green over blue in every pixel, both keep the order of the grey
// levels (their green channels correlate above 0.95, measured 0.99), and their PSNR, about
// 17.5 dB, stays above 15.
TEST_F(PairPreviewTest, SepiaTonesThePhotoAsImageMagicksSepiaToneLooselyDoes) {
  const fs::path dir = kelvo::test::MakeTempDir("pair_sepia");
  const fs::path scene = dir / "scene.png", toned = dir / "toned.ppm";
  RunTool({"convert", "-seed", "2", "-size", "400x300", "plasma:fractal", "-blur", "0x1", "-colorspace", "gray",
           "-type", "TrueColor", "-depth", "8", scene.string()});
  RunTool(
      {"convert", scene.string(), "-colorspace", "sRGB", "-type", "TrueColor", "-sepia-tone", "80%", toned.string()});
  for (PairImage* slot : {&data_.first, &data_.second}) {
    std::wcsncpy(slot->path, scene.wstring().c_str(), 259);
    slot->previewFactor = 1.0f;
  }
  data_.scale = 1;
  data_.sepiaFirst = 1, data_.sepiaStrength = 20;
  preview_.commonArea = RECT{0, 0, 400, 300};
  ASSERT_TRUE(preview_.ComputeFinalPair());
  const HIMAGE ours = data_.resultFirst;
  const KimImageRef theirs(imageops_test::ReadPicture(toned));
  ASSERT_TRUE(theirs);
  ASSERT_EQ(KIMWidth(ours), 400);
  ASSERT_EQ(KIMHeight(ours), 300);
  int cold = 0;
  double squares = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, warmth[2] = {0, 0};
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      if (Sample(ours, x, y, 0) < Sample(ours, x, y, 1) || Sample(ours, x, y, 1) < Sample(ours, x, y, 2)) ++cold;
      for (int c = 0; c < 3; ++c) {
        const double d = Sample(ours, x, y, c) - Sample(theirs.Get(), x, y, c);
        squares += d * d;
      }
      warmth[0] += Sample(ours, x, y, 0) - Sample(ours, x, y, 2);
      warmth[1] += Sample(theirs.Get(), x, y, 0) - Sample(theirs.Get(), x, y, 2);
      const double a = Sample(ours, x, y, 1), b = Sample(theirs.Get(), x, y, 1);
      sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
    }
  }
  const double n = 400.0 * 300, psnr = 10 * std::log10(255.0 * 255 / (squares / (3 * n)));
  const double correlation = (sab - sa * sb / n) / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
  std::printf("sepia against -sepia-tone 80%%: PSNR %.2f dB, green correlation %.4f, red over blue %.1f and %.1f\n",
              psnr, correlation, warmth[0] / n, warmth[1] / n);
  EXPECT_EQ(cold, 0) << "pixels that are not warm";
  EXPECT_GT(warmth[0] / n, 20) << "toned";
  EXPECT_GT(warmth[1] / n, 20) << "ImageMagick's toned too";
  EXPECT_GT(correlation, 0.95);
  EXPECT_GT(psnr, 15);
}

// A 720 x 480 scene and its 600 x 400 copy, which the scale of 1.2 brings a pixel short of the
// scene: both photos of the pair are cut to the size both hold.
TEST_F(PairPreviewTest, ThePairComesOutAtOneSizeWhenTheScaledCopyFallsShort) {
  const fs::path dir = kelvo::test::MakeTempDir("pair_short");
  const fs::path scene = dir / "scene.png", copy = dir / "copy.png";
  RunTool({"convert", "-seed", "4", "-size", "720x480", "plasma:fractal", "-depth", "8", scene.string()});
  RunTool({"convert", scene.string(), "-resize", "600x400!", copy.string()});
  std::wcsncpy(data_.first.path, scene.wstring().c_str(), 259);
  std::wcsncpy(data_.second.path, copy.wstring().c_str(), 259);
  data_.first.previewFactor = 400.0f / 720, data_.second.previewFactor = 400.0f / 600;
  preview_.commonArea = RECT{0, 0, 400, 267};
  ASSERT_TRUE(preview_.ComputeFinalPair());
  EXPECT_EQ(KIMWidth(data_.resultFirst), KIMWidth(data_.resultSecond));
  EXPECT_EQ(KIMHeight(data_.resultFirst), KIMHeight(data_.resultSecond));
  EXPECT_NEAR(KIMWidth(data_.resultFirst), 720, 1);
  EXPECT_NEAR(KIMHeight(data_.resultFirst), 480, 1);
}

}  // namespace
