// SPDX-License-Identifier: GPL-3.0-or-later
// Moving objects removed from several shots: the feather radii, the mean difference weights by
// position, the merge that keeps the shot agreeing best, hand-made rectangles (inclusive,
// counted from the top, later over earlier, each with its own feather), the full-size pass and
// its failure, and against ImageMagick's median a square crossing the scene that leaves no trace
// (and shows once per shot in the mode that keeps every moving object).
#include "klu/wizards/align/remove_movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::RunTool;
using imageops_test::Sample;

constexpr int kWidth = 40, kHeight = 30;

HIMAGE Flat(int level) {
  const HIMAGE image = KIMCreateImage(kWidth, kHeight, 24);
  std::fill(KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image), static_cast<BYTE>(level));
  return image;
}

// A set of flat shots of the levels; a square of the level given beside one paints rows and
// columns from..to of that shot.
struct Square {
  int shot, from, to, level;
};
void FillSet(CWizardImageSet* set, const std::vector<int>& levels, const std::vector<Square>& squares = {}) {
  for (int level : levels) set->AddImage(L"", KimImageRef(Flat(level)).Get());
  for (const Square& s : squares) {
    const HIMAGE work = set->GetWorkImage(s.shot);
    for (int y = s.from; y <= s.to; ++y)
      for (int x = s.from; x <= s.to; ++x)
        std::fill_n(imageops_test::PixelAt(work, x, y), 3, static_cast<BYTE>(s.level));
  }
}

TEST(RemoveMovement, FeatherValuesGiveTheirBlurRadii) {
  // In single precision 10 gives 2.8000002, not 2.8.
  const std::pair<int, double> cases[] = {
      {0, 0}, {1, 1.001}, {2, 1.2000000476837158}, {10, 2.8000001907348633}, {100, 20.80000114440918}};
  for (const auto& [feather, radius] : cases) EXPECT_DOUBLE_EQ(FeatherRadius(feather), radius) << feather;
}

TEST(RemoveMovement, TheMeanDifferenceWeighsEachShotByItsPosition) {
  CWizardImageSet set;
  FillSet(&set, {0, 30, 60});
  // Shot 0: differences 90 and 180 (three channels), the second blended in at 255 / 3 = 85.
  // Shot 2: differences 180 and 90, the second at 255 / 2 = 127.
  const std::pair<int, int> cases[] = {{0, (180 * 85 + 90 * 170) / 255}, {1, 90}, {2, (90 * 127 + 180 * 128) / 255}};
  for (const auto& [index, expected] : cases) {
    const KimImageRef map(MeanDifferenceMap(set, index));
    ASSERT_TRUE(map);
    EXPECT_EQ(Sample(map.Get(), 3, 3, 0), expected) << index;
  }
}

TEST(RemoveMovement, EachPlaceIsTakenFromTheShotThatAgreesWithTheOthers) {
  // Shot 0 carries a square at 5..9, shot 1 one at 20..24; shot 2 is clean everywhere.
  CWizardImageSet set;
  FillSet(&set, {100, 100, 100}, {{0, 5, 9, 200}, {1, 20, 24, 200}});
  RemoveMovementOptions options;
  options.feather = 0;
  ASSERT_TRUE(ComputeRemoveMovement(&set, options, {}, false, nullptr));
  const HIMAGE result = set.GetResultImage();
  for (int at : {7, 22, 15}) EXPECT_EQ(Sample(result, at, at, 1), 100) << at;
  for (int i = 0; i < 3; ++i) EXPECT_NE(set.GetExtraImage(i), HIMAGE{0}) << "the map of shot " << i << " is kept";
}

TEST(RemoveMovement, MapsOfEarlierWorkingImagesAreMadeAgain) {
  CWizardImageSet set;
  FillSet(&set, {100, 100, 100});
  uint64_t fingerprint = 0;
  ASSERT_TRUE(ComputeRemoveMovement(&set, {0, false}, {}, false, nullptr, &fingerprint));
  // The points page gives the first shot a new working image, with a square in it.
  const HIMAGE moved = KIMCreateImageFrom(set.GetWorkImage(0), 0);
  for (int y = 12; y <= 16; ++y)
    for (int x = 12; x <= 16; ++x) std::fill_n(imageops_test::PixelAt(moved, x, y), 3, BYTE{220});
  set.SetAlignedImage(0, moved, true);
  ASSERT_TRUE(ComputeRemoveMovement(&set, {0, false}, {}, false, nullptr, &fingerprint));
  EXPECT_EQ(Sample(set.GetResultImage(), 14, 14, 0), 100) << "the new square is removed";
}

TEST(RemoveMovement, TwoShotsKeepTheFirst) {
  // Both shots are as far from each other: neither agrees better anywhere.
  CWizardImageSet set;
  FillSet(&set, {100, 100}, {{1, 5, 9, 200}});
  ASSERT_TRUE(ComputeRemoveMovement(&set, {}, {}, false, nullptr));
  EXPECT_EQ(Sample(set.GetResultImage(), 7, 7, 2), 100);
}

TEST(RemoveMovement, HandMadeRectanglesPasteTheirShotLaterOverEarlier) {
  CWizardImageSet set;
  FillSet(&set, {100, 110, 120});  // the mean differences all stay below 50: the result is shot 0
  const std::vector<ManualRegion> regions = {{0, 0, 9, 4, 1, 0}, {5, 2, 14, 8, 2, 0}, {30, 20, 30, 20, 1, 0}};
  ASSERT_TRUE(ComputeRemoveMovement(&set, {0, false}, regions, false, nullptr));
  const HIMAGE result = set.GetResultImage();
  struct Case {
    int x, y, level;
  } const cases[] = {{0, 0, 110},  {9, 4, 120},   {2, 4, 110},   {2, 5, 100},   {14, 8, 120},
                     {15, 8, 100}, {30, 20, 110}, {31, 20, 100}, {30, 21, 100}, {20, 15, 100}};
  for (const Case& c : cases) EXPECT_EQ(Sample(result, c.x, c.y, 0), c.level) << c.x << ", " << c.y;
}

TEST(RemoveMovement, ARegionKeepsItsOwnFeather) {
  CWizardImageSet set;
  FillSet(&set, {100, 200});
  ASSERT_TRUE(ComputeRemoveMovement(&set, {0, false}, {{2, 2, 37, 27, 1, 10}}, false, nullptr));
  const int edge = Sample(set.GetResultImage(), 2, 15, 0), inside = Sample(set.GetResultImage(), 20, 15, 0);
  EXPECT_GT(edge, 100);
  EXPECT_LT(edge, 200) << "the feathered edge lies between the shots";
  EXPECT_EQ(inside, 200);

  // Made by hand on the preview, with the value in force then.
  ASSERT_TRUE(ComputeRemoveMovement(&set, {0, false}, {}, false, nullptr));
  ASSERT_TRUE(PasteRegionIntoResult(&set, {10, 10, 29, 19, 1, 0}));
  EXPECT_EQ(Sample(set.GetResultImage(), 10, 15, 0), 200) << "a region of feather 0 has a hard edge";
  EXPECT_EQ(Sample(set.GetResultImage(), 9, 15, 0), 100);
}

class MovingSquare : public testing::Test {
 protected:
  static constexpr int kShots = 5;
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("remove_movement");
    scene_ = dir_ / "scene.ppm";
    RunTool({"convert", "-seed", "3", "-size", "400x240", "plasma:fractal", "-blur", "0x2", "-depth", "8",
             scene_.string()});
    for (int k = 0; k < kShots; ++k) {
      shots_.push_back(dir_ / ("shot" + std::to_string(k) + ".png"));
      RunTool({"convert", scene_.string(), "-fill", "rgb(250,20,200)", "-draw", "rectangle " + SquareOf(k), "-depth",
               "8", shots_.back().string()});
      ASSERT_TRUE(set_.LoadImage(set_.AddImage(shots_.back().wstring().c_str(), 0), 0));
    }
  }
  // The square of shot k crosses the scene from left to right.
  static std::string SquareOf(int k) {
    return std::to_string(30 + 70 * k) + ",90 " + std::to_string(30 + 70 * k + 50) + ",140";
  }
  static int CentreX(int k) { return 30 + 70 * k + 25; }
  static double Psnr(HIMAGE a, HIMAGE b) {
    double sum = 0;
    for (int y = 0; y < KIMHeight(a); ++y)
      for (int x = 0; x < KIMWidth(a); ++x)
        for (int c = 0; c < 3; ++c) sum += std::pow(Sample(a, x, y, c) - Sample(b, x, y, c), 2);
    return 10 * std::log10(255.0 * 255.0 * 3 * KIMWidth(a) * KIMHeight(a) / std::max(sum, 1e-9));
  }
  static bool Magenta(HIMAGE image, int x, int y) {
    return Sample(image, x, y, 0) == 250 && Sample(image, x, y, 1) == 20 && Sample(image, x, y, 2) == 200;
  }

  fs::path dir_, scene_;
  std::vector<fs::path> shots_;
  CWizardImageSet set_;
};

TEST_F(MovingSquare, TheCleanPlateMatchesTheMedianOfTheShotsWithoutATraceOfTheSquare) {
  std::vector<std::string> arguments{"convert"};
  for (const fs::path& shot : shots_) arguments.push_back(shot.string());
  arguments.insert(arguments.end(), {"-evaluate-sequence", "median", (dir_ / "median.ppm").string()});
  RunTool(arguments);
  const KimImageRef median(imageops_test::ReadPicture(dir_ / "median.ppm"));
  ASSERT_TRUE(median);
  ASSERT_TRUE(ComputeRemoveMovement(&set_, {}, {}, false, nullptr));
  const HIMAGE plate = set_.GetResultImage();
  const double psnr = Psnr(plate, median.Get());
  std::printf("clean plate against the median: %.2f dB\n", psnr);
  EXPECT_GT(psnr, 40);
  for (int k = 0; k < kShots; ++k) EXPECT_FALSE(Magenta(plate, CentreX(k), 115)) << "the square of shot " << k;

  // The full-size pass reads the photos again and gives the same plate.
  ASSERT_TRUE(ComputeRemoveMovement(&set_, {}, {}, true, nullptr));
  EXPECT_GT(Psnr(set_.GetResultImage(), median.Get()), 40);
}

TEST_F(MovingSquare, EveryMovingObjectShowsOncePerShot) {
  ASSERT_TRUE(ComputeRemoveMovement(&set_, {10, true}, {}, false, nullptr));
  for (int k = 0; k < kShots; ++k)
    EXPECT_TRUE(Magenta(set_.GetResultImage(), CentreX(k), 115)) << "the square of shot " << k;
  EXPECT_FALSE(Magenta(set_.GetResultImage(), CentreX(0) + 35, 115)) << "between two squares the scene shows";
}

TEST_F(MovingSquare, AFullSizePassThatCannotLoadAShotKeepsThePreview) {
  ASSERT_TRUE(ComputeRemoveMovement(&set_, {}, {}, false, nullptr));
  const HIMAGE preview = set_.GetResultImage();
  fs::remove(shots_[3]);
  EXPECT_FALSE(ComputeRemoveMovement(&set_, {}, {}, true, nullptr));
  EXPECT_EQ(set_.GetResultImage(), preview);
}

}  // namespace
