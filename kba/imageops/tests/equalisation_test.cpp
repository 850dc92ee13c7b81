// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kba/imageops/adjust/work_image.h"
#include "kba/kim/image_object.h"
#include "kba/kim_equalize.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using imageops_test::CopyPixels;
using imageops_test::PixelAt;
using imageops_test::PixelBytes;
using imageops_test::RandomPicture;
using imageops_test::ReadPicture;
using imageops_test::RunTool;
using imageops_test::WritePicture;

// Random channels with one pixel at the bottom and one at the top level in each, so that the
// first occupied level's own share, which our curves subtract and the tools' keep, is tiny.
HIMAGE SpreadPicture(int width, int height, int bits, unsigned seed) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  std::mt19937 random(seed);
  const int top = bits == 48 ? 65535 : 255;
  std::normal_distribution<double> skewed(top * 0.3, top * 0.15);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int v = x + y == 0 ? 0 : x + y == width + height - 2 ? top : std::clamp(int(skewed(random)), 1, top - 1);
        if (bits == 48) {
          reinterpret_cast<uint16_t*>(PixelAt(image, x, y))[c] = static_cast<uint16_t>(v);
        } else {
          PixelAt(image, x, y)[c] = static_cast<BYTE>(v);
        }
      }
    }
  }
  return image;
}

int WorstDifference(HIMAGE a, HIMAGE b) {
  int worst = 0;
  const int samples = KIMWidth(a) * 3;
  for (int y = 0; y < KIMHeight(a); ++y) {
    for (int i = 0; i < samples; ++i) {
      const int va = KIMbpp(a) == 48 ? reinterpret_cast<const uint16_t*>(imageops_test::Row(a, y))[i]
                                     : imageops_test::Row(a, y)[i];
      const int vb = KIMbpp(b) == 48 ? reinterpret_cast<const uint16_t*>(imageops_test::Row(b, y))[i]
                                     : imageops_test::Row(b, y)[i];
      worst = std::max(worst, std::abs(va - vb));
    }
  }
  return worst;
}

// Per channel, equal to libvips' hist_equal within one level: into a destination at full
// strength, and in place (which keeps black pixels and blends by strength).
TEST(Equalisation, PerChannelMatchesVips) {
  const auto dir = kelvo::test::MakeTempDir("equalise");
  const KimImageRef picture(SpreadPicture(256, 256, 24, 3));
  WritePicture(picture.Get(), dir / "in.ppm");
  RunTool({"vips", "hist_equal", (dir / "in.ppm").string(), (dir / "out.ppm").string()});
  const KimImageRef vips(ReadPicture(dir / "out.ppm"));
  ASSERT_TRUE(vips.Get());
  const KimImageRef out(KIMCreateImage(256, 256, 24)), inPlace(CopyPixels(picture.Get())), half(CopyPixels(picture.Get()));
  KimAIPxEqualizeHistogram(picture.Get(), out.Get(), 1);
  EXPECT_LE(WorstDifference(out.Get(), vips.Get()), 1);
  ASSERT_EQ(KimAIPEqualizeHistogramRGB(inPlace.Get(), 100), 1);
  EXPECT_LE(WorstDifference(inPlace.Get(), vips.Get()), 1);
  ASSERT_EQ(KimAIPEqualizeHistogramRGB(half.Get(), 50), 1);
  int worst = 0;
  for (int i = 3; i < 256 * 3; ++i) {  // the first pixel is black and stays so
    const int expected = (imageops_test::Row(vips.Get(), 7)[i] + imageops_test::Row(picture.Get(), 7)[i]) / 2;
    worst = std::max(worst, std::abs(imageops_test::Row(half.Get(), 7)[i] - expected));
  }
  EXPECT_LE(worst, 1);
}

// At 48 bits each channel equals scikit-image's equalize_hist scaled to 16 bits within two levels.
TEST(Equalisation, SixteenBitChannelsMatchScikitImage) {
  const auto dir = kelvo::test::MakeTempDir("equalise16");
  const KimImageRef picture(SpreadPicture(256, 256, 48, 4)), out(KIMCreateImage(256, 256, 48));
  std::string raw;
  for (int y = 0; y < 256; ++y) {
    raw.append(reinterpret_cast<const char*>(imageops_test::Row(picture.Get(), y)), 256 * 6);
  }
  kelvo::test::WriteFileBytes(dir / "in.raw", raw);
  const std::string script =
      "import numpy as np, sys\n"
      "from skimage import exposure\n"
      "a = np.fromfile(sys.argv[1], dtype='<u2').reshape(256, 256, 3)\n"
      "o = np.stack([exposure.equalize_hist(a[:, :, c]) for c in range(3)], axis=2)\n"
      "np.rint(o * 65535).astype('<u2').tofile(sys.argv[2])\n";
  kelvo::test::WriteFileBytes(dir / "equalise.py", script);
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3", {(dir / "equalise.py").string(), (dir / "in.raw").string(), (dir / "out.raw").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string expected = kelvo::test::ReadFileBytes(dir / "out.raw");
  ASSERT_EQ(expected.size(), raw.size());
  KimAIPxEqualizeHistogram(picture.Get(), out.Get(), 1);
  int worst = 0;
  for (int y = 0; y < 256; ++y) {
    const auto* ours = reinterpret_cast<const uint16_t*>(imageops_test::Row(out.Get(), y));
    const auto* theirs = reinterpret_cast<const uint16_t*>(expected.data()) + y * 256 * 3;
    for (int i = 0; i < 256 * 3; ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
  }
  EXPECT_LE(worst, 2);
}

// The luminance gain: a picture whose luminance spans levels 50..200 turns its darkest pixels
// black and its brightest to about 255, pure black stays black, and one level only is copied.
TEST(Equalisation, LuminanceGain) {
  for (const int bits : {24, 48}) {
    const int scale = bits == 48 ? 257 : 1;
    const KimImageRef picture(KIMCreateImage(40, 30, bits)), out(KIMCreateImage(40, 30, bits));
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const int level = (x + y == 0) ? 0 : 50 + (x * 150) / 39;
        for (int c = 0; c < 3; ++c) {
          const int v = (c == 0 ? level : level) * scale;
          if (bits == 48) {
            reinterpret_cast<uint16_t*>(PixelAt(picture.Get(), x, y))[c] = static_cast<uint16_t>(v);
          } else {
            PixelAt(picture.Get(), x, y)[c] = static_cast<BYTE>(v);
          }
        }
      }
    }
    KimAIPxEqualizeHistogram(picture.Get(), out.Get(), 0);
    const auto at = [&](int x, int y) {
      return bits == 48 ? reinterpret_cast<const uint16_t*>(PixelAt(out.Get(), x, y))[1] / 257.0
                        : double(PixelAt(out.Get(), x, y)[1]);
    };
    EXPECT_EQ(at(0, 0), 0) << bits;
    EXPECT_LE(at(1, 0), 30) << bits << " level 50 is dark but not the first occupied level";
    EXPECT_NEAR(at(39, 5), 255, 1) << bits;
  }
  const KimImageRef flat(KIMCreateImage(9, 9, 24)), out(RandomPicture(9, 9, 24, 1));
  std::memset(KIMGetBits(flat.Get()), 77, KIMSizeImage(flat.Get()));
  KimAIPxEqualizeHistogram(flat.Get(), out.Get(), 0);
  EXPECT_EQ(PixelBytes(out.Get()), PixelBytes(flat.Get()));
  KimAIPxEqualizeHistogram(flat.Get(), out.Get(), 1);
  EXPECT_EQ(PixelBytes(out.Get()), PixelBytes(flat.Get()));
}

// Pairs of another depth or size, or of 8 bits, write nothing; the in-place exports refuse
// everything but 24 bits.
TEST(Equalisation, Refusals) {
  const KimImageRef source(SpreadPicture(7, 5, 24, 6));
  for (const auto& d : {std::array<int, 3>{7, 5, 48}, {8, 5, 24}, {7, 4, 24}, {7, 5, 8}}) {
    const KimImageRef destination(RandomPicture(d[0], d[1], d[2], 2));
    const std::vector<BYTE> before = PixelBytes(destination.Get());
    KimAIPxEqualizeHistogram(source.Get(), destination.Get(), 1);
    EXPECT_EQ(PixelBytes(destination.Get()), before) << d[0] << "x" << d[1] << "x" << d[2];
  }
  KimAIPxEqualizeHistogram(0, source.Get(), 1);
  const KimImageRef deep(RandomPicture(7, 5, 48, 1)), grey(RandomPicture(7, 5, 8, 1));
  for (const HIMAGE image : {HIMAGE{0}, deep.Get(), grey.Get()}) {
    EXPECT_EQ(KimAIPEqualizeHistogram(image, 1, 1, 100), 0);
    EXPECT_EQ(KimAIPEqualizeHistogramRGB(image, 100), 0);
    EXPECT_EQ(KimAIPIncreaseContrast(image, 1, 1, 100), 0);
    EXPECT_EQ(KimAIPDecreaseContrast(image, 1, 1, 100), 0);
    EXPECT_EQ(KimAIPMakeGrey24(image), 0);
  }
}

// The luminance equalisation in place: both flags 0, strength 0 or a flat picture change nothing;
// on a dark grey ramp it spreads the levels and keeps their order, and a coloured pixel keeps its
// channel ratios (the luminance gain scales all three).
TEST(Equalisation, LuminanceInPlace) {
  const KimImageRef picture(SpreadPicture(64, 64, 24, 9));
  const std::vector<BYTE> before = PixelBytes(picture.Get());
  EXPECT_EQ(KimAIPEqualizeHistogram(picture.Get(), 0, 0, 100), 0);
  EXPECT_EQ(KimAIPEqualizeHistogram(picture.Get(), 1, 1, 0), 1);
  EXPECT_EQ(PixelBytes(picture.Get()), before);
  // Large enough for the tails' pixel counts to reach one pixel each.
  const KimImageRef flat(KIMCreateImage(200, 100, 24));
  std::memset(KIMGetBits(flat.Get()), 90, KIMSizeImage(flat.Get()));
  EXPECT_EQ(KimAIPEqualizeHistogram(flat.Get(), 1, 1, 100), 0);
  EXPECT_EQ(PixelBytes(flat.Get())[0], 90);

  const KimImageRef ramp(KIMCreateImage(100, 10, 24));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 100; ++x) std::memset(PixelAt(ramp.Get(), x, y), 20 + x, 3);
  }
  std::memset(PixelAt(ramp.Get(), 99, 9), 255, 3);  // white reads the curve at its last level
  BYTE* coloured = PixelAt(ramp.Get(), 50, 5);
  coloured[0] = 40, coloured[1] = 80, coloured[2] = 60;  // luminance about 70
  ASSERT_EQ(KimAIPEqualizeHistogram(ramp.Get(), 1, 1, 100), 1);
  int previous = -1;
  for (int x = 0; x < 100; ++x) {
    const int v = PixelAt(ramp.Get(), x, 0)[1];
    EXPECT_GE(v, previous) << x;
    previous = v;
  }
  EXPECT_LE(PixelAt(ramp.Get(), 1, 0)[1], 5);
  EXPECT_GE(PixelAt(ramp.Get(), 98, 0)[1], 250);
  EXPECT_NEAR(coloured[1] / double(coloured[0]), 2.0, 0.05);
  EXPECT_NEAR(coloured[2] / double(coloured[0]), 1.5, 0.05);
}

// The contrast curves' worked values at full strength over the whole range, strength 0 keeping
// every level, and the highlights alone.
TEST(Equalisation, ContrastCurves) {
  struct Case {
    int decrease, strength, in, out;
  };
  for (const Case& c : {Case{0, 100, 64, 8}, {0, 100, 191, 247}, {1, 100, 64, 111}, {0, 100, 0, 0}, {0, 100, 255, 255},
                        {1, 100, 255, 255}, {0, 0, 64, 64}, {1, 0, 191, 191}, {0, 50, 64, 36}}) {
    const KimImageRef picture(KIMCreateImage(2, 1, 24));
    std::memset(KIMGetBits(picture.Get()), c.in, 6);
    const int done = c.decrease ? KimAIPDecreaseContrast(picture.Get(), 1, 1, c.strength)
                                : KimAIPIncreaseContrast(picture.Get(), 1, 1, c.strength);
    ASSERT_EQ(done, 1);
    EXPECT_EQ(KIMGetBits(picture.Get())[4], c.out) << c.decrease << " " << c.strength << " " << c.in;
  }
  // Highlights only: the dark half keeps its levels.
  const KimImageRef picture(KIMCreateImage(2, 1, 24));
  std::memset(KIMGetBits(picture.Get()), 64, 3);
  std::memset(KIMGetBits(picture.Get()) + 3, 230, 3);
  ASSERT_EQ(KimAIPIncreaseContrast(picture.Get(), 1, 0, 100), 1);
  EXPECT_EQ(KIMGetBits(picture.Get())[0], 64);
  EXPECT_GT(KIMGetBits(picture.Get())[3], 230);
}

}  // namespace
