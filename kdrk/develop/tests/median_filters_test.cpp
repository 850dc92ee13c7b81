// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/median_filters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

// Sample c of pixel (x, y), y from the top, for 24- and 48-bit images.
int Sample(HIMAGE image, int x, int y, int c) {
  // Rows lie bottom up in memory, so a row counted from the top is mirrored: in a picture of 29
  // rows, y = 0 reads stored row 28.
  const BYTE* row = KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
  if (KIMbpp(image) == 24) return row[x * 3 + c];
  uint16_t value;
  std::memcpy(&value, row + (x * 3 + c) * 2, 2);
  return value;
}

// Writes through the same mirrored addressing as Sample. The value is narrowed without a check, so
// callers keep it within 0..255 or 0..65535; 256 in a 24-bit image would be stored as 0.
void SetSample(HIMAGE image, int x, int y, int c, int value) {
  BYTE* row = KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
  if (KIMbpp(image) == 24) {
    row[x * 3 + c] = static_cast<BYTE>(value);
    return;
  }
  const auto sample = static_cast<uint16_t>(value);
  std::memcpy(row + (x * 3 + c) * 2, &sample, 2);
}

// The samples come from one generator in a fixed loop order, so the same size, depth and seed give
// the same picture again. The tests rely on that to get an untouched copy by a second call. The
// caller deletes the image.
HIMAGE Noise(int width, int height, int bits, unsigned seed) {
  HIMAGE image = KimCreateImageEx(width, height, bits, 1, 1);
  std::mt19937 random(seed);
  const int top = bits == 24 ? 255 : 65535;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) SetSample(image, x, y, c, std::uniform_int_distribution<int>(0, top)(random));
    }
  }
  return image;
}

// One channel as a binary PGM of 8 or 16 bits (big-endian), and back.
void WriteChannel(HIMAGE image, int c, const fs::path& path) {
  // The largest value in the header tells a PGM reader how wide the samples are: above 255 each
  // takes two bytes, so the high byte has to be written ahead of the low one.
  const bool wide = KIMbpp(image) == 48;
  std::string bytes = "P5\n" + std::to_string(KIMWidth(image)) + " " + std::to_string(KIMHeight(image)) + "\n" +
                      (wide ? "65535" : "255") + "\n";
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) {
      const int value = Sample(image, x, y, c);
      if (wide) bytes += static_cast<char>(value >> 8);
      bytes += static_cast<char>(value & 0xFF);
    }
  }
  kelvo::test::WriteFileBytes(path, bytes);
}

std::vector<int> ReadChannel(const fs::path& path, int width, int height, bool wide) {
  const std::string bytes = kelvo::test::ReadFileBytes(path);
  const size_t size = static_cast<size_t>(width) * height * (wide ? 2 : 1);
  EXPECT_GE(bytes.size(), size);
  // The pixels are taken from the end of the file, so the header's length needs no parsing. This
  // holds as long as nothing follows the pixels and wide matches the depth of the file.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - size);
  std::vector<int> values(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < values.size(); ++i) values[i] = wide ? data[2 * i] << 8 | data[2 * i + 1] : data[i];
  return values;
}

std::vector<int> ImageMagickMedian(HIMAGE image, int c) {
  const fs::path dir = kelvo::test::MakeTempDir("median");
  WriteChannel(image, c, dir / "in.pgm");
  const auto result = kelvo::test::RunProgram(
      "/usr/bin/env", {"convert", (dir / "in.pgm").string(), "-statistic", "median", "3x3", (dir / "out.pgm").string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return ReadChannel(dir / "out.pgm", KIMWidth(image), KIMHeight(image), KIMbpp(image) == 48);
}

TEST(ArtifactRemoval, IsTheMedianOfTheColourChannelsInsideTheBorder) {
  for (const int bits : {24, 48}) {
    SCOPED_TRACE(bits);
    const int width = 37, height = 29;
    HIMAGE image = Noise(width, height, bits, 7);
    HIMAGE original = Noise(width, height, bits, 7);
    // RemoveArtifacts works in place, so the references are computed first. Channel 1 lands in
    // expected[0] and channel 2 in expected[1]; channel 0 has none because it must come out
    // unchanged.
    const std::vector<int> expected[2] = {ImageMagickMedian(image, 1), ImageMagickMedian(image, 2)};
    RemoveArtifacts(image);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(Sample(image, x, y, 0), Sample(original, x, y, 0));
        for (int c = 1; c <= 2; ++c) {
          // Only the outer columns count as border. The first and last rows are compared with the
          // reference too, so the filter has to fill in neighbours above and below the picture as
          // ImageMagick does.
          const bool border = x == 0 || x == width - 1;
          const int want = border ? Sample(original, x, y, c) : expected[c - 1][y * width + x];
          ASSERT_EQ(Sample(image, x, y, c), want) << x << "," << y << " channel " << c;
        }
      }
    }
    KIMDeleteImage(image);
    KIMDeleteImage(original);
  }
}

TEST(ArtifactRemoval, BandsOnThreadsGiveTheSameResultAsOneBand) {
  // 103 is prime, so several bands cannot all be equally high unless they are single rows; uneven
  // bands are covered as well.
  HIMAGE banded = Noise(64, 103, 48, 11);
  HIMAGE whole = Noise(64, 103, 48, 11);
  RemoveArtifacts(banded);
  RemoveArtifactsBand(whole, 0, 103);
  EXPECT_EQ(std::memcmp(KIMGetBits(banded), KIMGetBits(whole), static_cast<size_t>(KIMGetScanBytes(whole)) * 103), 0);
  KIMDeleteImage(banded);
  KIMDeleteImage(whole);
}

TEST(ArtifactRemoval, ASpeckIsRemovedAndTinyImagesStayAsTheyAre) {
  HIMAGE flat = KimCreateImageEx(5, 5, 48, 1, 1);
  // The check relies on a new image being all zeros: eight zeros and one 60000 have the median 0.
  SetSample(flat, 2, 2, 1, 60000);
  SetSample(flat, 2, 2, 0, 60000);
  RemoveArtifacts(flat);
  EXPECT_EQ(Sample(flat, 2, 2, 1), 0);
  EXPECT_EQ(Sample(flat, 2, 2, 0), 60000);
  KIMDeleteImage(flat);

  // With two columns, both are border, so both filters must leave the picture exactly as it was.
  HIMAGE narrow = Noise(2, 9, 48, 3);
  HIMAGE copy = Noise(2, 9, 48, 3);
  RemoveArtifacts(narrow);
  SoftMedian3x3(narrow);
  EXPECT_EQ(std::memcmp(KIMGetBits(narrow), KIMGetBits(copy), static_cast<size_t>(KIMGetScanBytes(copy)) * 9), 0);
  KIMDeleteImage(narrow);
  KIMDeleteImage(copy);
}

// 3 x 3 images: each case is the centre's neighbourhood of channel 0.
TEST(SoftMedian, TakesTheMedianOnlyOnThePixelsSideOfTheMean) {
  struct Case {
    int values[9];  // rows top to bottom
    int expected_centre;
  } cases[] = {
      {{10, 10, 10, 11, 12, 11, 11, 30, 30}, 11},   // both at or below the mean 15: the median
      {{10, 10, 10, 10, 100, 10, 10, 10, 10}, 100},  // a spike above the mean, median below: kept
      {{0, 0, 0, 30, 20, 30, 30, 30, 40}, 20},       // equal to the mean 20, median 30 above it: kept
      {{50, 60, 70, 80, 40, 90, 95, 99, 98}, 40},    // below the mean 75, median 80 above: kept
      {{90, 91, 92, 93, 99, 94, 10, 11, 12}, 91},    // above the mean 65, median 91 above: the median
  };
  // The means noted above drop the fraction: the last case has 592 / 9 = 65.8. The values fit a
  // byte, so the same cases serve both depths.
  for (const int bits : {24, 48}) {
    for (const Case& c : cases) {
      HIMAGE image = KimCreateImageEx(3, 3, bits, 1, 1);
      for (int i = 0; i < 9; ++i) SetSample(image, i % 3, i / 3, 0, c.values[i]);
      SoftMedian3x3(image);
      EXPECT_EQ(Sample(image, 1, 1, 0), c.expected_centre) << bits << " " << c.values[4];
      for (int i = 0; i < 9; ++i) {
        // The top and bottom pixels of the centre column are not checked, because the cases define
        // a result for the centre pixel only.
        if (i % 3 != 1) {
          EXPECT_EQ(Sample(image, i % 3, i / 3, 0), c.values[i]) << "outer columns stay";
        }
      }
      KIMDeleteImage(image);
    }
  }
}

}  // namespace
}  // namespace kdrk
