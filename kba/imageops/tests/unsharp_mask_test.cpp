// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_unsharp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kba/imageops/adjust/unsharp_mask.h"
#include "kba/imageops/adjust/work_image.h"
#include "kba/imageops/filters/gaussian_blur.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Row;

std::vector<BYTE> Bytes(HIMAGE image) { return {KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image)}; }

HIMAGE Copy(HIMAGE image) {
  const HIMAGE copy = KIMCreateImage(KIMWidth(image), KIMHeight(image), KIMbpp(image));
  std::memcpy(KIMGetBits(copy), KIMGetBits(image), KIMSizeImage(image));
  return copy;
}

// Soft threshold and amount: worked values of the change per difference.
TEST(UnsharpMask, TableWeighsDifferencesBelowTheThresholdSoftly) {
  struct Case {
    double amount;
    int threshold, levels, difference, change;
  };
  for (const Case& c : {Case{100, 0, 256, 50, 50}, Case{100, 0, 256, -50, -49}, Case{0, 0, 256, 200, 0},
                        Case{50, 0, 256, 3, 2}, Case{50, 0, 256, -3, -1},
                        // 1 - exp(-0.5) = 0.39 at the threshold, nearly 1 at four times it.
                        Case{100, 10, 256, 10, 4}, Case{100, 10, 256, -10, -3}, Case{100, 10, 256, 40, 40},
                        Case{100, 10, 256, 2, 0}, Case{100, 514, 65536, 514, 202}, Case{100, 514, 65536, 2056, 2055},
                        Case{1e300, 0, 256, 1, 512}, Case{-1e300, 0, 256, 1, -512}}) {
    const std::vector<int> table = MakeUnsharpTable(c.amount, c.threshold, c.levels);
    ASSERT_EQ(table.size(), 2u * c.levels);
    EXPECT_EQ(table[c.difference + c.levels], c.change) << c.amount << " " << c.threshold << " " << c.difference;
  }
}

// Null, 8-, 16- and 32-bit images and a radius or amount that is not a number are refused and
// left as they were.
TEST(UnsharpMask, RefusesOtherDepthsAndLeavesThemAlone) {
  EXPECT_EQ(KimAIPUnsharp(0, 100, 10, 0, 0, 1, nullptr, nullptr), 0);
  for (const int bits : {8, 16, 32}) {
    const KimImageRef picture(imageops_test::RandomPicture(8, 8, bits == 16 ? 8 : bits, 3));
    const KimImageRef image(bits == 16 ? KIMCreateImage(8, 8, 16) : Copy(picture.Get()));
    const std::vector<BYTE> before = Bytes(image.Get());
    EXPECT_EQ(KimAIPUnsharp(image.Get(), 100, 10, 0, 0, 1, nullptr, nullptr), 0) << bits;
    EXPECT_EQ(Bytes(image.Get()), before) << bits;
  }
  const KimImageRef image(imageops_test::RandomPicture(8, 8, 24, 4));
  const std::vector<BYTE> before = Bytes(image.Get());
  EXPECT_EQ(KimAIPUnsharp(image.Get(), 100, std::nan(""), 0, 0, 1, nullptr, nullptr), 0);
  EXPECT_EQ(KimAIPUnsharp(image.Get(), std::nan(""), 10, 0, 0, 1, nullptr, nullptr), 0);
  EXPECT_EQ(KimAIPUnsharp(image.Get(), 100, -10, 0, 0, 0, nullptr, nullptr), 0);  // the box refuses
  EXPECT_EQ(Bytes(image.Get()), before);
}

// A 24- or 48-bit random picture (48 bits: two random bytes per sample).
HIMAGE Picture(int bits, unsigned seed) {
  return imageops_test::RandomPicture(bits == 48 ? 24 : 20, 18, bits, seed);
}

// Amount 0 changes nothing, and neither does any amount on a flat picture, at both depths, in
// both modes, with both blurs.
TEST(UnsharpMask, StrengthZeroAndFlatPicturesStayUnchanged) {
  for (const int bits : {24, 48}) {
    for (const int luminance : {0, 1}) {
      for (const int gaussian : {0, 1}) {
        const KimImageRef random(Picture(bits, 7));
        const std::vector<BYTE> before = Bytes(random.Get());
        ASSERT_EQ(KimAIPUnsharp(random.Get(), 0, 25, 0, luminance, gaussian, nullptr, nullptr), 1);
        EXPECT_EQ(Bytes(random.Get()), before) << bits << luminance << gaussian;

        const KimImageRef flat(KIMCreateImage(30, 20, bits));
        const int pixelBytes = bits / 8;
        for (int y = 0; y < 20; ++y) {
          for (int x = 0; x < 30; ++x) std::memcpy(Row(flat.Get(), y) + pixelBytes * x, "\x51\x92\xc3\x51\x92\xc3", pixelBytes);
        }
        const std::vector<BYTE> flatBefore = Bytes(flat.Get());
        ASSERT_EQ(KimAIPUnsharp(flat.Get(), 300, 25, 0, luminance, gaussian, nullptr, nullptr), 1);
        EXPECT_EQ(Bytes(flat.Get()), flatBefore) << bits << luminance << gaussian;
      }
    }
  }
}

// Channel mode with the Gaussian agrees with ImageMagick's -unsharp (gain amount / 100, no
// threshold, its kernel cut at our kernel's length) inside a margin of 8 pixels within
// 2 + gain levels, and on average within 0.3 + 0.2 x gain levels. ImageMagick keeps fractional
// values until the end; ours rounds the blur (half a level, times the gain) and then the change
// (a negative change is truncated after adding one half, up to one level high).
TEST(UnsharpMask, AgreesWithImageMagickUnsharp) {
  const auto dir = kelvo::test::MakeTempDir("unsharp");
  const KimImageRef source(imageops_test::SmoothPicture(80, 60));
  // Sharp detail to sharpen: a checker of 4-pixel squares over the smooth picture.
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) {
      if ((x / 4 + y / 4) % 2) Row(source.Get(), y)[3 * x + 1] /= 2;
    }
  }
  imageops_test::WritePicture(source.Get(), dir / "source.ppm");
  for (const auto& [amount, radius] : {std::pair{100.0, 10.0}, {50.0, 20.0}, {200.0, 15.0}, {150.0, 40.0}}) {
    CGaussianBlur kernel;
    kernel.sigma = radius / 10;
    kernel.MakeKernel();
    const std::string geometry = std::to_string(kernel.taps - 1) + "x" + std::to_string(radius / 10) + "+" +
                                 std::to_string(amount / 100) + "+0";
    const KimImageRef picture(imageops_test::ReadPicture(dir / "source.ppm"));
    ASSERT_EQ(KimAIPUnsharp(picture.Get(), amount, radius, 0, 0, 1, nullptr, nullptr), 1);
    imageops_test::RunTool({"convert", (dir / "source.ppm").string(), "-unsharp", geometry,
                            (dir / "magick.ppm").string()});
    const KimImageRef reference(imageops_test::ReadPicture(dir / "magick.ppm"));
    const auto difference = imageops_test::Compare(picture.Get(), reference.Get(), 8);
    const double gain = amount / 100;
    EXPECT_LE(difference.largest, 2 + gain) << geometry;
    EXPECT_LE(difference.mean, 0.3 + 0.2 * gain) << geometry;
  }
}

// The luminance mode moves the three channels of a pixel by one amount (where none clips), so
// the hue stays; the channel mode does not.
TEST(UnsharpMask, LuminanceModeKeepsHue) {
  for (const int gaussian : {0, 1}) {
    const KimImageRef picture(imageops_test::RandomPicture(24, 16, 24, 9));
    // Keep the samples in 64..191 so a change of up to 64 does not clip.
    for (DWORD i = 0; i < KIMSizeImage(picture.Get()); ++i) KIMGetBits(picture.Get())[i] = 64 + KIMGetBits(picture.Get())[i] / 2;
    const std::vector<BYTE> before = Bytes(picture.Get());
    ASSERT_EQ(KimAIPUnsharp(picture.Get(), 50, 15, 0, 1, gaussian, nullptr, nullptr), 1);
    int changed = 0;
    for (int y = 0; y < 16; ++y) {
      const BYTE* p = Row(picture.Get(), y);
      const BYTE* q = before.data() + (Row(picture.Get(), y) - KIMGetBits(picture.Get()));
      for (int x = 0; x < 24; ++x) {
        const int shift = p[3 * x] - q[3 * x];
        EXPECT_EQ(p[3 * x + 1] - q[3 * x + 1], shift) << x << "," << y;
        EXPECT_EQ(p[3 * x + 2] - q[3 * x + 2], shift) << x << "," << y;
        changed += shift != 0;
      }
    }
    EXPECT_GT(changed, 100);
  }
}

// A 48-bit picture is the source plus the table's change for its Gaussian difference, with the
// threshold 2 widened to 514; white samples stay at 65535. Small, and large enough that its rows
// are shared out in more than one strip.
TEST(UnsharpMask, SixteenBitPathUsesTheWidenedThreshold) {
  for (const auto& [width, height] : {std::pair{24, 18}, std::pair{613, 333}}) {
    const KimImageRef picture(imageops_test::RandomPicture(width, height, 48, 11));
    auto* words = reinterpret_cast<uint16_t*>(KIMGetBits(picture.Get()));
    words[0] = 65535;
    const KimImageRef blurred(Copy(picture.Get()));
    ASSERT_EQ(KimGaussianBlur(picture.Get(), blurred.Get(), 1.2, nullptr, nullptr), 1);
    const std::vector<int> table = MakeUnsharpTable(80, 514, 65536);
    std::vector<uint16_t> expected(words, words + KIMSizeImage(picture.Get()) / 2);
    const auto* b = reinterpret_cast<const uint16_t*>(KIMGetBits(blurred.Get()));
    const size_t rowWords = KIMGetScanBytes(picture.Get()) / 2;
    for (int y = 0; y < height; ++y) {
      for (size_t i = 0; i < 3u * width; ++i) {
        const size_t k = y * rowWords + i;
        expected[k] = static_cast<uint16_t>(std::clamp(words[k] + table[words[k] - b[k] + 65536], 0, 65535));
      }
    }
    ASSERT_EQ(KimAIPUnsharp(picture.Get(), 80, 12, 2, 0, 1, nullptr, nullptr), 1);
    EXPECT_EQ(std::vector<uint16_t>(words, words + expected.size()), expected) << width;
    EXPECT_EQ(words[0], 65535);
  }
}

struct Reports {
  std::vector<std::pair<int, int>> calls;
  int stopAt = -1;  // answer negative to this many-th call
};

int Record(int done, int total, void* user) {
  auto* reports = static_cast<Reports*>(user);
  reports->calls.emplace_back(done, total);
  return static_cast<int>(reports->calls.size()) == reports->stopAt ? -1 : 0;
}

// Two phases: the adding pass reports (row + height, 2 height) every 32 rows between (1, 2) and
// (2, 2). A negative answer there leaves the rows done (memory order: the bottom of the picture)
// sharpened, the rest as it was, and answers 1. The 48-bit path does not listen.
TEST(UnsharpMask, ProgressPhasesAndStop) {
  const KimImageRef source(imageops_test::RandomPicture(10, 70, 24, 5));
  const KimImageRef full(Copy(source.Get()));
  Reports all;
  ASSERT_EQ(KimAIPUnsharp(full.Get(), 100, 10, 0, 0, 1, Record, &all), 1);
  using Calls = std::vector<std::pair<int, int>>;
  const Calls tail{{1, 2}, {70, 140}, {102, 140}, {134, 140}, {2, 2}};
  ASSERT_GE(all.calls.size(), tail.size());
  EXPECT_EQ(Calls(all.calls.end() - 5, all.calls.end()), tail);
  for (size_t i = 0; i + 5 < all.calls.size(); ++i) EXPECT_LT(all.calls[i].first, all.calls[i].second / 2);

  const KimImageRef stopped(Copy(source.Get()));
  Reports stop{{}, static_cast<int>(all.calls.size()) - 2};  // at (102, 140): rows 0..31 done
  ASSERT_EQ(KimAIPUnsharp(stopped.Get(), 100, 10, 0, 0, 1, Record, &stop), 1);
  const size_t rowBytes = KIMGetScanBytes(source.Get());
  const std::vector<BYTE> s = Bytes(stopped.Get()), f = Bytes(full.Get()), o = Bytes(source.Get());
  EXPECT_TRUE(std::equal(s.begin(), s.begin() + 32 * rowBytes, f.begin()));
  EXPECT_TRUE(std::equal(s.begin() + 32 * rowBytes, s.end(), o.begin() + 32 * rowBytes));
  EXPECT_NE(o, f);

  // A stop during the blur leaves the picture as it was.
  const KimImageRef early(Copy(source.Get()));
  Reports first{{}, 1};
  EXPECT_EQ(KimAIPUnsharp(early.Get(), 100, 10, 0, 0, 1, Record, &first), 1);
  EXPECT_EQ(Bytes(early.Get()), o);

  const KimImageRef deep(Picture(48, 6));
  const KimImageRef deepFull(Copy(deep.Get()));
  ASSERT_EQ(KimAIPUnsharp(deepFull.Get(), 100, 10, 0, 1, 0, nullptr, nullptr), 1);
  Reports never{{}, 1};
  ASSERT_EQ(KimAIPUnsharp(deep.Get(), 100, 10, 0, 1, 0, Record, &never), 1);
  EXPECT_EQ(Bytes(deep.Get()), Bytes(deepFull.Get()));
  EXPECT_EQ(never.calls.back(), (std::pair<int, int>{2, 2}));
}

// On a picture whose rows are shared out in strips, a stop at the report before row 288 (in the
// second strip) leaves rows 0..287 as the whole pass makes them and the rest as they were.
TEST(UnsharpMask, StopInALaterStripKeepsTheRowsBeforeIt) {
  const KimImageRef source(imageops_test::RandomPicture(400, 600, 24, 8));
  const KimImageRef full(Copy(source.Get()));
  Reports all;
  ASSERT_EQ(KimAIPUnsharp(full.Get(), 100, 10, 0, 0, 1, Record, &all), 1);
  const auto at = std::find(all.calls.begin(), all.calls.end(), std::pair<int, int>{600 + 288, 1200});
  ASSERT_NE(at, all.calls.end());
  const KimImageRef stopped(Copy(source.Get()));
  Reports stop{{}, static_cast<int>(at - all.calls.begin()) + 1};
  ASSERT_EQ(KimAIPUnsharp(stopped.Get(), 100, 10, 0, 0, 1, Record, &stop), 1);
  const size_t split = 288 * static_cast<size_t>(KIMGetScanBytes(source.Get()));
  const std::vector<BYTE> s = Bytes(stopped.Get()), f = Bytes(full.Get()), o = Bytes(source.Get());
  EXPECT_TRUE(std::equal(s.begin(), s.begin() + split, f.begin()));
  EXPECT_TRUE(std::equal(s.begin() + split, s.end(), o.begin() + split));
  EXPECT_FALSE(std::equal(o.begin(), o.begin() + split, f.begin()));
}

// The grey image of a 48-bit picture large enough to be shared out among the processors holds
// each pixel's 0.587 G + 0.299 R + 0.114 B rounded to nearest.
TEST(UnsharpMask, GreyOfALargePictureIsEachPixelsLuminance) {
  const KimImageRef picture(imageops_test::RandomPicture(517, 301, 48, 12));
  const KimImageRef grey(KimAIPMakeLuminance16(picture.Get()));
  ASSERT_TRUE(grey.Get());
  for (int y = 0; y < 301; ++y) {
    const auto* p = reinterpret_cast<const uint16_t*>(KIMGetBits(picture.Get()) + y * KIMGetScanBytes(picture.Get()));
    const auto* g = reinterpret_cast<const uint16_t*>(KIMGetBits(grey.Get()) + y * KIMGetScanBytes(grey.Get()));
    for (int x = 0; x < 517; ++x, p += 3) {
      ASSERT_EQ(g[x], std::nearbyint(0.587 * p[1] + 0.299 * p[2] + 0.114 * p[0])) << x << "," << y;
    }
  }
}

}  // namespace
