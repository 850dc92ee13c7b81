// SPDX-License-Identifier: GPL-3.0-or-later
// The one save routine under its three names: a format that cannot hold the image converts it
// or stops for the format choice by the run's remembered answer, the extension follows the
// format, and a read-only target is written only when the run's answer allows it.
#include "klu/filters/save_image_as.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "kba/kim_formats.h"
#include "kba/kim_transparency.h"
#include "klu/filters/tests/filter_test_support.h"
#include "tests/support/picture_files.h"

namespace {

using filters_test::FilterTest;
using filters_test::Identify;
namespace fs = std::filesystem;

// The image, given an 8-bit alpha image of one value and the save format.
HIMAGE Prepared(HIMAGE image, BYTE opacity, const tagKbaFormatInfo& format) {
  HIMAGE alpha = KimCreateImageEx(KIMWidth(image), KIMHeight(image), 8, 1, 1);
  KimInitAlphaPalette(alpha);
  std::memset(KIMGetBits(alpha), opacity, KIMSizeImage(alpha));
  KIMSetImageTransparentEx(image, alpha);
  KbaSetFormatInfo(image, format);
  return image;
}

// A 24-bit picture to be saved as JPEG, carrying an alpha image.
HIMAGE TransparentJpegImage() { return Prepared(imageops_test::SmoothPicture(40, 30), 128, {90, 16, 85.0, 4, 0, 0, 0}); }

TEST_F(FilterTest, AFormatThatCannotHoldTheImageConvertsOrStopsByTheRemembered) {
  HIMAGE image = TransparentJpegImage();
  const fs::path path = dir_ / "a.jpg";
  std::wstring saved;
  EXPECT_EQ(SaveImageAs(image, path.wstring().c_str(), nullptr, nullptr, nullptr, &saved), 1);  // no flags: convert
  EXPECT_EQ(saved, path.wstring());
  EXPECT_EQ(Identify(path), "JPEG 40x30");
  int flags = 1;
  EXPECT_EQ(SaveImageInPlace(image, (dir_ / "b.jpg").wstring().c_str(), nullptr, nullptr, &flags, nullptr), 1);
  flags = 2;  // the remembered answer chooses another format: the choice is not connected here
  EXPECT_EQ(SaveImageToOriginalFile(image, (dir_ / "c.jpg").wstring().c_str(), nullptr, nullptr, &flags, nullptr), 3);
  EXPECT_FALSE(fs::exists(dir_ / "c.jpg"));
  EXPECT_NE(KIMGetImageTransparentImageEx(image), 0u);  // the caller's image is left as it was
  EXPECT_EQ(SaveImageAs(0, path.wstring().c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(SaveImageAs(image, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  KIMDeleteImage(image);
}

TEST_F(FilterTest, TheSavedNameTakesTheFormatsExtension) {
  HIMAGE image = imageops_test::SmoothPicture(20, 10);
  tagKbaFormatInfo info{100, 1, 6.0, 4, 0, 0, 0};
  KbaSetFormatInfo(image, info);
  std::wstring saved;
  EXPECT_EQ(SaveImageAsPath(image, (dir_ / "x.jpg").wstring().c_str()), (dir_ / "x.png").wstring());
  EXPECT_EQ(SaveImageAs(image, (dir_ / "x.jpg").wstring().c_str(), nullptr, nullptr, nullptr, &saved), 1);
  EXPECT_EQ(saved, (dir_ / "x.png").wstring());
  EXPECT_EQ(Identify(dir_ / "x.png"), "PNG 20x10");
  EXPECT_FALSE(fs::exists(dir_ / "x.jpg"));
  KIMDeleteImage(image);
}

TEST_F(FilterTest, DeepImagesAreWrittenWithADeepMask) {
  HIMAGE image = Prepared(imageops_test::RandomPicture(20, 10, 48, 2), 200, {100, 1, 6.0, 4, 0, 0, 0});
  const fs::path path = dir_ / "deep.png";
  ASSERT_EQ(SaveImageAs(image, path.wstring().c_str(), nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Identify(path, "%z %A"), "16 True");
  EXPECT_EQ(Identify(path, "%[fx:int(255*minima.a+0.5)]"), "200");
  KIMDeleteImage(image);
}

TEST_F(FilterTest, AReadOnlyTargetIsWrittenWhenTheRunSaysForAll) {
  HIMAGE image = imageops_test::SmoothPicture(20, 10);
  tagKbaFormatInfo info{90, 16, 85.0, 4, 0, 0, 0};
  KbaSetFormatInfo(image, info);
  const fs::path path = filters_test::MakePhoto(dir_ / "locked.jpg", "8x8");
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  int flags = kSaveClearReadOnly;
  EXPECT_EQ(SaveImageAs(image, path.wstring().c_str(), nullptr, nullptr, &flags, nullptr), 1);
  EXPECT_EQ(Identify(path), "JPEG 20x10");
  EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
  KIMDeleteImage(image);
}

}  // namespace
