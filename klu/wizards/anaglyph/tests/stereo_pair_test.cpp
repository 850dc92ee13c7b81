// SPDX-License-Identifier: GPL-3.0-or-later
// The anaglyph wizard's record: views loaded from photos that ImageMagick makes, at the preview
// and working sizes the first view decides, cut out of side-by-side and multi-picture files, and
// swapped.
#include "klu/wizards/anaglyph/stereo_pair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::Sample;

// ImageMagick's convert over the arguments, the last one being the file it writes.
std::wstring Made(const std::vector<std::string>& arguments) {
  const auto made = kelvo::test::RunProgram("/usr/bin/convert", arguments);
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return fs::path(arguments.back()).wstring();
}

std::wstring Plain(const fs::path& dir, int width, int height, const char* colour = "gray50") {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  return Made({"-size", size, std::string("xc:") + colour, (dir / (size + ".png")).string()});
}

struct SizeCase {
  int width, height;
  float factor;
  int previewWidth, previewHeight, workWidth, workHeight;
};

TEST(StereoPair, TheLeftViewDecidesThePreviewFactorAndTheWorkingCopy) {
  const fs::path dir = kelvo::test::MakeTempDir("stereo");
  const SizeCase cases[] = {
      {500, 500, 1.0f, 500, 500, 500, 500},      // small enough: the picture and a copy
      {4000, 3000, 0.1f, 400, 300, 800, 600},    // twice the preview, the full picture let go
      {1000, 600, 0.4f, 400, 240, 800, 480},
      {600, 500, 400.0f / 600, 400, 333, 600, 500},  // the full picture is the working copy
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    AnaglyphData data;
    data.Init();
    const std::wstring photo = Plain(dir, c.width, c.height);
    ASSERT_TRUE(data.LoadPair(photo.c_str(), Plain(dir, 300, 200, "white").c_str()));
    EXPECT_FLOAT_EQ(data.left.previewFactor, c.factor);
    EXPECT_EQ(KIMWidth(data.left.preview), c.previewWidth);
    EXPECT_EQ(KIMHeight(data.left.preview), c.previewHeight);
    EXPECT_EQ(data.left.previewWidth, c.previewWidth);
    EXPECT_EQ(data.left.previewHeight, c.previewHeight);
    EXPECT_EQ(KIMWidth(data.left.work), c.workWidth);
    EXPECT_EQ(KIMHeight(data.left.work), c.workHeight);
    EXPECT_NE(data.left.preview, data.left.work);
    EXPECT_EQ(KIMbpp(data.left.preview), 24);
    // The right view takes the left view's factor whatever its own size.
    EXPECT_FLOAT_EQ(data.right.previewFactor, c.factor);
    EXPECT_EQ(data.right.previewWidth, static_cast<int>(c.factor * 300));
    data.FreeImages();
  }
}

TEST(StereoPair, ASideBySideFileHoldsTheRightEyesPictureInItsLeftHalf) {
  const fs::path dir = kelvo::test::MakeTempDir("stereo");
  const std::wstring file = Made({"-size", "500x20", "xc:red", "-size", "501x20", "xc:blue", "+append",
                                  (dir / "pair.png").string()});
  AnaglyphData data;
  data.Init();
  ASSERT_TRUE(data.LoadStereoFile(file.c_str(), FALSE));
  EXPECT_EQ(data.left.splitMode, kSplitRightHalf);
  EXPECT_EQ(data.right.splitMode, kSplitLeftHalf);
  // Both halves are reduced for the preview; the working copies are the halves themselves.
  EXPECT_EQ(KIMWidth(data.right.work), 500);  // columns 0 to 499
  EXPECT_EQ(KIMWidth(data.left.work), 501);   // columns 500 to 1000
  EXPECT_EQ(Sample(data.right.work, 499, 10, 0), 255);
  EXPECT_EQ(Sample(data.right.work, 499, 10, 2), 0);
  EXPECT_EQ(Sample(data.left.work, 0, 10, 2), 255);
  EXPECT_EQ(Sample(data.left.work, 0, 10, 0), 0);
  data.FreeImages();

  // A picture one pixel wide has no left half: that view does not load.
  const std::wstring thin = Plain(dir, 1, 20);
  EXPECT_FALSE(data.LoadStereoFile(thin.c_str(), FALSE));
  EXPECT_EQ(data.right.preview, 0u);
  data.FreeImages();
}

TEST(StereoPair, ACameraStereoFileSplitsAsImageMagickCutsIt) {
  KELVO_NEED_CORPORA();
  const fs::path dir = kelvo::test::MakeTempDir("stereo");
  const fs::path jps = kelvo::test::CorporaDir() / "exiftool-images" / "ExifTool.jps";
  // The JPEG pixels of the file, cut in two halves by ImageMagick: piece 0 is the left half.
  const auto cut = kelvo::test::RunProgram(
      "/usr/bin/convert", {"jpeg:" + jps.string(), "-crop", "50%x100%", "+repage", (dir / "half-%d.ppm").string()});
  ASSERT_EQ(cut.exit_code, 0) << cut.err;
  const HIMAGE leftHalf = imageops_test::ReadPicture(dir / "half-0.ppm");
  const HIMAGE rightHalf = imageops_test::ReadPicture(dir / "half-1.ppm");
  AnaglyphData data;
  data.Init();
  ASSERT_TRUE(data.LoadStereoFile(jps.wstring().c_str(), FALSE));
  EXPECT_EQ(imageops_test::PixelBytes(data.right.preview), imageops_test::PixelBytes(leftHalf));
  EXPECT_EQ(imageops_test::PixelBytes(data.left.preview), imageops_test::PixelBytes(rightHalf));
  KIMDeleteImage(leftHalf), KIMDeleteImage(rightHalf);
  data.FreeImages();
}

TEST(StereoPair, AMultiPictureFileGivesItsFirstAndSecondPicture) {
  const fs::path dir = kelvo::test::MakeTempDir("stereo");
  const std::wstring two = Made({"-size", "40x30", "xc:red", "xc:blue", "-type", "Palette", (dir / "two.tif").string()});
  AnaglyphData data;
  data.Init();
  ASSERT_TRUE(data.LoadStereoFile(two.c_str(), TRUE));
  EXPECT_EQ(Sample(data.left.preview, 5, 5, 0), 255);
  EXPECT_EQ(Sample(data.right.preview, 5, 5, 2), 255);
  EXPECT_EQ(Sample(data.right.preview, 5, 5, 0), 0);
  const HIMAGE full = LoadFullImage(data.right);
  ASSERT_NE(full, 0u);
  EXPECT_EQ(KIMbpp(full), 24);
  EXPECT_EQ(Sample(full, 39, 29, 2), 255);
  KIMDeleteImage(full);
  data.FreeImages();

  // With one picture only, both views are that picture.
  const std::wstring one = Made({"-size", "40x30", "xc:lime", (dir / "one.tif").string()});
  ASSERT_TRUE(data.LoadStereoFile(one.c_str(), TRUE));
  EXPECT_EQ(Sample(data.left.preview, 5, 5, 1), 255);
  EXPECT_EQ(Sample(data.right.preview, 5, 5, 1), 255);
  data.FreeImages();
}

TEST(StereoPair, SwappingExchangesTheViewsAndTwiceGivesTheRecordBack) {
  const fs::path dir = kelvo::test::MakeTempDir("stereo");
  AnaglyphData data;
  data.Init();
  ASSERT_TRUE(data.LoadPair(Plain(dir, 60, 40, "red").c_str(), Plain(dir, 30, 20, "blue").c_str()));
  const float points[3][2] = {{1, 2}, {3, 4}, {5, 6}};
  data.left.SetPoints(points, 3);
  data.right.matchRadius = 7;
  const AnaglyphImage left = data.left, right = data.right;

  data.SwapImages();
  EXPECT_EQ(data.left.preview, right.preview);
  EXPECT_EQ(data.right.work, left.work);
  EXPECT_EQ(data.right.pointCount, 3);
  EXPECT_EQ(data.left.pointCount, 0);
  EXPECT_EQ(std::wstring(data.left.path), std::wstring(right.path));
  EXPECT_EQ(data.right.matchRadius, 7);  // the search square stays with its side

  data.SwapImages();
  float back[kAnaglyphPointCount][2];
  ASSERT_EQ(data.left.GetPoints(back), 3);
  EXPECT_EQ(back[2][1], 6.0f);
  EXPECT_EQ(data.left.preview, left.preview);
  EXPECT_EQ(data.right.preview, right.preview);
  EXPECT_EQ(std::wstring(data.left.path), std::wstring(left.path));

  // At most twelve points are kept.
  float many[20][2] = {};
  data.right.SetPoints(many, 20);
  EXPECT_EQ(data.right.pointCount, kAnaglyphPointCount);
  data.FreeImages();
}

TEST(StereoPair, AViewThatDoesNotLoadKeepsWhatItHad) {
  const fs::path dir = kelvo::test::MakeTempDir("stereo");
  AnaglyphData data;
  data.Init();
  ASSERT_TRUE(data.LoadPair(Plain(dir, 60, 40).c_str(), Plain(dir, 30, 20).c_str()));
  const HIMAGE kept = data.right.preview;
  const std::wstring missing = (dir / "missing.png").wstring();
  std::wcsncpy(data.right.path, missing.c_str(), MAX_PATH - 1);
  EXPECT_FALSE(data.right.Load(&data.left.previewFactor));
  EXPECT_EQ(data.right.preview, kept);
  EXPECT_EQ(LoadFullImage(data.right), 0u);
  data.FreeImages();
  EXPECT_EQ(data.left.preview, 0u);
  EXPECT_EQ(data.result, 0u);
}

}  // namespace
