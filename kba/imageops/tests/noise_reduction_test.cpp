// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_noise_reduction.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::ProgressLog;
using imageops_test::RandomPicture;
using imageops_test::RecordProgress;
using imageops_test::Row;

// Runs the noise filters on small made-up pictures and compares the resulting pixels with known
// levels, with an untouched copy or with libvips. The filters work in place, so a test that needs
// the input afterwards takes a Copy first and then compares the two, whole or sample by sample.
// The last test drives the staged entry point, whose progress calls land in a ProgressLog; several
// calls share that log, so it has to be cleared before a run whose calls are counted.
HIMAGE Copy(HIMAGE image) {
  const HIMAGE copy = KimCreateImageEx(KIMWidth(image), KIMHeight(image), KIMbpp(image), 0, 0);
  std::memcpy(KIMGetBits(copy), KIMGetBits(image), KIMSizeImage(image));
  return copy;
}

// The size comes from a alone, so both pictures must have the same dimensions and depth.
bool SamePixels(HIMAGE a, HIMAGE b) { return std::memcmp(KIMGetBits(a), KIMGetBits(b), KIMSizeImage(a)) == 0; }

// A flat grey 24-bit picture of level 100 with a 250 dot at (5, 5) and a vertical 250 line at
// column 10.
HIMAGE DotAndLine() {
  const HIMAGE image = KimCreateImageEx(16, 12, 24, 0, 0);
  std::memset(KIMGetBits(image), 100, KIMSizeImage(image));
  // A pixel takes three bytes, so column 5 starts at byte 15 and column 10 at byte 30. All three
  // samples get 250, which keeps the picture grey.
  std::memset(Row(image, 5) + 15, 250, 3);
  for (int y = 0; y < 12; ++y) std::memset(Row(image, y) + 30, 250, 3);
  return image;
}

// The dot goes under both filters; the line survives conservative smoothing (its neighbours
// along it bound it) and goes under the median.
TEST(NoiseFilters, DotAndLine) {
  const KimImageRef smooth(DotAndLine()), median(DotAndLine());
  ASSERT_EQ(KimConservativeSmoothing(smooth.Get(), 8), 1);
  KimAIPMedian3x3(median.Get(), 8);
  // Around the dot the eight neighbours are all 100, so both filters must give 100. On the line a
  // 3 x 3 window holds three 250s and six 100s: the fifth in order is 100, but the 250s above and
  // below keep the neighbours' maximum at 250.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(Row(smooth.Get(), 5)[15 + c], 100);
    EXPECT_EQ(Row(median.Get(), 5)[15 + c], 100);
    EXPECT_EQ(Row(smooth.Get(), 3)[30 + c], 250);
    EXPECT_EQ(Row(median.Get(), 3)[30 + c], 100);
  }
}

// Masks choose samples (4 the first, 2 the second, 1 the third, 8 all, 0 none); the first and
// last columns never change.
TEST(NoiseFilters, MasksAndEdgeColumns) {
  const KimImageRef picture(RandomPicture(20, 15, 24, 3));
  struct Case {
    int mask;
    bool changes[3];
  };
  // Mask 15 sets the 8 bit together with the single-sample bits and must act like 8 alone.
  const Case cases[] = {{0, {false, false, false}}, {4, {true, false, false}}, {2, {false, true, false}},
                        {1, {false, false, true}}, {8, {true, true, true}},    {15, {true, true, true}}};
  for (const Case& c : cases) {
    for (const bool median : {false, true}) {
      const KimImageRef work(Copy(picture.Get()));
      if (median) {
        KimAIPMedian3x3(work.Get(), c.mask);
      } else {
        ASSERT_EQ(KimConservativeSmoothing(work.Get(), c.mask), 1);
      }
      bool changed[3] = {};
      for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 20; ++x) {
          for (int s = 0; s < 3; ++s) {
            const bool differs = Row(work.Get(), y)[3 * x + s] != Row(picture.Get(), y)[3 * x + s];
            if (x == 0 || x == 19) {
              EXPECT_FALSE(differs) << c.mask << " column " << x;
            }
            // The flags gather over the whole picture: one differing pixel is enough for true,
            // while an expected false means that not a single pixel may differ in that sample.
            changed[s] |= differs;
          }
        }
      }
      for (int s = 0; s < 3; ++s) EXPECT_EQ(changed[s], c.changes[s]) << c.mask << " sample " << s << " " << median;
    }
  }
}

// Inside, the median equals libvips' rank filter (the 5th of 9); at 48 bits the median of words
// b x 257 is the bytes' median x 257.
TEST(KimAIPMedian3x3, AgreesWithVipsRank) {
  const auto dir = kelvo::test::MakeTempDir("median");
  const KimImageRef picture(RandomPicture(41, 33, 24, 8)), work(Copy(picture.Get()));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  // The rank index counts from 0, so 4 of a 3 x 3 window is the fifth of nine, the median.
  imageops_test::RunTool({"vips", "rank", (dir / "in.ppm").string(), (dir / "out.ppm").string(), "3", "3", "4"});
  const KimImageRef reference(imageops_test::ReadPicture(dir / "out.ppm"));
  ASSERT_TRUE(reference.Get());
  KimAIPMedian3x3(work.Get(), 8);
  EXPECT_EQ(imageops_test::Compare(work.Get(), reference.Get(), 1).largest, 0);

  const KimImageRef deep(KimCreateImageEx(41, 33, 48, 0, 0));
  for (int y = 0; y < 33; ++y) {
    // Rows are reached through KIMGetScanBytes because 41 pixels make 123 bytes, which is no
    // multiple of 4, so a row may be longer than its samples.
    auto* words = reinterpret_cast<WORD*>(KIMGetBits(deep.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(deep.Get()));
    const BYTE* bytes = KIMGetBits(picture.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(picture.Get());
    // Multiplying by 257 keeps the order of the samples and spans the full range: 100 becomes
    // 25700 and 255 becomes 65535. The median therefore picks the same neighbour at both depths.
    for (int i = 0; i < 3 * 41; ++i) words[i] = bytes[i] * 257;
  }
  KimAIPMedian3x3(deep.Get(), 8);
  for (int y = 0; y < 33; ++y) {
    const auto* words = reinterpret_cast<const WORD*>(KIMGetBits(deep.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(deep.Get()));
    const BYTE* bytes = KIMGetBits(work.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(work.Get());
    for (int i = 0; i < 3 * 41; ++i) ASSERT_EQ(words[i], bytes[i] * 257) << y << " " << i;
  }
}

// Conservative smoothing at 48 bits limits to the neighbours' range like at 24 bits; other
// depths and small pictures are refused or left alone.
TEST(NoiseFilters, DepthsAndRefusals) {
  const KimImageRef picture(RandomPicture(12, 9, 24, 5)), eight(RandomPicture(12, 9, 8, 5));
  const KimImageRef eightCopy(Copy(eight.Get())), deep(KimCreateImageEx(12, 9, 48, 0, 0));
  for (int y = 0; y < 9; ++y) {
    auto* words = reinterpret_cast<WORD*>(KIMGetBits(deep.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(deep.Get()));
    // Level 10 becomes 2563 and 255 becomes 65283, which still fits a WORD. The mapping keeps the
    // order, so the neighbours' limits map the same way. Row 8 - y is paired with stored row y
    // here and in the check below; the two must agree. This has to run before picture is smoothed
    // in place.
    for (int i = 0; i < 36; ++i) words[i] = Row(picture.Get(), 8 - y)[i] * 256 + 3;
  }
  ASSERT_EQ(KimConservativeSmoothing(picture.Get(), 8), 1);
  ASSERT_EQ(KimConservativeSmoothing(deep.Get(), 8), 1);
  for (int y = 0; y < 9; ++y) {
    const auto* words = reinterpret_cast<const WORD*>(KIMGetBits(deep.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(deep.Get()));
    for (int i = 0; i < 36; ++i) ASSERT_EQ(words[i], Row(picture.Get(), 8 - y)[i] * 256 + 3);
  }
  EXPECT_EQ(KimConservativeSmoothing(eight.Get(), 8), 0);
  EXPECT_EQ(KimConservativeSmoothing(0, 8), 0);
  KimAIPMedian3x3(eight.Get(), 8);
  EXPECT_TRUE(SamePixels(eight.Get(), eightCopy.Get()));
  // With two columns each pixel lies in the first or the last one, so there is nothing the median
  // may change.
  const KimImageRef narrow(RandomPicture(2, 9, 24, 1)), narrowCopy(Copy(narrow.Get()));
  KimAIPMedian3x3(narrow.Get(), 8);
  EXPECT_TRUE(SamePixels(narrow.Get(), narrowCopy.Get()));
  KimAIPMedian3x3(0, 8);
}

// Nothing asked: 1 at once. Method 0 smooths once even with 0 rounds; method 1 takes medians
// (the image-operation layer's); method 2 filters only the colour of a Lab copy, so that the
// lightness stays within the conversions' rounding. The wavelet stage answers for the call.
TEST(KimFilterImageNoise, StagesAndMethods) {
  ProgressLog log;
  // The image is null here, yet the answer is 1: with neither stage switched on there is nothing
  // to refuse.
  EXPECT_EQ(KimFilterImageNoise(0, 0, 0, 0, 1, 0, 100, 100, RecordProgress, &log), 1);
  EXPECT_TRUE(log.calls.empty());

  const KimImageRef smoothed(DotAndLine());
  EXPECT_EQ(KimFilterImageNoise(smoothed.Get(), 1, 0, 0, 0, 0, 0, 0, RecordProgress, &log), 1);
  EXPECT_EQ(Row(smoothed.Get(), 5)[15], 100);
  EXPECT_EQ(Row(smoothed.Get(), 3)[30], 250);
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0], (std::array<int, 2>{1, 2}));

  const KimImageRef medianed(DotAndLine());
  // Two rounds and no progress function. The first median already removes the line, and the second
  // finds a flat 100.
  EXPECT_EQ(KimFilterImageNoise(medianed.Get(), 1, 1, 0, 2, 0, 0, 0, nullptr, nullptr), 1);
  EXPECT_EQ(Row(medianed.Get(), 3)[30], 100);

  // A smooth picture with colour noise of up to 12 levels, well inside the gamut.
  const KimImageRef picture(imageops_test::SmoothPicture(30, 24));
  std::mt19937 random(12);
  for (DWORD i = 0; i < KIMSizeImage(picture.Get()); ++i) {
    BYTE& b = KIMGetBits(picture.Get())[i];
    // The remainder 0 to 24 is made a signed int before 12 is taken off, giving -12 to 12; in
    // unsigned arithmetic a small remainder would wrap. The clamp to 20..235 keeps the sum inside
    // a BYTE. The fixed seed repeats the same noise on each run.
    b = static_cast<BYTE>(std::clamp(b + static_cast<int>(random() % 25) - 12, 20, 235));
  }
  const KimImageRef colour(Copy(picture.Get()));
  log.calls.clear();
  EXPECT_EQ(KimFilterImageNoise(colour.Get(), 1, 2, 0, 2, 0, 0, 0, RecordProgress, &log), 1);
  // One progress call for each of the two rounds; the log was cleared above, so earlier calls
  // don't count.
  EXPECT_EQ(log.calls.size(), 2u);
  EXPECT_FALSE(SamePixels(colour.Get(), picture.Get()));
  const KimImageRef before(KimCreateImageEx(30, 24, 48, 0, 0)), after(KimCreateImageEx(30, 24, 48, 0, 0));
  ASSERT_EQ(KimICMRGB2Lab(picture.Get(), before.Get(), nullptr), 1);
  ASSERT_EQ(KimICMRGB2Lab(colour.Get(), after.Get(), nullptr), 1);
  int worstLightness = 0;
  for (int y = 0; y < 24; ++y) {
    const auto* b = reinterpret_cast<const WORD*>(KIMGetBits(before.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(before.Get()));
    const auto* a = reinterpret_cast<const WORD*>(KIMGetBits(after.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(after.Get()));
    // The first of the three Lab words is the lightness. Columns 0 and 29 are left out. The WORDs
    // are promoted to int, so the difference can be negative before abs.
    for (int x = 1; x < 29; ++x) worstLightness = std::max(worstLightness, std::abs(a[3 * x] - b[3 * x]));
  }
  // The bound is 655 x 2 = 1310 in 16-bit units, because the integer division comes first.
  EXPECT_LT(worstLightness, 65535 / 100 * 2) << "lightness moved by more than 2 of 100";

  for (const int lab : {0, 1}) {
    const KimImageRef work(Copy(picture.Get()));
    log.calls.clear();
    EXPECT_EQ(KimFilterImageNoise(work.Get(), 1, 0, 1, 1, lab, 200, 200, RecordProgress, &log), 1) << lab;
    EXPECT_EQ(log.calls.front(), (std::array<int, 2>{1, 10}));
    EXPECT_EQ(log.calls.back(), (std::array<int, 2>{7, 9}));
    // An answer of -1 from the progress function must end the run with 0. It is set back to 0
    // below, since the next pass uses the same log and expects success.
    log.answer = -1;
    const KimImageRef stopped(Copy(picture.Get()));
    EXPECT_EQ(KimFilterImageNoise(stopped.Get(), 0, 0, 1, 1, lab, 200, 200, RecordProgress, &log), 0) << lab;
    log.answer = 0;
  }
  const KimImageRef eight(RandomPicture(10, 10, 8, 1)), eightCopy(Copy(eight.Get()));
  // Both stages are switched on, and an 8-bit picture must still be refused before a pixel is
  // written.
  EXPECT_EQ(KimFilterImageNoise(eight.Get(), 1, 1, 1, 1, 0, 100, 100, nullptr, nullptr), 0);
  EXPECT_TRUE(SamePixels(eight.Get(), eightCopy.Get()));
}

}  // namespace
