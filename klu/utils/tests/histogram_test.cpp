// SPDX-License-Identifier: GPL-3.0-or-later
// Histogram counts of every depth, with and without masks, checked by hand on small images
// and against ImageMagick's per-channel counts of a larger picture; the statistics.
#include "klu/utils/histogram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kba/tie_document.h"
#include "tests/support/magick_counts.h"
#include "tests/support/test_support.h"

namespace {

using Table = std::array<double, 256>;

struct Counted {
  Table luminance{}, red{}, green{}, blue{};
  int count = -7;  // what the counter left there
};

// A view over caller-owned bits, rows `stride` bytes apart.
QIMAGE View(std::vector<BYTE>& bits, int width, int height, int bpp, int stride, RGBQUAD* palette = nullptr) {
  QIMAGE view{};
  view.width = width;
  view.height = height;
  view.stride = stride;
  view.bits = bits.data();
  view.palette = palette;
  view.bits_per_pixel = bpp;
  return view;
}

Counted Count(const QIMAGE* image, const QIMAGE* mask = nullptr) {
  Counted c;
  ComputeHistogram(image, mask, c.luminance.data(), c.red.data(), c.green.data(), c.blue.data(), &c.count);
  return c;
}

std::array<RGBQUAD, 256> GreyRamp() {
  std::array<RGBQUAD, 256> palette{};
  for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  return palette;
}

struct PixelCase {
  const char* name;
  int bpp;
  std::vector<BYTE> pixel;  // one pixel's bytes (padded to 4)
  int luminance, red, green, blue;
};

TEST(Histogram, SinglePixelsLandInTheirBins) {
  const PixelCase cases[] = {
      {"24-bit white", 24, {255, 255, 255, 0}, 255, 255, 255, 255},
      {"24-bit (2,0,0)", 24, {0, 0, 2, 0}, 1, 2, 0, 0},
      {"24-bit (1,0,0)", 24, {0, 0, 1, 0}, 0, 1, 0, 0},
      {"48-bit white", 48, {255, 255, 255, 255, 255, 255, 0, 0}, 255, 255, 255, 255},
      {"16-bit 0x01FF", 16, {0xFF, 0x01, 0, 0}, 1, 1, 1, 1},
  };
  for (const PixelCase& c : cases) {
    std::vector<BYTE> bits = c.pixel;
    const QIMAGE view = View(bits, 1, 1, c.bpp, static_cast<int>(bits.size()));
    const Counted counted = Count(&view);
    EXPECT_EQ(counted.count, 1) << c.name;
    EXPECT_EQ(counted.luminance[c.luminance], 1) << c.name;
    EXPECT_EQ(counted.red[c.red], 1) << c.name;
    EXPECT_EQ(counted.green[c.green], 1) << c.name;
    EXPECT_EQ(counted.blue[c.blue], 1) << c.name;
  }
}

TEST(Histogram, GreyDepthsGiveFourEqualTablesAndOthersNone) {
  auto ramp = GreyRamp();
  std::vector<BYTE> grey{0, 7, 7, 255};
  const QIMAGE grey8 = View(grey, 4, 1, 8, 4, ramp.data());
  const Counted g = Count(&grey8);
  EXPECT_EQ(g.luminance[7], 2);
  EXPECT_EQ(g.luminance, g.red);
  EXPECT_EQ(g.luminance, g.blue);
  // 32 bits are not counted: empty tables, the full count.
  std::vector<BYTE> wide(2 * 2 * 4, 200);
  const QIMAGE deep = View(wide, 2, 2, 32, 8);
  const Counted d = Count(&deep);
  EXPECT_EQ(d.count, 4);
  EXPECT_EQ(HistogramLevelCount(d.luminance.data()), 0);
}

TEST(Histogram, PackedPixelsReadFromTheHighBitsAndIgnoreMasks) {
  // 10 pixels of 1 bit: the first byte all set, then the two top bits of the second.
  std::array<RGBQUAD, 2> two{RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  std::vector<BYTE> bits{0xFF, 0xC0, 0x00, 0x00};
  const QIMAGE one = View(bits, 10, 1, 1, 4, two.data());
  std::vector<BYTE> zero_mask(12, 0);
  const QIMAGE mask = View(zero_mask, 10, 1, 8, 12);
  for (const QIMAGE* m : {static_cast<const QIMAGE*>(nullptr), &mask}) {
    const Counted c = Count(&one, m);
    EXPECT_EQ(c.count, 10);
    EXPECT_EQ(c.luminance[255], 10);
  }
  // 4 bits: the high nibble is the left pixel.
  std::array<RGBQUAD, 16> sixteen{};
  sixteen[3] = RGBQUAD{0, 0, 90, 0};
  std::vector<BYTE> nibbles{0x30, 0, 0, 0};
  const QIMAGE four = View(nibbles, 1, 1, 4, 4, sixteen.data());
  EXPECT_EQ(Count(&four).red[90], 1);
  // Without a palette nothing is counted.
  const QIMAGE bare = View(bits, 10, 1, 1, 4);
  EXPECT_EQ(HistogramLevelCount(Count(&bare).luminance.data()), 0);
  EXPECT_EQ(Count(&bare, &mask).count, 0);
}

TEST(Histogram, MasksCountOnlyWhereTheHighBitIsSet) {
  std::vector<BYTE> bits{10, 20, 30, 40, 50, 60, 0, 0};  // two 24-bit pixels
  const QIMAGE image = View(bits, 2, 1, 24, 8);
  std::vector<BYTE> mask_bits{128, 127, 0, 0};
  const QIMAGE mask = View(mask_bits, 2, 1, 8, 4);
  const Counted c = Count(&image, &mask);
  EXPECT_EQ(c.count, 1);
  EXPECT_EQ(c.red[30], 1);
  EXPECT_EQ(c.red[60], 0);
  std::vector<BYTE> none(4, 0);
  const QIMAGE empty_mask = View(none, 2, 1, 8, 4);
  const Counted zero = Count(&image, &empty_mask);
  EXPECT_EQ(zero.count, 0);
  EXPECT_EQ(HistogramLevelCount(zero.red.data()), 0);
  // A null image zeroes the tables and leaves the count alone.
  Counted null_count;
  null_count.red[3] = 5;
  ComputeHistogram(static_cast<const QIMAGE*>(nullptr), nullptr, null_count.luminance.data(), null_count.red.data(),
                   null_count.green.data(), null_count.blue.data(), &null_count.count);
  EXPECT_EQ(null_count.red[3], 0);
  EXPECT_EQ(null_count.count, -7);
  SHistogramData data;
  FillHistogramData(0, 0, &data);
  EXPECT_EQ(data.pixelCount, 0);
  EXPECT_EQ(HistogramMaximum(data.luminance), 0);
}

TEST(Histogram, StatisticsFollowTheirRules) {
  Table flat;
  flat.fill(10);
  EXPECT_EQ(HistogramScaleStep(flat.data(), 4), 12);
  EXPECT_EQ(HistogramScaleStep(flat.data(), 0), 1.0);
  EXPECT_EQ(HistogramScaleStep(nullptr, 3), 1.0);
  struct MedianCase {
    double second, third;
    int median;
  };
  for (const MedianCase& m : {MedianCase{45, 55, 1}, MedianCase{48, 53, 1}, MedianCase{47, 52, 2}}) {
    Table cumulative;
    cumulative.fill(100);
    cumulative[0] = 30;
    cumulative[1] = m.second;
    cumulative[2] = m.third;
    EXPECT_EQ(HistogramMedian(cumulative.data()), m.median) << m.second << " " << m.third;
  }
  Table counts{};
  counts[1] = 1;
  counts[3] = 3;
  EXPECT_EQ(HistogramMean(counts.data(), 4), 2.5);
  EXPECT_NEAR(HistogramStdDev(counts.data(), 2.5, 4), 1.0, 1e-12);
  HistogramToCumulativePercent(counts.data(), 4);
  EXPECT_EQ(counts[2], 25);
  EXPECT_EQ(counts[255], 100);
  SHistogramData data{};
  data.pixelCount = 100;
  data.luminance[255] = 2;
  EXPECT_TRUE(IsOverexposed(data));
  data.luminance[255] = 1;
  EXPECT_FALSE(IsOverexposed(data));
}

// A layered document counts its blended image, grey flag included; no document, nothing.
TEST(Histogram, FromALayeredDocument) {
  const auto dir = kelvo::test::MakeTempDir("histogram-document");
  SHistogramData data;
  data.pixelCount = 5;
  FillHistogramDataFromDocument(nullptr, &data);
  EXPECT_EQ(data.pixelCount, 0);
  for (const TIEImageBufferType type : {TIEImageBufferType_Gray8, TIEImageBufferType_BGR8}) {
    CTIEDocument* document = CTIEDocument::New(dir.wstring().c_str(), nullptr, 0);
    ASSERT_NE(document, nullptr);
    // The document blends once it is shown: it asks for a zoom size when it gets its size.
    document->Document_SetCallback(
        [](ETIECallbackReason reason, void* data, void*) {
          if (reason == TIECallback_SizeChanged) static_cast<STIESizeChange*>(data)->zoom = SIZE{3, 2};
        },
        nullptr);
    std::vector<uint8_t> pixels(3 * 2 * 3, 200);
    STIEImageDataBufferEx image;
    image.nWidth = 3;
    image.nHeight = 2;
    image.eType = type;
    image.nStride = 9;
    image.pData = pixels.data();
    image.rcROI = {0, 0, 2, 1};
    ASSERT_EQ(document->Document_Open(&image, nullptr), S_OK);
    FillHistogramDataFromDocument(document, &data);
    EXPECT_EQ(data.pixelCount, 6);
    EXPECT_EQ(data.luminance[200], 6.0);
    EXPECT_EQ(data.isGray, type == TIEImageBufferType_Gray8 ? 1 : 0);
    document->Document_SetCallback(nullptr, nullptr);
    EXPECT_EQ(document->Release(), 0u);
  }
}

TEST(Histogram, ChannelCountsAgreeWithImageMagick) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("histogram");
  const std::filesystem::path picture = folder / "picture.png", raw = folder / "picture.bgr";
  // A picture with many levels in each channel and a few clipped ones, tall enough to be
  // counted in several bands of rows.
  auto made = kelvo::test::RunProgram("/usr/bin/convert",
                                      {"-size", "97x261", "gradient:#102030-#f0e0ff", "(", "-size", "97x261",
                                       "radial-gradient:#ff000080-#00ff0080", ")", "-compose", "over", "-composite",
                                       "-alpha", "off", "-depth", "8", picture.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  made = kelvo::test::RunProgram("/usr/bin/convert", {picture.string(), "-depth", "8", "bgr:" + raw.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string bytes = kelvo::test::ReadFileBytes(raw);
  const int width = 97, height = 261, stride = (width * 3 + 3) / 4 * 4;
  std::vector<BYTE> bits(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y) std::copy_n(bytes.data() + y * width * 3, width * 3, bits.data() + y * stride);
  const QIMAGE view = View(bits, width, height, 24, stride);
  const Counted c = Count(&view);
  EXPECT_EQ(c.count, width * height);
  const std::pair<const char*, const Table*> channels[] = {{"R", &c.red}, {"G", &c.green}, {"B", &c.blue}};
  for (const auto& [name, table] : channels) {
    const std::map<int, double> reference = kelvo::test::MagickChannelCounts({picture.string()}, name);
    ASSERT_GT(reference.size(), 20u) << name;
    for (int level = 0; level < 256; ++level) {
      const auto found = reference.find(level);
      EXPECT_EQ((*table)[level], found == reference.end() ? 0.0 : found->second) << name << " level " << level;
    }
  }
}

}  // namespace
