// SPDX-License-Identifier: GPL-3.0-or-later
// The colour profile element on a TIFF with an embedded sRGB profile: converting into the
// Adobe RGB (1998) compatible profile agrees with Little CMS's tificc within a ΔE of 1; only
// embedding leaves the pixels; a CMYK profile is ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "kba/kim_icm.h"
#include "kba/kim_loading.h"
#include "klu/filters/tests/element_test_support.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace element_test;
namespace fs = std::filesystem;

const fs::path kProfiles = "/usr/share/color/icc/ghostscript";

class IccProfileElement : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    dir_ = kelvo::test::MakeTempDir("icc-element");
    const Image picture(imageops_test::SmoothPicture(48, 32));
    imageops_test::WritePicture(picture.Get(), dir_ / "in.ppm");
    imageops_test::RunTool({"convert", (dir_ / "in.ppm").string(), "-profile", (kProfiles / "srgb.icc").string(),
                            (dir_ / "srgb.tif").string()});
    page_ = KdaLoadImageW((dir_ / "srgb.tif").wstring().c_str(), nullptr, 0, 0, 0, nullptr, nullptr);
  }
  void TearDown() override {
    if (page_) KIMDeleteImage(page_);
    StartedLibrary::TearDown();
  }
  // Lab of a 24-bit picture read through the profile.
  static Image Lab(HIMAGE rgb, const fs::path& profile) {
    int size = 0;
    const std::unique_ptr<BYTE[]> bytes(KimICMLoadProfile(profile.wstring().c_str(), size));
    const HIMAGE lab = KimCreateImageEx(KIMWidth(rgb), KIMHeight(rgb), 48, 1, 1);
    EXPECT_EQ(KimICMRGB2Lab(rgb, lab, bytes.get()), 1);
    return Image(lab);
  }
  fs::path dir_;
  HIMAGE page_ = 0;
};

TEST_F(IccProfileElement, ConvertsAsTificcDoes) {
  ASSERT_TRUE(page_);
  int embedded = 0;
  ASSERT_TRUE(KimICMGetImageICCProfile(page_, embedded)) << "the TIFF's sRGB profile";
  const std::wstring a98 = (kProfiles / "a98.icc").wstring();
  const auto element = Element(L"ICCProfile", {{L"Profile", a98.c_str()}});
  const Image ours(RunElement(*element, page_));
  ASSERT_TRUE(ours.Get());
  imageops_test::RunTool({"tificc", "-t", "0", "-i", (kProfiles / "srgb.icc").string(), "-o",
                          (kProfiles / "a98.icc").string(), (dir_ / "srgb.tif").string(), (dir_ / "lcms.tif").string()});
  const Image theirs(KdaLoadImageW((dir_ / "lcms.tif").wstring().c_str(), nullptr, 0, 0, 0, nullptr, nullptr));
  ASSERT_TRUE(theirs.Get());
  EXPECT_GT(LargestDifference(ours.Get(), page_), 0) << "the pixels moved into the other space";
  const Image labOurs(Lab(ours.Get(), kProfiles / "a98.icc")), labTheirs(Lab(theirs.Get(), kProfiles / "a98.icc"));
  double largest = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x) {
      double sum = 0;
      for (int c = 0; c < 3; ++c) {
        // 16-bit Lab: L over 0 ... 100 and a, b over -128 ... 127 as 0 ... 65535.
        const double scale = c == 0 ? 100.0 / 65535 : 255.0 / 65535;
        const double d = (At(labOurs.Get(), x, y, 2 - c) - At(labTheirs.Get(), x, y, 2 - c)) * scale;
        sum += d * d;
      }
      largest = std::max(largest, std::sqrt(sum));
    }
  }
  EXPECT_LT(largest, 1.0);
}

// Mode 0 embeds the profile and leaves the pixels; a profile that is not RGB changes nothing.
TEST_F(IccProfileElement, EmbedsOrIgnores) {
  ASSERT_TRUE(page_);
  const std::wstring a98 = (kProfiles / "a98.icc").wstring(), cmyk = (kProfiles / "default_cmyk.icc").wstring();
  const Image embedded(RunElement(*Element(L"ICCProfile", {{L"Profile", a98.c_str()}, {L"Mode", 0}}), page_));
  EXPECT_EQ(LargestDifference(embedded.Get(), page_), 0);
  int size = 0;
  KimICMGetImageICCProfile(embedded.Get(), size);
  EXPECT_EQ(static_cast<uintmax_t>(size), fs::file_size(kProfiles / "a98.icc"));
  const Image ignored(RunElement(*Element(L"ICCProfile", {{L"Profile", cmyk.c_str()}}), page_));
  EXPECT_EQ(LargestDifference(ignored.Get(), page_), 0);
}

}  // namespace
