// SPDX-License-Identifier: GPL-3.0-or-later
// The one-step enhancement: a dull photo stretched to the full range as ImageMagick's
// -auto-level stretches it (loosely: the local contrast and the clip points differ), a palette
// photo keeping its pixels and colours, and a destination of another size left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "klu/filters/auto_enhance_photo.h"
#include "klu/filters/tests/element_test_support.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace element_test;

// Three tests of AutoEnhancePhoto on generated pictures, each built on the started library. The
// first compares the result with ImageMagick's through files in a temporary folder, and the other
// two look at the pixel memory directly. The call answers 0 in all three, even when it draws
// nothing, so the destination's contents decide.
class AutoEnhance : public StartedLibrary {};

// A smooth picture squeezed into the levels 64 to 191.
HIMAGE DullPicture(int w, int h) {
  const HIMAGE picture = imageops_test::SmoothPicture(w, h);
  // Halving and adding 64 maps 0 to 64 and 255 to 64 + 127 = 191.
  for (DWORD i = 0; i < KIMSizeImage(picture); ++i) KIMGetBits(picture)[i] = 64 + KIMGetBits(picture)[i] / 2;
  return picture;
}

TEST_F(AutoEnhance, ADullPhotoIsStretchedAsAutoLevelStretchesIt) {
  const auto dir = kelvo::test::MakeTempDir("auto-enhance");
  const Image source(DullPicture(160, 120));
  const Image destination(KIMCreateImage(160, 120, 24));
  imageops_test::WritePicture(source.Get(), dir / "dull.ppm");
  EXPECT_EQ(AutoEnhancePhoto(source.Get(), destination.Get()), 0);
  // The limits start at the wrong ends, so the first sample already moves them.
  int lowest = 255, highest = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) {
      for (int c = 0; c < 3; ++c) {
        lowest = std::min(lowest, imageops_test::Sample(destination.Get(), x, y, c));
        highest = std::max(highest, imageops_test::Sample(destination.Get(), x, y, c));
      }
    }
  }
  // The source has no level below 64 or above 191, so passing both bounds takes a real stretch at
  // each end.
  EXPECT_LT(lowest, 16) << "the black point moved down to the darkest levels";
  EXPECT_GT(highest, 239) << "the white point moved up to the brightest levels";
  imageops_test::WritePicture(destination.Get(), dir / "ours.ppm");
  imageops_test::RunTool({"convert", (dir / "dull.ppm").string(), "-auto-level", "-depth", "8",
                          (dir / "reference.ppm").string()});
  // compare prints its figure on the error stream, so the shell joins it to the output that atof
  // reads; null: discards the difference picture.
  const auto psnr = kelvo::test::RunProgram(
      "/bin/sh", {"-c", "compare -metric PSNR '" + (dir / "ours.ppm").string() + "' '" +
                            (dir / "reference.ppm").string() + "' null: 2>&1"});
  const auto dull = kelvo::test::RunProgram(
      "/bin/sh", {"-c", "compare -metric PSNR '" + (dir / "dull.ppm").string() + "' '" +
                            (dir / "reference.ppm").string() + "' null: 2>&1"});
  // The first bound is a loose floor of 18 dB. The second asks for 6 dB more than the untouched
  // photo gets, which is about half its root mean square error.
  EXPECT_GT(std::atof(psnr.out.c_str()), 18.0) << psnr.out;
  EXPECT_GT(std::atof(psnr.out.c_str()), std::atof(dull.out.c_str()) + 6) << "far nearer than the dull photo";
}

TEST_F(AutoEnhance, APalettePhotoKeepsItsPixelsAndColours) {
  const Image source(imageops_test::RandomPicture(40, 30, 8, 5));
  const Image destination(KIMCreateImage(40, 30, 8));
  ASSERT_EQ(AutoEnhancePhoto(source.Get(), destination.Get()), 0);
  // Both images have the same size and depth, so the whole buffers can be compared at once.
  EXPECT_EQ(std::memcmp(KIMGetBits(source.Get()), KIMGetBits(destination.Get()), KIMSizeImage(source.Get())), 0);
  const QIMAGE from = HIMAGE2QIMAGE(source.Get()), to = HIMAGE2QIMAGE(destination.Get());
  // Asserted because memcmp below reads through both pointers, 256 entries each.
  ASSERT_TRUE(from.palette && to.palette);
  EXPECT_EQ(std::memcmp(from.palette, to.palette, 256 * sizeof(RGBQUAD)), 0);
}

TEST_F(AutoEnhance, ADestinationOfAnotherSizeIsLeftAlone) {
  const Image source(DullPicture(40, 30));
  const Image destination(KIMCreateImage(20, 30, 24));
  // A known fill makes any drawing visible: the widths differ, 40 against 20, and the first byte
  // must still be 7.
  std::memset(KIMGetBits(destination.Get()), 7, KIMSizeImage(destination.Get()));
  EXPECT_EQ(AutoEnhancePhoto(source.Get(), destination.Get()), 0);
  EXPECT_EQ(KIMGetBits(destination.Get())[0], 7);
}

}  // namespace
