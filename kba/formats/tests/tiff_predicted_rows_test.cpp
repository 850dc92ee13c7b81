// SPDX-License-Identifier: GPL-3.0-or-later
// The summing of the horizontal predictor's differences of 8-bit red, green, blue rows on every
// vector unit, and libtiff applying the predictor again once the reader gives it back.
#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "kba/formats/tiff_predicted_rows.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Differences of every byte value, with sums that wrap.
std::vector<uint8_t> Differences(size_t bytes) {
  std::vector<uint8_t> in(bytes);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 37 + 11);
  return in;
}

// Every vector unit this processor runs gives the pixel-by-pixel sums, red and blue exchanged,
// for rows of every length around the steps (whole steps and the rest), writing nothing past
// the row.
TEST(TiffPredictedRows, DifferencesAreSummedOnEveryVectorUnit) {
  const std::vector<uint8_t> in = Differences(3 * 200 + 8);
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    for (size_t pixels = 0; pixels <= 200; ++pixels) {
      std::vector<uint8_t> expected(in.size(), 0xA5);
      uint8_t sums[3] = {};
      for (size_t at = 0; at < pixels * 3; at += 3) {
        for (int sample = 0; sample < 3; ++sample) {
          sums[sample] = static_cast<uint8_t>(sums[sample] + in[at + sample]);
          expected[at + 2 - sample] = sums[sample];
        }
      }
      std::vector<uint8_t> out(in.size(), 0xA5);
      TiffSumRgbDifferencesToBgr8(in.data(), out.data(), pixels);
      ASSERT_EQ(out, expected) << hwy::TargetName(target) << ", " << pixels << " pixels";
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

// A predicted file's first strip through libtiff alone, after the reader took the predictor
// over for one strip and gave it back, holds whole samples again.
TEST(TiffPredictedRows, LibtiffSumsAgainOnceThePredictorIsGivenBack) {
  const fs::path file = kelvo::test::MakeTempDir("tiff_predicted") / "predicted.tif";
  constexpr uint32_t kWidth = 40;
  std::vector<uint8_t> row(kWidth * 3);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 7 + 3);
  TIFF* out = TIFFOpen(file.c_str(), "w");
  ASSERT_NE(out, nullptr);
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(out, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  std::vector<uint8_t> written = row;  // libtiff leaves the differences in the row it writes
  ASSERT_EQ(TIFFWriteScanline(out, written.data(), 0, 0), 1);
  TIFFClose(out);

  TIFF* in = TIFFOpen(file.c_str(), "r");
  ASSERT_NE(in, nullptr);
  std::vector<uint8_t> strip(row.size());
  {
    const TiffPredictorTakenOver predictor(in, true);
    ASSERT_TRUE(predictor.active());
    ASSERT_EQ(TIFFReadEncodedStrip(in, 0, strip.data(), static_cast<tmsize_t>(strip.size())), tmsize_t(row.size()));
    std::vector<uint8_t> summed(row.size());
    TiffSumRgbDifferencesToBgr8(strip.data(), summed.data(), kWidth);
    for (size_t x = 0; x < kWidth; ++x) {
      ASSERT_EQ(summed[3 * x], row[3 * x + 2]) << x;
      ASSERT_EQ(summed[3 * x + 2], row[3 * x]) << x;
    }
  }
  ASSERT_EQ(TIFFReadEncodedStrip(in, 0, strip.data(), static_cast<tmsize_t>(strip.size())), tmsize_t(row.size()));
  EXPECT_EQ(strip, row);
  TIFFClose(in);
}

}  // namespace
