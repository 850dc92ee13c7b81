// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/hls_hsv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Row;
using imageops_test::Sample;

constexpr RECT kAll{0, 0, 1000, 1000};

HIMAGE Random(int width, int height, unsigned seed) {
  const HIMAGE image = imageops_test::RandomPicture(width, height, 24, seed);
  // A grey, a pure red and a black pixel among them.
  std::memset(Row(image, 0), 77, 3);
  Row(image, 0)[3] = 0, Row(image, 0)[4] = 0, Row(image, 0)[5] = 255;
  std::memset(Row(image, 0) + 6, 0, 3);
  return image;
}

// The HLS channels of every pixel (hue, lightness, saturation in memory order) against Python's
// colorsys, and the HSV channels against libvips' sRGB2HSV, each within one level.
TEST(IplColourModels, AgreeWithColorsysAndVips) {
  const auto dir = kelvo::test::MakeTempDir("hls");
  const KimImageRef picture(Random(16, 9, 1)), hls(KIMCreateImage(16, 9, 24)), hsv(KIMCreateImage(16, 9, 24));
  ASSERT_EQ(IPLRGB2HLS(picture.Get(), hls.Get(), kAll), 1);
  ASSERT_EQ(IPLRGB2HSV(picture.Get(), hsv.Get(), kAll), 1);
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/env", {"python3", "-c",
                       "import colorsys,sys\n"
                       "d=open(sys.argv[1],'rb').read()[-16*9*3:]\n"
                       "for i in range(0,len(d),3):\n"
                       "  h,l,s=colorsys.rgb_to_hls(d[i]/255,d[i+1]/255,d[i+2]/255)\n"
                       "  print(round(h*255)%256,round(l*255),round(s*255))\n",
                       (dir / "in.ppm").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  imageops_test::RunTool({"vips", "sRGB2HSV", (dir / "in.ppm").string(), (dir / "hsv.v").string()});
  imageops_test::RunTool({"vips", "rawsave", (dir / "hsv.v").string(), (dir / "hsv.raw").string()});
  const std::string vips_hsv = kelvo::test::ReadFileBytes(dir / "hsv.raw");
  ASSERT_EQ(vips_hsv.size(), 16u * 9 * 3);
  std::istringstream lines(run.out);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 16; ++x) {
      int h = 0, l = 0, s = 0;
      lines >> h >> l >> s;
      const BYTE* ours = Row(hls.Get(), y) + 3 * x;
      // Hues wrap: 255 and 0 are one level apart.
      EXPECT_LE((ours[0] - h + 256) % 256 == 255 ? 1 : (ours[0] - h + 256) % 256, 1) << x << "," << y;
      EXPECT_NEAR(ours[1], l, 1) << x << "," << y;
      if (l > 0 && l < 255) {
        EXPECT_NEAR(ours[2], s, 1) << x << "," << y;
      }
      const BYTE* value = Row(hsv.Get(), y) + 3 * x;
      const auto* theirs = reinterpret_cast<const BYTE*>(vips_hsv.data()) + (y * 16 + x) * 3;
      EXPECT_LE(std::min((value[0] - theirs[0] + 256) % 256, (theirs[0] - value[0] + 256) % 256), 1);
      EXPECT_NEAR(value[1], theirs[1], 1);
      EXPECT_NEAR(value[2], theirs[2], 1);
    }
  }
}

TEST(IplHLSColorBalance, AdjustsInsideTheRectangle) {
  const KimImageRef picture(Random(12, 8, 2)), same(KIMCreateImage(12, 8, 24));
  ASSERT_EQ(IPLHLSColorBalance(picture.Get(), same.Get(), kAll, 0, 0, 0), 1);
  EXPECT_LE(imageops_test::Compare(picture.Get(), same.Get(), 0).largest, 2);

  const KimImageRef grey(KIMCreateImage(12, 8, 24)), white(KIMCreateImage(12, 8, 24)), black(KIMCreateImage(12, 8, 24));
  ASSERT_EQ(IPLHLSColorBalance(picture.Get(), grey.Get(), kAll, 0, 0, -100), 1);
  ASSERT_EQ(IPLHLSColorBalance(picture.Get(), white.Get(), kAll, 0, 100, 0), 1);
  ASSERT_EQ(IPLHLSColorBalance(picture.Get(), black.Get(), kAll, 0, -100, 0), 1);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 12; ++x) {
      EXPECT_EQ(Sample(grey.Get(), x, y, 0), Sample(grey.Get(), x, y, 2)) << x << "," << y;
      EXPECT_EQ(Sample(grey.Get(), x, y, 1), Sample(grey.Get(), x, y, 2)) << x << "," << y;
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Sample(white.Get(), x, y, c), 255);
        EXPECT_EQ(Sample(black.Get(), x, y, c), 0);
      }
    }
  }
  // One pixel: the rest keeps its colours through HLS and back.
  const KimImageRef one(KIMCreateImage(12, 8, 24));
  ASSERT_EQ(IPLHLSColorBalance(picture.Get(), one.Get(), RECT{3, 2, 3, 2}, 0, -100, 0), 1);
  EXPECT_EQ(Sample(one.Get(), 3, 2, 0), 0);
  EXPECT_NEAR(Sample(one.Get(), 4, 2, 0), Sample(picture.Get(), 4, 2, 0), 2);

  // A half turn of hue: red becomes cyan.
  const KimImageRef turned(KIMCreateImage(12, 8, 24));
  ASSERT_EQ(IPLHLSColorBalance(picture.Get(), turned.Get(), kAll, 180, 0, 0), 1);
  EXPECT_LE(Sample(turned.Get(), 1, 0, 0), 4);
  EXPECT_GE(Sample(turned.Get(), 1, 0, 1), 250);
  EXPECT_GE(Sample(turned.Get(), 1, 0, 2), 250);
  const KimImageRef small(KIMCreateImage(1, 1, 24));
  EXPECT_EQ(IPLHLSColorBalance(picture.Get(), small.Get(), kAll, 0, 0, 0), 0);
}

// Hue ranges: red (0 degrees) lies in 350..10, so its saturation goes; a green pixel keeps it.
TEST(IplHLSColorBalance, RangesSelectHues) {
  const KimImageRef picture(KIMCreateImage(2, 1, 24)), ex(KIMCreateImage(2, 1, 24)), soft(KIMCreateImage(2, 1, 24));
  const BYTE pixels[] = {0, 0, 255, 0, 255, 0};  // red, green
  std::memcpy(Row(picture.Get(), 0), pixels, sizeof pixels);
  ASSERT_EQ(IPLHLSColorBalanceEx(picture.Get(), ex.Get(), kAll, 350, 10, 0, 0, -100), 1);
  EXPECT_EQ(Sample(ex.Get(), 0, 0, 0), Sample(ex.Get(), 0, 0, 1));
  EXPECT_EQ(Sample(ex.Get(), 1, 0, 1), 255);
  EXPECT_LE(Sample(ex.Get(), 1, 0, 0), 1);  // 8-bit lightness 128 comes back as 1 level
  // Without a soft edge red in 340..20 loses all its saturation; at a soft range's end nothing changes.
  ASSERT_EQ(IPLHLSDesaturateSmoothEdge(picture.Get(), soft.Get(), kAll, 340, 20, -100, 0), 1);
  EXPECT_EQ(Sample(soft.Get(), 0, 0, 0), Sample(soft.Get(), 0, 0, 1));
  EXPECT_EQ(Sample(soft.Get(), 1, 0, 1), 255);
  ASSERT_EQ(IPLHLSDesaturateSmoothEdge(picture.Get(), soft.Get(), kAll, 0, 60, -100, 100), 1);
  EXPECT_EQ(Sample(soft.Get(), 0, 0, 0), 255);  // red sits at the range's start
  EXPECT_LE(Sample(soft.Get(), 0, 0, 1), 1);
}

TEST(IppRGB2HSV, PicturesAndSingleColours) {
  uint32_t result = 0xAB000000u;
  IPPRGB2HSVSingle(0x000000FF, result);
  EXPECT_EQ(result, 0xABFFFF00u);
  const KimImageRef picture(Random(5, 4, 3)), hsv(KIMCreateImage(5, 4, 24)), ipl(KIMCreateImage(5, 4, 24));
  ASSERT_EQ(IPPRGB2HSV(picture.Get(), hsv.Get()), 1);
  ASSERT_EQ(IPLRGB2HSV(picture.Get(), ipl.Get(), kAll), 1);
  EXPECT_EQ(std::memcmp(KIMGetBits(hsv.Get()), KIMGetBits(ipl.Get()), KIMSizeImage(ipl.Get())), 0);
  const KimImageRef grey8(KIMCreateImage(5, 4, 8));
  EXPECT_EQ(IPPRGB2HSV(picture.Get(), grey8.Get()), 0);

  // 48-bit pictures give 16-bit words: red is hue 0, lightness a half, saturation full.
  const KimImageRef deep(KIMCreateImage(1, 1, 48)), deep_hls(KIMCreateImage(1, 1, 48));
  const uint16_t red[] = {0, 0, 65535};
  std::memcpy(Row(deep.Get(), 0), red, sizeof red);
  ASSERT_EQ(IPLRGB2HLS(deep.Get(), deep_hls.Get(), kAll), 1);
  const auto* words = reinterpret_cast<const uint16_t*>(Row(deep_hls.Get(), 0));
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 32768);
  EXPECT_EQ(words[2], 65535);
  // One-channel pictures are refused by the conversion.
  const KimImageRef grey(KIMCreateImage(3, 3, 8)), grey_out(KIMCreateImage(3, 3, 8));
  EXPECT_EQ(IPLRGB2HLS(grey.Get(), grey_out.Get(), kAll), 0);
}

}  // namespace
