// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Row;

std::vector<BYTE> Bytes(HIMAGE image) { return {KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image)}; }

// A grey ramp of every level 0..255 along the row, two rows high.
HIMAGE GreyRamp() {
  const HIMAGE image = KIMCreateImage(256, 2, 24);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 256; ++x) std::memset(Row(image, y) + 3 * x, x, 3);
  }
  return image;
}

// Both kernels bend the tones as ImageMagick's -level black,white,gamma does (a grey ramp keeps
// its grey in the per-pixel kernel): with the full range and with given points (as percentages,
// which ImageMagick reads independently of its sample depth).
TEST(LevelsBalance, AgreesWithImageMagickLevel) {
  const auto dir = kelvo::test::MakeTempDir("levels");
  struct Case {
    int mode, autoLevels, black, white;
    double gamma;
    const char* level;
  };
  const KimImageRef source(imageops_test::SmoothPicture(64, 40));
  const KimImageRef ramp(GreyRamp());
  imageops_test::WritePicture(source.Get(), dir / "smooth.ppm");
  imageops_test::WritePicture(ramp.Get(), dir / "ramp.ppm");
  for (const Case& c : {Case{0, 0, -1, -1, 1.8, "0%,100%,1.8"}, Case{0, 1, 20, 200, 0.7, "7.843137%,78.431373%,0.7"},
                        Case{1, 0, -1, -1, 1.8, "0%,100%,1.8"}, Case{1, 1, 20, 200, 1.4, "7.843137%,78.431373%,1.4"}}) {
    // The lookup-table kernel maps every channel: a colour picture; the per-pixel one a grey ramp.
    const char* name = c.mode ? "ramp.ppm" : "smooth.ppm";
    const KimImageRef picture(imageops_test::ReadPicture(dir / name));
    ASSERT_EQ(KimAIPBalanceImageM(picture.Get(), 1, 1, 1, c.gamma, c.autoLevels, c.white, c.black, 1, 1, 0, c.mode,
                                  nullptr, nullptr),
              1)
        << c.level;
    imageops_test::RunTool({"convert", (dir / name).string(), "-level", c.level, (dir / "magick.ppm").string()});
    const KimImageRef reference(imageops_test::ReadPicture(dir / "magick.ppm"));
    EXPECT_LE(imageops_test::Compare(picture.Get(), reference.Get(), 0).largest, 1) << c.mode << " " << c.level;
  }
}

// The per-pixel kernel sends pixels at or beyond the points to black and white, keeps dark
// pixels under the dark limit, and keeps a colour's hue while it lifts it.
TEST(LevelsBalance, PerPixelKernelClipsKeepsDarkPixelsAndHue) {
  const KimImageRef picture(KIMCreateImage(4, 1, 24));
  BYTE* p = Row(picture.Get(), 0);
  const BYTE pixels[12] = {3, 3, 3, 250, 250, 250, 5, 10, 12, 40, 60, 80};  // blue, green, red
  std::memcpy(p, pixels, 12);
  ASSERT_EQ(KimAIPBalanceImageM(picture.Get(), 1, 1, 1, 1.5, 1, 240, 5, 1, 1, 2, 1, nullptr, nullptr), 1);
  EXPECT_EQ(std::vector<BYTE>(p, p + 9), std::vector<BYTE>({0, 0, 0, 255, 255, 255, 5, 10, 12}));
  // Lifted inside the range, every channel by one factor of its distance from the black point.
  EXPECT_GT(p[11], 80);
  EXPECT_NEAR(static_cast<double>(p[10]) / p[11], 55.0 / 75, 0.02);
  EXPECT_NEAR(static_cast<double>(p[9]) / p[11], 35.0 / 75, 0.02);

  // With darkFraction 0 a dark pixel above the black point is corrected.
  const KimImageRef dark(KIMCreateImage(1, 1, 24));
  std::memset(KIMGetBits(dark.Get()), 12, 3);
  ASSERT_EQ(KimAIPBalanceImage(dark.Get(), 1, 1, 1, 2, 0, 1, 1, 0, 1, nullptr, nullptr), 1);
  EXPECT_EQ(KIMGetBits(dark.Get())[0], static_cast<int>(std::lround(255 * std::sqrt(12 / 255.0))));
}

// Given points are levels 0..255 and become x 257 on a 48-bit picture.
TEST(LevelsBalance, SixteenBitPathWidensGivenPoints) {
  const KimImageRef picture(KIMCreateImage(3, 1, 48));
  auto* words = reinterpret_cast<uint16_t*>(Row(picture.Get(), 0));
  const uint16_t values[3] = {20 * 257, 100 * 257, 200 * 257};
  for (int x = 0; x < 3; ++x) words[3 * x] = words[3 * x + 1] = words[3 * x + 2] = values[x];
  ASSERT_EQ(KimAIPBalanceImageM(picture.Get(), 1, 1, 1, 1, 1, 200, 20, 1, 1, 0, 1, nullptr, nullptr), 1);
  EXPECT_EQ(words[0], 0);
  EXPECT_NEAR(words[3], 65535.0 * 80 / 180, 2);
  EXPECT_EQ(words[4], words[3]);
  EXPECT_EQ(words[6], 65535);
}

int Stop(int, int, void*) { return -1; }

// Nothing to do, refused arguments and depths, and a stop answer 0; only the stop may change
// rows, and a stop before the first row changes none.
TEST(LevelsBalance, RefusesAndAnswersZeroWhenStopped) {
  struct Case {
    const char* name;
    int bits;
    double gain, gamma;
    int autoLevels, highlights, shadows;
    KimProgressCallback progress;
  };
  for (const Case& c : {Case{"nothing to do", 24, 1, 1, 0, 1, 1, nullptr}, Case{"gamma 0.2", 24, 1, 0.2, 1, 1, 1, nullptr},
                        Case{"gain 1.6", 24, 1.6, 1, 1, 1, 1, nullptr}, Case{"no tones", 24, 1, 2, 1, 0, 0, nullptr},
                        Case{"32 bits", 32, 1, 2, 1, 1, 1, nullptr}, Case{"48 bits gamma 5", 48, 1, 0.2, 1, 1, 1, nullptr},
                        Case{"stopped", 24, 1, 2, 1, 1, 1, Stop}, Case{"stopped 48", 48, 1, 2, 1, 1, 1, Stop}}) {
    const KimImageRef picture(imageops_test::RandomPicture(8, 40, c.bits, 3));
    const auto before = Bytes(picture.Get());
    EXPECT_EQ(KimAIPBalanceImageM(picture.Get(), c.gain, 1, 1, c.gamma, c.autoLevels, -1, -1, c.highlights, c.shadows,
                                  0.06, 1, c.progress, nullptr),
              0)
        << c.name;
    EXPECT_EQ(Bytes(picture.Get()), before) << c.name;
  }
}

}  // namespace
