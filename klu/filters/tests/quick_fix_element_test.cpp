// SPDX-License-Identifier: GPL-3.0-or-later
// The quick fix's decisions from the picture and from the EXIF ISO speed, Sharpness and
// Saturation of real JPEG files (written by exiftool), and the progress passes it reports.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_loading.h"
#include "klu/filters/quick_fix_element.h"
#include "klu/filters/tests/element_test_support.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace element_test;

class QuickFix : public StartedLibrary {};

struct ExifCase {
  std::vector<std::string> tags;  // exiftool assignments, numeric
  bool saturation, noise, sharpen;
  int iso;
};

// ISO 3200 with Sharpness 0: noise reduction and the unsharp mask; ISO 800 without Sharpness:
// noise reduction only; Saturation 0 boosts; a photo without EXIF gets clarity and levels only.
TEST_F(QuickFix, DecisionsFromExif) {
  const auto dir = kelvo::test::MakeTempDir("quick-fix");
  const Image picture(imageops_test::SmoothPicture(48, 32));
  imageops_test::WritePicture(picture.Get(), dir / "plain.ppm");
  imageops_test::RunTool({"convert", (dir / "plain.ppm").string(), (dir / "plain.jpg").string()});
  const std::vector<ExifCase> cases = {
      {{}, false, false, false, 100},
      {{"-ISO=3200", "-Sharpness#=0"}, false, true, true, 3200},
      {{"-ISO=800"}, false, true, false, 800},
      {{"-ISO=100", "-Sharpness#=2"}, false, false, false, 100},
      {{"-ISO=199"}, false, false, false, 199},
      {{"-ISO=200", "-Saturation#=0"}, true, true, false, 200},
      {{"-ISO=1600", "-Sharpness#=1", "-Saturation#=2"}, false, true, false, 1600},
      {{"-ISO=1601"}, false, true, true, 1601},
  };
  for (const ExifCase& c : cases) {
    std::string name;
    for (const std::string& t : c.tags) name += t;
    SCOPED_TRACE(name);
    const auto file = dir / "tagged.jpg";
    std::filesystem::copy_file(dir / "plain.jpg", file, std::filesystem::copy_options::overwrite_existing);
    if (!c.tags.empty()) {
      std::vector<std::string> arguments = {"exiftool", "-q", "-overwrite_original"};
      arguments.insert(arguments.end(), c.tags.begin(), c.tags.end());
      arguments.push_back(file.string());
      imageops_test::RunTool(arguments);
    }
    const Image loaded(KdaLoadImageW(file.wstring().c_str(), nullptr, 0, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(loaded.Get());
    const sQuickFixExif exif = sQuickFixExif::Read(loaded.Get());
    const sQuickFixPlan plan = CFE_QuickFix::Decide(KIMbpp(loaded.Get()), false, 0.0f, exif);
    EXPECT_TRUE(plan.clarity);
    EXPECT_EQ(plan.saturation, c.saturation);
    EXPECT_EQ(plan.noise, c.noise);
    EXPECT_EQ(plan.sharpen, c.sharpen);
    EXPECT_EQ(plan.iso, c.iso);
  }
}

// Warm light tones over a quarter of the picture forbid the boost; a palette picture gets no
// local contrast; a page that is not in colour counts as ISO 100 and only Sharpness sharpens it.
TEST(QuickFixDecide, PictureDecisions) {
  sQuickFixExif exif;
  exif.saturation = 0;
  EXPECT_TRUE(CFE_QuickFix::Decide(24, false, 0.25f, exif).saturation);
  EXPECT_FALSE(CFE_QuickFix::Decide(24, false, 0.26f, exif).saturation);
  EXPECT_FALSE(CFE_QuickFix::Decide(24, true, 0.0f, exif).clarity);
  EXPECT_TRUE(CFE_QuickFix::Decide(48, false, 0.0f, exif).clarity);
  exif.iso = 3200;
  exif.sharpness = 0;
  const sQuickFixPlan grey = CFE_QuickFix::Decide(8, false, 0.0f, exif);
  EXPECT_FALSE(grey.clarity || grey.saturation || grey.noise);
  EXPECT_EQ(grey.iso, 100);
  EXPECT_TRUE(grey.sharpen);
  EXPECT_EQ(CFE_QuickFix::Decide(24, false, 0.0f, exif).Passes(), 1 + 3 + 1 + 1 + 1);
}

int CountPasses(int done, int total, void* passes) {
  static_cast<std::vector<std::pair<int, int>>*>(passes)->push_back({done, total});
  return 0;
}

// A 24-bit picture without EXIF: clarity and automatic levels, reported in four passes; Fix 0
// passes the page through.
TEST_F(QuickFix, ProgressPassesAndTheSwitch) {
  const Image page(imageops_test::SmoothPicture(40, 30));
  const auto element = Element(L"QuickFix");
  std::vector<std::pair<int, int>> reports;
  element->SetProgress(CountPasses, &reports);
  const Image fixed(RunElement(*element, page.Get()));
  ASSERT_TRUE(fixed.Get());
  EXPECT_GT(LargestDifference(fixed.Get(), page.Get()), 0);
  ASSERT_FALSE(reports.empty());
  for (const auto& [done, total] : reports) EXPECT_EQ(total, 4) << done;
  EXPECT_EQ(reports.front(), (std::pair{1, 4})) << "the local contrast is announced first";
  EXPECT_EQ(reports.back(), (std::pair{4, 4})) << "then the levels";
}

}  // namespace
