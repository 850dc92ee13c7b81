// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_decolorize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Row;
using Filter = std::function<void(HIMAGE, HIMAGE, RECT, KimProgressCallback, void*)>;

const RECT kAll{0, 0, 1 << 20, 1 << 20};

Filter Channel(double red, double green, double blue) {
  return [=](HIMAGE s, HIMAGE d, RECT r, KimProgressCallback p, void* u) { DecolorizeChannel(s, d, red, green, blue, r, p, u); };
}

// Pixel (x, y) of a 48-bit image as words blue, green, red.
uint16_t* Words(HIMAGE image, int x, int y) { return reinterpret_cast<uint16_t*>(Row(image, y)) + 3 * x; }

// One pixel (R, G, B) through a filter: the grey value it writes into all three channels, or -1
// when the three differ.
int GreyOf(const Filter& filter, int bits, int r, int g, int b) {
  const KimImageRef image(KIMCreateImage(1, 1, bits));
  if (bits == 48) {
    uint16_t* p = Words(image.Get(), 0, 0);
    p[0] = static_cast<uint16_t>(b), p[1] = static_cast<uint16_t>(g), p[2] = static_cast<uint16_t>(r);
    filter(image.Get(), image.Get(), kAll, nullptr, nullptr);
    return p[0] == p[1] && p[1] == p[2] ? p[0] : -1;
  }
  BYTE* p = Row(image.Get(), 0);
  p[0] = static_cast<BYTE>(b), p[1] = static_cast<BYTE>(g), p[2] = static_cast<BYTE>(r);
  filter(image.Get(), image.Get(), kAll, nullptr, nullptr);
  return p[0] == p[1] && p[1] == p[2] ? p[0] : -1;
}

struct GreyCase {
  const char* name;
  Filter filter;
  int bits, r, g, b, grey;
};

// Worked values of every rule on both paths.
TEST(Decolorize, GivesTheRulesGreyValues) {
  const std::vector<GreyCase> cases = {
      {"Grayscale", Grayscale, 24, 255, 0, 0, 76},
      {"Grayscale", Grayscale, 24, 0, 255, 0, 149},
      {"Grayscale", Grayscale, 24, 0, 0, 255, 29},
      {"Grayscale", Grayscale, 24, 200, 100, 50, 124},
      {"Grayscale", Grayscale, 24, 255, 255, 255, 255},
      {"Grayscale", Grayscale, 48, 65535, 65535, 65535, 65535},
      {"Desaturate", Desaturate, 24, 255, 0, 0, 127},
      {"Desaturate", Desaturate, 24, 200, 100, 50, 125},
      {"Desaturate", Desaturate, 48, 65535, 0, 1000, 32767},
      {"Minimum", DecolorizeMinimum, 24, 200, 100, 50, 50},
      {"Maximum", DecolorizeMaximum, 48, 200, 60000, 50, 60000},
      {"Average", DecolorizeAverige, 24, 200, 100, 50, 116},
      {"Average", DecolorizeAverige, 24, 255, 255, 255, 254},
      {"Average", DecolorizeAverige, 24, 1, 1, 1, 0},
      {"Average", DecolorizeAverige, 48, 65535, 65535, 65535, 65469},
      {"Photoshop5", DecolorizePhotoshop5, 24, 200, 100, 50, 127},
      {"Photoshop5", DecolorizePhotoshop5, 24, 255, 255, 255, 254},
      {"Photoshop5", DecolorizePhotoshop5, 24, 128, 128, 128, 127},
      {"Photoshop5", DecolorizePhotoshop5, 24, 3, 3, 3, 2},
      {"Photoshop5", DecolorizePhotoshop5, 24, 255, 0, 0, 126},
      {"Photoshop5", DecolorizePhotoshop5, 24, 0, 255, 0, 218},
      {"Photoshop5", DecolorizePhotoshop5, 24, 0, 0, 255, 77},
      {"Photoshop5", DecolorizePhotoshop5, 48, 65535, 65535, 65535, 65468},
      {"Channel red", Channel(1, 0, 0), 24, 200, 100, 50, 200},
      {"Channel sum", Channel(1, 1, 1), 24, 200, 100, 50, 255},
      {"Channel sum", Channel(1, 1, 1), 48, 60000, 10000, 50, 65535},
      {"Channel negative", Channel(-1, 0, 0), 24, 200, 100, 50, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GreyOf(c.filter, c.bits, c.r, c.g, c.b), c.grey)
        << c.name << " " << c.bits << " bits (" << c.r << ", " << c.g << ", " << c.b << ")";
  }
}

// The luma grey of a smooth picture agrees with libvips' and ImageMagick's Rec. 601 luma of the
// stored (not linearised) values. Both tools' colour-space conversions to grey linearise first,
// so libvips weighs the channels with its own matrix and ImageMagick takes its grey operator.
TEST(Decolorize, GrayscaleAgreesWithVipsAndImageMagick) {
  const auto dir = kelvo::test::MakeTempDir("decolorize");
  const KimImageRef picture(imageops_test::SmoothPicture(64, 48));
  const KimImageRef grey(KIMCreateImage(64, 48, 24));
  Grayscale(picture.Get(), grey.Get(), kAll, nullptr, nullptr);
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  kelvo::test::WriteFileBytes(dir / "luma.mat", "3 1\n0.299 0.587 0.114\n");
  imageops_test::RunTool({"vips", "recomb", (dir / "in.ppm").string(), (dir / "luma.v").string(),
                          (dir / "luma.mat").string()});
  imageops_test::RunTool({"vips", "cast", (dir / "luma.v").string(), (dir / "vips.pgm").string(), "uchar"});
  imageops_test::RunTool({"convert", (dir / "in.ppm").string(), "-grayscale", "Rec601Luma", "-depth", "8",
                          (dir / "magick.pgm").string()});
  for (const char* name : {"vips.pgm", "magick.pgm"}) {
    const KimImageRef reference(imageops_test::ReadPicture(dir / name));
    ASSERT_TRUE(reference) << name;
    int largest = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        largest = std::max(largest, std::abs(Row(grey.Get(), y)[3 * x] - Row(reference.Get(), y)[x]));
      }
    }
    EXPECT_LE(largest, 1) << name;
  }
}

// 32-bit pixels keep their fourth byte; 24- and 32-bit images feed each other; a subrectangle
// changes only its own pixels.
TEST(Decolorize, KeepsAlphaMixesDepthsAndStaysInTheRectangle) {
  const KimImageRef source(imageops_test::RandomPicture(5, 4, 32, 7));
  const KimImageRef wide(imageops_test::RandomPicture(5, 4, 32, 8));
  const std::vector<BYTE> before(KIMGetBits(wide.Get()), KIMGetBits(wide.Get()) + KIMSizeImage(wide.Get()));
  Desaturate(source.Get(), wide.Get(), RECT{1, 1, 3, 2}, nullptr, nullptr);
  const KimImageRef narrow(imageops_test::RandomPicture(5, 4, 24, 9));
  Desaturate(source.Get(), narrow.Get(), kAll, nullptr, nullptr);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      const BYTE* s = Row(source.Get(), y) + 4 * x;
      const int grey = (std::max({s[0], s[1], s[2]}) + std::min({s[0], s[1], s[2]})) / 2;
      const BYTE* n = Row(narrow.Get(), y) + 3 * x;
      EXPECT_TRUE(n[0] == grey && n[1] == grey && n[2] == grey) << x << "," << y;
      const BYTE* w = Row(wide.Get(), y) + 4 * x;
      const size_t offset = w - KIMGetBits(wide.Get());
      const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
      EXPECT_EQ(w[3], before[offset + 3]);
      EXPECT_EQ(w[0], inside ? grey : before[offset]) << x << "," << y;
    }
  }
}

int StopAtOnce(int, int, void* calls) {
  static_cast<std::vector<std::pair<int, int>>*>(calls)->emplace_back(0, 0);
  return -1;
}

int Record(int done, int total, void* calls) {
  static_cast<std::vector<std::pair<int, int>>*>(calls)->emplace_back(done, total);
  return 0;
}

bool RowIsGrey(HIMAGE image, int y) {
  for (int x = 0; x < KIMWidth(image); ++x) {
    const BYTE* p = Row(image, y) + 3 * x;
    if (p[0] != p[1] || p[1] != p[2]) return false;
  }
  return true;
}

// One thread: reports come before the rows k with rows - k a multiple of 64, so a stop at the
// first report of ten rows leaves only the top row in colour.
TEST(Decolorize, ReportsAndStopsBeforeTheTopRow) {
  std::vector<std::pair<int, int>> calls;
  const KimImageRef tall(imageops_test::RandomPicture(3, 100, 24, 3));
  Grayscale(tall.Get(), tall.Get(), kAll, Record, &calls);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{36, 100}, {100, 100}}));

  calls.clear();
  const KimImageRef picture(imageops_test::RandomPicture(4, 10, 24, 4));
  Grayscale(picture.Get(), picture.Get(), kAll, StopAtOnce, &calls);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(RowIsGrey(picture.Get(), 0));
  for (int y = 1; y < 10; ++y) EXPECT_TRUE(RowIsGrey(picture.Get(), y)) << y;
}

// Rows in parallel: a stop asked at the first report leaves most rows as they were, while the
// rows already begun are converted.
TEST(Decolorize, ParallelFiltersStopOnANegativeAnswer) {
  for (const Filter& filter : {Filter(DecolorizeAverige), Filter(DecolorizePhotoshop5)}) {
    std::vector<std::pair<int, int>> calls;
    std::atomic<int> seen{0};
    const KimImageRef picture(imageops_test::RandomPicture(2, 4096, 24, 5));
    filter(picture.Get(), picture.Get(), kAll, [](int, int, void* count) {
      ++*static_cast<std::atomic<int>*>(count);
      return -1;
    }, &seen);
    int grey = 0;
    for (int y = 0; y < 4096; ++y) grey += RowIsGrey(picture.Get(), y);
    EXPECT_GE(seen.load(), 1);
    EXPECT_GE(grey, 1);
    EXPECT_LT(grey, 2048);
  }
}

// Rectangles reaching outside the images are clipped; images of other sizes or depths that no
// path takes are left alone.
TEST(Decolorize, ClipsTheRectangleAndRefusesWhatItCannotTake) {
  const KimImageRef picture(imageops_test::RandomPicture(6, 5, 24, 6));
  DecolorizeMaximum(picture.Get(), picture.Get(), RECT{-3, 3, 100, 100}, nullptr, nullptr);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(RowIsGrey(picture.Get(), y), y >= 3) << y;

  const auto unchanged = [](const Filter& filter, HIMAGE source, HIMAGE destination, RECT rect) {
    const std::vector<BYTE> before(KIMGetBits(destination), KIMGetBits(destination) + KIMSizeImage(destination));
    filter(source, destination, rect, nullptr, nullptr);
    return std::memcmp(before.data(), KIMGetBits(destination), before.size()) == 0;
  };
  const KimImageRef colour(imageops_test::RandomPicture(6, 5, 24, 7));
  const KimImageRef deep(imageops_test::RandomPicture(6, 5, 48, 8));
  const KimImageRef grey8(imageops_test::RandomPicture(6, 5, 8, 9));
  const KimImageRef smaller(imageops_test::RandomPicture(6, 4, 24, 10));
  EXPECT_TRUE(unchanged(Grayscale, colour.Get(), colour.Get(), RECT{6, 0, 9, 4}));
  EXPECT_TRUE(unchanged(Grayscale, colour.Get(), colour.Get(), RECT{3, 2, 2, 4}));
  EXPECT_TRUE(unchanged(Grayscale, deep.Get(), colour.Get(), kAll));
  EXPECT_TRUE(unchanged(Grayscale, colour.Get(), deep.Get(), kAll));
  EXPECT_TRUE(unchanged(DecolorizePhotoshop5, grey8.Get(), grey8.Get(), kAll));
  EXPECT_TRUE(unchanged(Channel(1, 1, 1), colour.Get(), smaller.Get(), kAll));
  Grayscale(0, colour.Get(), kAll, nullptr, nullptr);
}

}  // namespace
