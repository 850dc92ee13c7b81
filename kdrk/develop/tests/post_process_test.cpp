// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/post_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "kdrk/develop/post_processing.h"
#include "tests/support/started_library.h"

namespace kdrk {
namespace {

// Runs the whole post-processing chain on a small random picture and checks both the pixels and
// the number of stages. Tests start from settings that change nothing and switch on single steps,
// so a difference in the samples belongs to a known step. Run ties the parts together: it asks
// PostProcessStages for the count, stores it in the progress account, runs PostProcess and expects
// the account to have advanced by exactly that many stages. The last two tests build their own
// job, to count stages without a picture and to stop the chain early.
constexpr int kWidth = 16, kHeight = 12;

HIMAGE Picture() {
  HIMAGE image = KimCreateImageEx(kWidth, kHeight, 48, 0, 1);
  std::mt19937 random(3);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(image) + y * KIMGetScanBytes(image));
    // Samples lie in 2000..61999, away from both ends of the range, so small deviations are not
    // hidden by clamping at 0 or 65535. The fixed seed makes every run use the same picture.
    for (int i = 0; i < 3 * kWidth; ++i) row[i] = static_cast<uint16_t>(random() % 60000 + 2000);
  }
  return image;
}

std::vector<uint16_t> Samples(HIMAGE image) {
  std::vector<uint16_t> samples;
  for (int y = 0; y < kHeight; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(KIMGetBits(image) + y * KIMGetScanBytes(image));
    // Only the samples are copied, so padding at the end of a scan line cannot affect a
    // comparison.
    samples.insert(samples.end(), row, row + 3 * kWidth);
  }
  return samples;
}

// Settings that change nothing (the default sharpening switched off), with the linear output
// space so that pixels keep their values.
CParamLib Neutral() {
  CParamLib settings;
  settings.SetInt(17, 4, 0);
  settings.SetInt(56, 0, 0);
  return settings;
}

class DevelopPostProcess : public StartedLibrary {
 protected:
  // Runs the chain; the samples before and after.
  std::pair<std::vector<uint16_t>, std::vector<uint16_t>> Run(const CParamLib& settings, int expected_stages) {
    HIMAGE image = Picture();
    const std::vector<uint16_t> before = Samples(image);
    tagProgressAccount account;
    PostProcessJob job{&settings, kCapabilityMosaic, 1, false, &account, nullptr, kWidth, kHeight};
    EXPECT_EQ(PostProcessStages(job), expected_stages);
    // The total has to be in the account before the chain runs, because progress is reported as a
    // share of it.
    account.stages = expected_stages;
    EXPECT_EQ(PostProcess(image, job), 0);
    // The count and the chain must agree on which steps run: a step that runs uncounted, or is
    // counted and then skipped, fails here.
    EXPECT_EQ(account.stage, expected_stages);
    std::vector<uint16_t> after = Samples(image);
    KIMDeleteImage(image);
    return {before, after};
  }
};

TEST_F(DevelopPostProcess, NeutralSettingsChangeNothingAndCountNoStage) {
  CParamLib settings = Neutral();
  // With parameter 15 left at its default, two artifact passes would run on a mosaic picture and
  // alter the samples.
  settings.SetInt(15, 0, 0);
  const auto [before, after] = Run(settings, 0);
  EXPECT_EQ(before, after);
}

TEST_F(DevelopPostProcess, SaturationZeroGivesEachPixelTheMeanOfItsChannels) {
  CParamLib settings = Neutral();
  settings.SetInt(15, 0, 0);
  settings.SetInt(8, 0, 0);
  const auto [before, after] = Run(settings, 1);
  for (size_t i = 0; i < before.size(); i += 3) {
    const double mean = (before[i] + before[i + 1] + before[i + 2]) / 3.0;
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(after[i + c], mean, 1.0) << i;
  }
}

TEST_F(DevelopPostProcess, GreyWeightsMixTheChannels) {
  CParamLib settings = Neutral();
  settings.SetInt(15, 0, 0);
  settings.SetInt(64, 1, 0);
  const auto [before, after] = Run(settings, 1);  // 30, 59, 11 of red, green, blue
  for (size_t i = 0; i < before.size(); i += 3) {
    // Samples are stored blue, green, red, so the first one takes the 11 percent weight. A pixel
    // of 10000, 20000, 30000 gives 1100 + 11800 + 9000 = 21900.
    const double grey = 0.11 * before[i] + 0.59 * before[i + 1] + 0.30 * before[i + 2];
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(after[i + c], grey, 1.0) << i;
  }
  // With all three weights at zero the grey step drops out of the count, although parameter 64 is
  // still on.
  settings.SetInt(42, 0, 0);
  settings.SetInt(43, 0, 0);
  settings.SetInt(44, 0, 0);
  Run(settings, 0);
}

TEST_F(DevelopPostProcess, TheToneCurveTableMapsEveryChannel) {
  CParamLib settings = Neutral();
  settings.SetInt(15, 0, 0);
  const ToneCurveBlock curve{sizeof(ToneCurveBlock), 3, {{0, 20}, {128, 100}, {255, 240}}};
  settings.SetBlock(41, &curve, 0);
  const auto [before, after] = Run(settings, 1);
  const std::vector<uint16_t> table = ToneCurveTable(curve);
  // The table has an entry for every 16-bit value and is indexed by the sample itself, so the
  // match is exact, without a tolerance.
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], table[before[i]]) << i;
}

TEST_F(DevelopPostProcess, StagesFollowScalePreviewAndTheMosaic) {
  CParamLib settings = Neutral();
  settings.SetInt(18, 40, 0);  // luminance noise
  PostProcessJob job{&settings, kCapabilityMosaic, 1, false, nullptr, nullptr, kWidth, kHeight};
  EXPECT_EQ(PostProcessStages(job), 2 + 1) << "two artifact passes and the noise step";
  job.preview = true;
  EXPECT_EQ(PostProcessStages(job), 1) << "previews use two artifact passes fewer";
  job.preview = false;
  // Fields are changed one at a time and set back afterwards, so each count shows the effect of a
  // single condition.
  job.scale = 2;
  EXPECT_EQ(PostProcessStages(job), 0) << "scaled previews skip noise and artifacts";
  job.scale = 1;
  job.capabilities = 0;
  EXPECT_EQ(PostProcessStages(job), 1) << "no artifact passes without a mosaic";
}

TEST_F(DevelopPostProcess, ANegativeProgressAnswerStopsTheChain) {
  CParamLib settings = Neutral();
  settings.SetInt(8, 0, 0);
  settings.SetInt(7, 30, 0);
  HIMAGE image = Picture();
  tagProgressAccount account;
  std::vector<int> reported;
  account.context = &reported;
  // A lambda without captures converts to the plain function pointer the account takes, so the
  // vector has to travel through context.
  account.progress = [](int done, int total, void* context) {
    static_cast<std::vector<int>*>(context)->push_back(done * 1000 + total);
    return -1;
  };
  PostProcessJob job{&settings, kCapabilityMosaic, 1, false, &account, nullptr, kWidth, kHeight};
  account.stages = PostProcessStages(job);
  ASSERT_EQ(account.stages, 4);  // two artifact passes, saturation, contrast
  EXPECT_EQ(PostProcess(image, job), -1);
  EXPECT_EQ(account.stage, 1);
  // The single entry also shows that the callback was not asked again after its negative answer.
  EXPECT_EQ(reported, std::vector<int>{25 * 1000 + 100}) << "the first of four stages is a quarter";
  KIMDeleteImage(image);
}

}  // namespace
}  // namespace kdrk
