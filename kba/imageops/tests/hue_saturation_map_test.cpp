// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/adjust/hue_saturation_map.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim/image_object.h"
#include "kba/kim_hue_saturation_map.h"
#include "kba/kim_icm.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using imageops_test::CopyPixels;
using imageops_test::PixelAt;
using imageops_test::PixelBytes;
using imageops_test::RandomPicture;
using imageops_test::Row;
using imageops_test::RunTool;

sHSMapEntry Entry(int r, int g, int b, float shift, float saturation, float lightness) {
  return {r, g, b, -1, -1, -1, shift, saturation, lightness};
}

// Pixel (x, y) of a 24- or 48-bit image as red, green, blue.
std::array<int, 3> Rgb(HIMAGE image, int x, int y) {
  const BYTE* p = PixelAt(image, x, y);
  if (KIMbpp(image) == 24) return {p[2], p[1], p[0]};
  const auto* w = reinterpret_cast<const uint16_t*>(p);
  return {w[2], w[1], w[0]};
}

void Fill(HIMAGE image, int x, int y, std::array<int, 3> rgb) {
  BYTE* p = PixelAt(image, x, y);
  for (int c = 0; c < 3; ++c) p[2 - c] = static_cast<BYTE>(rgb[c]);
}

// Entries that change nothing, no entries or none given: an exact copy at both depths, whatever
// the destination held before.
TEST(KimHueSatMap, NeutralEntriesCopyTheSource) {
  sHSMapEntry neutral[3] = {Entry(255, 0, 0, 0, 1, 1), Entry(0, 255, 0, 0, 1, 1), Entry(9, 9, 9, 0, 1, 1)};
  struct Case {
    sHSMapEntry* entries;
    int count;
  };
  for (const int bits : {24, 48}) {
    for (const Case& c : {Case{neutral, 3}, Case{neutral, 0}, Case{nullptr, 3}}) {
      const KimImageRef source(RandomPicture(31, 17, bits, 5)), destination(RandomPicture(31, 17, bits, 6));
      KimHueSatMap(source.Get(), destination.Get(), c.entries, c.count, 0, nullptr, nullptr);
      EXPECT_EQ(PixelBytes(destination.Get()), PixelBytes(source.Get())) << bits << " " << c.count;
    }
  }
  EXPECT_EQ(neutral[0].hue, -1) << "a copy derives nothing";
}

// Images of another depth, width or height leave the destination as it was.
TEST(KimHueSatMap, MismatchedImagesAreLeftAlone) {
  sHSMapEntry shift = Entry(200, 40, 40, 90, 1, 1);
  const KimImageRef source(RandomPicture(20, 10, 24, 1));
  for (const auto& size : {std::array<int, 3>{20, 10, 48}, {21, 10, 24}, {20, 11, 24}}) {
    const KimImageRef destination(RandomPicture(size[0], size[1], size[2], 2));
    const std::vector<BYTE> before = PixelBytes(destination.Get());
    KimHueSatMap(source.Get(), destination.Get(), &shift, 1, 0, nullptr, nullptr);
    EXPECT_EQ(PixelBytes(destination.Get()), before) << size[0] << "x" << size[1] << "x" << size[2];
  }
  KimHueSatMap(0, source.Get(), &shift, 1, 0, nullptr, nullptr);
}

// Hexcone HSV of the primaries, secondaries and greys, and the way back.
TEST(KimHueSatMap, HexconeHsv) {
  struct Case {
    float r, g, b, h, s, v;
  };
  const Case cases[] = {{1, 0, 0, 0, 1, 1},      {1, 1, 0, 1, 1, 1},   {0, 1, 0, 2, 1, 1},     {0, 1, 1, 3, 1, 1},
                        {0, 0, 1, 4, 1, 1},      {1, 0, 1, 5, 1, 1},   {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
                        {0.8f, 0.2f, 0.4f, 5.6667f, 0.75f, 0.8f}, {0, 0, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    float h, s, v, r, g, b;
    HSMapRGBToHSV(c.r, c.g, c.b, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-4) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(s, c.s, 1e-6);
    EXPECT_NEAR(v, c.v, 1e-6);
    ASSERT_TRUE(HSMapHSVToRGB(h, s, v, r, g, b));
    EXPECT_NEAR(r, c.r, 1e-6);
    EXPECT_NEAR(g, c.g, 1e-6);
    EXPECT_NEAR(b, c.b, 1e-6);
  }
  float r = 7, g = 7, b = 7;
  EXPECT_FALSE(HSMapHSVToRGB(13, 1, 1, r, g, b)) << "beyond a full turn";
  EXPECT_EQ(r + g + b, 21);
  ASSERT_TRUE(HSMapHSVToRGB(-1, 1, 1, r, g, b));  // wrapped once: magenta
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 0);
}

HSMapGrid RawGrid(std::vector<sHSMapEntry> entries) {
  // The derived fields as the map writes them: run it on a one-pixel picture.
  const KimImageRef one(KIMCreateImage(1, 1, 24));
  KimHueSatMap(one.Get(), one.Get(), entries.data(), static_cast<int>(entries.size()), 0, nullptr, nullptr);
  HSMapGrid grid;
  ParallelRowProgress none(nullptr, nullptr, 0);
  EXPECT_TRUE(HSMapComputeGrid(entries.data(), static_cast<int>(entries.size()), grid, none));
  return grid;
}

// The grid before smoothing: a saturation factor of 0 desaturates around its key colour but its
// own cell, where it is alone, turns neutral; cells half a turn away stay neutral; a hue shift at
// red reaches hues just below a full turn through the wrapped distance.
TEST(KimHueSatMap, GridAroundKeyColours) {
  {
    std::vector<sHSMapEntry> e{Entry(255, 0, 0, 0, 0, 1)};
    const HSMapGrid grid = RawGrid(e);
    EXPECT_EQ(grid.At(0, 20).saturation, 1);
    EXPECT_LT(grid.At(5, 19).saturation, 0.5);
    EXPECT_LT(grid.At(355, 19).saturation, 0.5);
    EXPECT_EQ(grid.At(180, 19).saturation, 1);
    EXPECT_EQ(grid.At(180, 19).shift, 0);
  }
  std::vector<sHSMapEntry> e{Entry(255, 0, 0, 30, 1, 1)};
  HSMapGrid grid = RawGrid(e);
  EXPECT_NEAR(grid.At(0, 20).shift, 30, 1e-4);
  EXPECT_GT(grid.At(358, 20).shift, 10);
  EXPECT_GT(grid.At(2, 20).shift, 10);
  EXPECT_EQ(grid.At(150, 20).shift, 0);
  // Smoothing clamps hue indices: cell 0 averages cells 0, 0, 0, 1, 2, never 358 and 359.
  HSMapGrid expected = grid;
  float sum = 0;
  for (const int g : {0, 0, 0, 1, 2}) {
    for (const int i : {18, 19, 20, 20, 20}) sum += grid.At(g, i).shift;
  }
  HSMapSmooth(grid);
  EXPECT_NEAR(grid.At(0, 20).shift, sum / 25, 1e-4);
}

// Only the first 250 entries shape the map and get their derived fields, but every entry counts
// in the test for a map that changes nothing.
TEST(KimHueSatMap, AtMost250Entries) {
  std::vector<sHSMapEntry> many(300, Entry(10, 200, 30, 0, 1, 1));
  many[270] = Entry(200, 30, 30, 120, 1, 1);
  const KimImageRef source(RandomPicture(40, 30, 24, 8)), a(KIMCreateImage(40, 30, 24)),
      b(KIMCreateImage(40, 30, 24));
  KimHueSatMap(source.Get(), a.Get(), many.data(), 300, 0, nullptr, nullptr);
  EXPECT_GT(many[249].hue, 100);
  EXPECT_EQ(many[250].hue, -1);
  EXPECT_EQ(many[270].hue, -1);
  std::vector<sHSMapEntry> first(many.begin(), many.begin() + 250);
  first[0].hueShift = 1e-30f;  // not neutral, shapes nothing
  KimHueSatMap(source.Get(), b.Get(), first.data(), 250, 0, nullptr, nullptr);
  EXPECT_EQ(PixelBytes(a.Get()), PixelBytes(b.Get()));
}

// Key colours as monitor colours go through the monitor profile (sRGB when none is set) into the
// working space: a grey key's value follows the sRGB curve, where plain keys follow the 2.2 power.
TEST(KimHueSatMap, MonitorKeysFollowTheMonitorProfile) {
  const KimImageRef one(KIMCreateImage(1, 1, 24));
  sHSMapEntry monitor = Entry(200, 200, 200, 10, 1, 1), plain = monitor;
  KimHueSatMap(one.Get(), one.Get(), &monitor, 1, 1, nullptr, nullptr);
  KimHueSatMap(one.Get(), one.Get(), &plain, 1, 0, nullptr, nullptr);
  const double srgb = std::pow((200 / 255.0 + 0.055) / 1.055, 2.4);
  EXPECT_NEAR(monitor.value, srgb * 100, 0.3);
  EXPECT_NEAR(monitor.saturation, 0, 0.05);
  EXPECT_NEAR(plain.value, std::pow(200 / 255.0, 2.2) * 100, 1e-3);
}

// A key colour's hue shift turns that colour by nearly the shift, a cyan half a turn away keeps
// its value, and a grey pixel stays grey while a grey key's lightness factor brightens it.
TEST(KimHueSatMap, ShiftsNearTheKeyColour) {
  const KimImageRef picture(KIMCreateImage(3, 1, 24));
  Fill(picture.Get(), 0, 0, {200, 40, 40});
  Fill(picture.Get(), 1, 0, {40, 200, 200});
  Fill(picture.Get(), 2, 0, {100, 100, 100});
  sHSMapEntry entries[2] = {Entry(200, 40, 40, 60, 1, 1), Entry(100, 100, 100, 0, 1, 1.5f)};
  KimHueSatMap(picture.Get(), picture.Get(), entries, 2, 0, nullptr, nullptr);
  const auto red = Rgb(picture.Get(), 0, 0);
  float h, s, v;
  HSMapRGBToHSV(std::pow(red[0] / 255.f, 2.2f), std::pow(red[1] / 255.f, 2.2f), std::pow(red[2] / 255.f, 2.2f), h, s,
                v);
  EXPECT_GT(h * 60, 50) << red[0] << " " << red[1] << " " << red[2];
  EXPECT_LT(h * 60, 61);
  const auto cyan = Rgb(picture.Get(), 1, 0);
  for (const int c : {0, 1, 2}) EXPECT_NEAR(cyan[c], c == 0 ? 40 : 200, 1);
  const auto grey = Rgb(picture.Get(), 2, 0);
  EXPECT_EQ(grey[0], grey[1]);
  EXPECT_EQ(grey[1], grey[2]);
  EXPECT_GT(grey[0], 115);
}

// In place gives the bytes of a separate destination.
TEST(KimHueSatMap, InPlaceEqualsSeparate) {
  for (const int bits : {24, 48}) {
    sHSMapEntry entries[2] = {Entry(200, 40, 40, 40, 1.3f, 0.8f), Entry(40, 60, 220, -50, 0.5f, 1.2f)};
    const KimImageRef source(RandomPicture(64, 48, bits, 3)), inPlace(CopyPixels(source.Get())),
        destination(KIMCreateImage(64, 48, bits));
    KimHueSatMap(source.Get(), destination.Get(), entries, 2, 0, nullptr, nullptr);
    KimHueSatMap(inPlace.Get(), inPlace.Get(), entries, 2, 0, nullptr, nullptr);
    EXPECT_EQ(PixelBytes(inPlace.Get()), PixelBytes(destination.Get())) << bits;
    EXPECT_NE(PixelBytes(source.Get()), PixelBytes(destination.Get())) << bits;
  }
}

struct Reports {
  std::vector<std::pair<int, int>> calls;
  int stopAt = -1;
  std::mutex lock;
  static int Hear(int done, int total, void* user) {
    auto* self = static_cast<Reports*>(user);
    const std::lock_guard hold(self->lock);
    self->calls.push_back({done, total});
    return done == self->stopAt ? -1 : 0;
  }
};

// Progress runs over height + 360 steps: every 32nd grid column, then every 64th row after them.
// A stop in the grid phase writes nothing; one in the pixel pass keeps the rows not begun.
TEST(KimHueSatMap, ProgressAndStop) {
  sHSMapEntry entry = Entry(200, 40, 40, 40, 1, 1);
  const KimImageRef source(RandomPicture(16, 200, 24, 4)), destination(KIMCreateImage(16, 200, 24));
  Reports all;
  KimHueSatMap(source.Get(), destination.Get(), &entry, 1, 0, &Reports::Hear, &all);
  std::vector<int> steps;
  for (const auto& [done, total] : all.calls) {
    EXPECT_EQ(total, 560);
    steps.push_back(done);
  }
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  EXPECT_EQ(steps, (std::vector<int>{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 360, 424, 488, 552}));

  const KimImageRef untouched(RandomPicture(16, 200, 24, 9));
  const std::vector<BYTE> before = PixelBytes(untouched.Get());
  Reports stopGrid;
  stopGrid.stopAt = 64;
  KimHueSatMap(source.Get(), untouched.Get(), &entry, 1, 0, &Reports::Hear, &stopGrid);
  EXPECT_EQ(PixelBytes(untouched.Get()), before);

  const KimImageRef partly(RandomPicture(16, 200, 24, 9));
  Reports stopRows;
  stopRows.stopAt = 424;
  KimHueSatMap(source.Get(), partly.Get(), &entry, 1, 0, &Reports::Hear, &stopRows);
  int kept = 0;
  for (int y = 0; y < 200; ++y) {
    const BYTE* row = KIMGetBits(partly.Get()) + y * KIMGetScanBytes(partly.Get());
    const BYTE* was = KIMGetBits(untouched.Get()) + y * KIMGetScanBytes(untouched.Get());
    kept += std::memcmp(row, was, 48) == 0;
  }
  EXPECT_GE(kept, 200 - 65 - omp_get_max_threads());
  EXPECT_LT(kept, 200);
}

// ---- The working space against Little CMS's own TIFF program ----

// Writes the new[] profile that make() answers.
template <typename Make>
void WriteProfile(const std::filesystem::path& path, Make make) {
  int size = 0;
  const std::unique_ptr<BYTE[]> bytes(make(size));
  ASSERT_TRUE(bytes);
  kelvo::test::WriteFileBytes(path, std::string(reinterpret_cast<const char*>(bytes.get()), size));
}

// Binary PPM of `maximum` 255 or 65535 from rows of red, green, blue, top row first.
void WritePpm(const std::filesystem::path& path, const std::vector<std::vector<int>>& rows, int width, int maximum) {
  std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(rows.size()) + "\n" +
                      std::to_string(maximum) + "\n";
  for (const auto& row : rows) {
    for (const int v : row) {
      if (maximum > 255) bytes += static_cast<char>(v >> 8);
      bytes += static_cast<char>(v & 255);
    }
  }
  kelvo::test::WriteFileBytes(path, bytes);
}

// Rows of red, green, blue from a binary PPM (comment lines allowed in the header).
std::vector<std::vector<int>> ReadPpm(const std::filesystem::path& path, int width, int height) {
  const std::string bytes = kelvo::test::ReadFileBytes(path);
  size_t at = 0;
  const auto word = [&]() {
    std::string w;
    while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
      if (bytes[at] == '#') at = bytes.find('\n', at);
      ++at;
    }
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) w += bytes[at++];
    return w;
  };
  EXPECT_EQ(word(), "P6");
  EXPECT_EQ(std::stoi(word()), width);
  EXPECT_EQ(std::stoi(word()), height);
  const bool wide = std::stoi(word()) > 255;
  ++at;
  const size_t samples = static_cast<size_t>(width) * height * 3;
  std::vector<std::vector<int>> rows(height, std::vector<int>(3 * width));
  if (bytes.size() < at + samples * (wide ? 2 : 1)) {
    ADD_FAILURE() << path << " is short";
    return rows;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data() + at);
  for (size_t i = 0; i < samples; ++i) {
    rows[i / (3 * width)][i % (3 * width)] = wide ? data[2 * i] << 8 | data[2 * i + 1] : data[i];
  }
  return rows;
}

// tificc between two profiles, through TIFFs that libvips makes from and to PPM.
std::vector<std::vector<int>> Tificc(const std::filesystem::path& dir, const std::vector<std::vector<int>>& rows,
                                     int width, int inMaximum, int outBits, const std::string& from,
                                     const std::string& to) {
  WritePpm(dir / "in.ppm", rows, width, inMaximum);
  RunTool({"vips", "copy", (dir / "in.ppm").string(), (dir / "in.tif").string()});
  RunTool({"tificc", "-t1", "-c2", "-w" + std::to_string(outBits), "-i" + from, "-o" + to, (dir / "in.tif").string(),
           (dir / "out.tif").string()});
  RunTool({"vips", "copy", (dir / "out.tif").string(), (dir / "out.ppm").string()});
  return ReadPpm(dir / "out.ppm", width, static_cast<int>(rows.size()));
}

// The pixels pass image space -> linear working space -> map -> image space as tificc converts
// them with relative colorimetric intent: a 48-bit Adobe RGB picture in linear ProPhoto, and an
// untagged 24-bit picture in linear sRGB.
TEST(KimHueSatMap, WorkingSpaceMatchesTificc) {
  const auto dir = kelvo::test::MakeTempDir("huesat");
  WriteProfile(dir / "adobe.icc", KimICMGetProfileAdobeRGB);
  WriteProfile(dir / "prophoto.icc", KimICMGetLinearProPhotoProfileData);
  WriteProfile(dir / "linear-srgb.icc", KimICMGetLinearSRGBProfileData);
  WriteProfile(dir / "srgb.icc", KimICMGetProfilesRGB);
  struct Case {
    int bits;
    const char* profile;
    const char* working;
    int tolerance;
  };
  for (const Case& c : {Case{48, "adobe.icc", "prophoto.icc", 1}, Case{24, "srgb.icc", "linear-srgb.icc", 1}}) {
    constexpr int kWidth = 48, kHeight = 32;
    const KimImageRef picture(RandomPicture(kWidth, kHeight, c.bits, 12));
    if (c.bits == 48) {
      int adobeSize = 0;
      std::unique_ptr<BYTE[]> adobe(KimICMGetProfileAdobeRGB(adobeSize));
      ASSERT_EQ(KimICMSetImageICCProfile(picture.Get(), KIM_ICM_EMBEDDED, adobe.get(), adobeSize, 1), 1);
    }
    std::vector<sHSMapEntry> entries{Entry(200, 40, 40, 50, 1.4f, 0.9f), Entry(40, 90, 220, -70, 0.6f, 1.3f),
                                     Entry(120, 200, 60, 20, 1.0f, 0.7f)};
    const int maximum = c.bits == 48 ? 65535 : 255;
    std::vector<std::vector<int>> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        for (const int v : Rgb(picture.Get(), x, y)) rows[y].push_back(v);
      }
    }
    const KimImageRef mapped(KIMCreateImage(kWidth, kHeight, c.bits));
    KimHueSatMap(picture.Get(), mapped.Get(), entries.data(), 3, 0, nullptr, nullptr);
    HSMapGrid grid;
    ParallelRowProgress none(nullptr, nullptr, 0);
    ASSERT_TRUE(HSMapComputeGrid(entries.data(), 3, grid, none));
    HSMapSmooth(grid);

    const std::string profile = (dir / c.profile).string(), working = (dir / c.working).string();
    std::vector<std::vector<int>> linear = Tificc(dir, rows, kWidth, maximum, 16, profile, working);
    for (auto& row : linear) {
      std::vector<uint16_t> bgr(row.size());
      for (size_t i = 0; i < row.size(); i += 3) bgr[i] = row[i + 2], bgr[i + 1] = row[i + 1], bgr[i + 2] = row[i];
      HSMapApplyRow(grid, bgr.data(), kWidth);
      for (size_t i = 0; i < row.size(); i += 3) row[i] = bgr[i + 2], row[i + 1] = bgr[i + 1], row[i + 2] = bgr[i];
    }
    const auto expected = Tificc(dir, linear, kWidth, 65535, c.bits == 48 ? 16 : 8, working, profile);
    int worst = 0, changed = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const auto ours = Rgb(mapped.Get(), x, y), was = Rgb(picture.Get(), x, y);
        for (int ch = 0; ch < 3; ++ch) {
          worst = std::max(worst, std::abs(ours[ch] - expected[y][3 * x + ch]));
          changed += std::abs(ours[ch] - was[ch]) > c.tolerance;
        }
      }
    }
    EXPECT_LE(worst, c.tolerance) << c.bits;
    EXPECT_GT(changed, kWidth * kHeight / 4) << c.bits;
  }
}

}  // namespace
