// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_tone_tools.h"
#include "kba/tie/mersenne_twister.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using imageops_test::CopyPixels;
using imageops_test::PixelAt;
using imageops_test::PixelBytes;
using imageops_test::RandomPicture;

// A 24-bit picture whose line L (from the top) holds levels[L] in every channel.
HIMAGE Lines(int width, const std::vector<int>& levels) {
  const HIMAGE image = KIMCreateImage(width, static_cast<int>(levels.size()), 24);
  for (size_t line = 0; line < levels.size(); ++line) {
    std::memset(imageops_test::Row(image, static_cast<int>(line)), levels[line], static_cast<size_t>(width) * 3);
  }
  return image;
}

std::vector<int> LineLevels(HIMAGE image) {
  std::vector<int> levels;
  for (int line = 0; line < KIMHeight(image); ++line) levels.push_back(imageops_test::Row(image, line)[0]);
  return levels;
}

// Every method on a zig-zag of line levels, with either field kept: kept lines stay, the other
// lines are averaged, doubled, swapped or (adaptive) averaged only where they comb.
TEST(KIMDeinterlace, Methods) {
  const std::vector<int> zigzag{10, 200, 30, 40, 90};
  struct Case {
    int method, preserveOdd, threshold;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {0, 1, 0, {10, 20, 30, 40, 90}},      {0, 0, 0, {200, 200, 120, 40, 40}},  {0, 1, 1000, zigzag},
      {1, 1, 0, {105, 110, 75, 50, 65}},    {2, 1, 0, {10, 20, 30, 60, 90}},     {2, 0, 0, {200, 200, 120, 40, 40}},
      {3, 1, 0, {10, 10, 30, 30, 90}},      {3, 0, 0, {200, 200, 40, 40, 40}},   {5, 1, 0, {200, 10, 40, 30, 90}},
      {9, 1, 0, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const KimImageRef picture(Lines(4, zigzag));
    const KimImageRef result(KIMDeinterlace(picture.Get(), c.method, c.preserveOdd, c.threshold, 0, nullptr, nullptr));
    ASSERT_TRUE(result.Get());
    EXPECT_EQ(LineLevels(result.Get()), c.lines) << c.method << " " << c.preserveOdd;
  }
  // Other depths are read as 24-bit pixels of a converted copy.
  const KimImageRef deep(RandomPicture(4, 5, 48, 3));
  const KimImageRef fromDeep(KIMDeinterlace(deep.Get(), 2, 1, 0, 0, nullptr, nullptr));
  ASSERT_TRUE(fromDeep.Get());
  EXPECT_EQ(KIMbpp(fromDeep.Get()), 24);
  EXPECT_EQ(PixelAt(fromDeep.Get(), 3, 2)[1], reinterpret_cast<const uint16_t*>(PixelAt(deep.Get(), 3, 2))[1] >> 8);
  const KimImageRef three(Lines(2, {1, 2, 3}));
  const KimImageRef swapped(KIMDeinterlace(three.Get(), 5, 0, 0, 0, nullptr, nullptr));
  EXPECT_EQ(LineLevels(swapped.Get()), (std::vector<int>{2, 1, 3}));
}

// The comb test by luma, and the half-size method: 7 x 5 gives 3 x 2, each pixel the average of
// a pair, from the rows the field flag picks.
TEST(KIMDeinterlace, LumaAndHalfSize) {
  const KimImageRef picture(Lines(3, {100, 100, 100}));
  BYTE* middle = PixelAt(picture.Get(), 1, 1);
  middle[0] = 110, middle[1] = 100, middle[2] = 100;  // blue combs, luma moves by one
  const KimImageRef byChannels(KIMDeinterlace(picture.Get(), 0, 1, 3, 0, nullptr, nullptr));
  const KimImageRef byLuma(KIMDeinterlace(picture.Get(), 0, 1, 3, 1, nullptr, nullptr));
  EXPECT_EQ(PixelAt(byChannels.Get(), 1, 1)[0], 100);
  EXPECT_EQ(PixelAt(byLuma.Get(), 1, 1)[0], 110);

  const KimImageRef source(RandomPicture(7, 5, 24, 4));
  for (const int preserveOdd : {0, 1}) {
    const KimImageRef half(KIMDeinterlace(source.Get(), 4, preserveOdd, 0, 0, nullptr, nullptr));
    ASSERT_EQ(KIMWidth(half.Get()), 3);
    ASSERT_EQ(KIMHeight(half.Get()), 2);
    for (int k = 0; k < 2; ++k) {
      // Odd height: memory rows 0, 2 with the flag, 1, 3 without.
      const BYTE* in = KIMGetBits(source.Get()) + (2 * k + (preserveOdd ? 0 : 1)) * KIMGetScanBytes(source.Get());
      const BYTE* out = KIMGetBits(half.Get()) + k * KIMGetScanBytes(half.Get());
      for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], (in[(i / 3) * 6 + i % 3] + in[(i / 3) * 6 + 3 + i % 3]) / 2) << k;
    }
  }
}

struct Reports {
  std::vector<std::array<int, 3>> calls;
  int stopAtStep = -1;
  static int Hear(void* user, int code, int position, int range) {
    auto* self = static_cast<Reports*>(user);
    self->calls.push_back({code, position, range});
    return code == 0 && position == self->stopAtStep ? -1 : 0;
  }
};

// The deinterlacer's reports: half the height as the range (the height for the blend), a step
// per pair of lines, per result row of the half size, per even memory row of each blend pass.
TEST(KIMDeinterlace, Reports) {
  struct Case {
    int method, height, range, steps;
  };
  for (const Case& c : {Case{2, 10, 5, 5}, {0, 9, 4, 4}, {5, 10, 5, 5}, {4, 9, 4, 4}, {1, 10, 10, 15}}) {
    const KimImageRef picture(RandomPicture(6, c.height, 24, 2));
    Reports reports;
    const KimImageRef result(KIMDeinterlace(picture.Get(), c.method, 1, 5, 0, &Reports::Hear, &reports));
    ASSERT_TRUE(result.Get());
    ASSERT_EQ(reports.calls.size(), static_cast<size_t>(c.steps + 3)) << c.method;
    EXPECT_EQ(reports.calls[0], (std::array<int, 3>{1, 0, c.range}));
    EXPECT_EQ(reports.calls[c.steps + 1], (std::array<int, 3>{0, c.steps, c.range}));
    EXPECT_EQ(reports.calls.back(), (std::array<int, 3>{c.range, 0, 0}));
  }
}

// Tables: the master after the channel tables, a copy without tables, the 16-bit form, the
// new-image form, and the reports of a row every 100 rows.
TEST(KIMModifyImageUsingTables, MapsThroughTables) {
  std::vector<BYTE> invert(256), half(256);
  for (int i = 0; i < 256; ++i) invert[i] = static_cast<BYTE>(255 - i), half[i] = static_cast<BYTE>(i / 2);
  const KimImageRef picture(RandomPicture(9, 250, 24, 5)), out(KIMCreateImage(9, 250, 24));
  Reports reports;
  KIMModifyImageUsingTables(picture.Get(), out.Get(), invert.data(), half.data(), nullptr, nullptr, &Reports::Hear,
                            &reports);
  for (int y : {0, 100, 249}) {
    for (int x : {0, 8}) {
      EXPECT_EQ(PixelAt(out.Get(), x, y)[2], 255 - PixelAt(picture.Get(), x, y)[2] / 2);
      EXPECT_EQ(PixelAt(out.Get(), x, y)[1], 255 - PixelAt(picture.Get(), x, y)[1]);
    }
  }
  EXPECT_EQ(reports.calls, (std::vector<std::array<int, 3>>{{1, 0, 2}, {0, 0, 2}, {0, 1, 2}, {0, 2, 2}, {0, 3, 2}, {2, 0, 0}}));
  KIMModifyImageUsingTables(picture.Get(), out.Get(), static_cast<BYTE*>(nullptr), nullptr, nullptr, nullptr, nullptr,
                            nullptr);
  EXPECT_EQ(PixelBytes(out.Get()), PixelBytes(picture.Get()));

  std::vector<WORD> invert16(65536);
  for (int i = 0; i < 65536; ++i) invert16[i] = static_cast<WORD>(65535 - i);
  const KimImageRef deep(RandomPicture(5, 3, 48, 6)), deepOut(KIMCreateImage(5, 3, 48));
  KIMModifyImageUsingTables(deep.Get(), deepOut.Get(), invert16.data(), nullptr, nullptr, nullptr, nullptr, nullptr);
  const auto* in = reinterpret_cast<const uint16_t*>(PixelAt(deep.Get(), 4, 2));
  const auto* mapped = reinterpret_cast<const uint16_t*>(PixelAt(deepOut.Get(), 4, 2));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(mapped[c], 65535 - in[c]);

  const KimImageRef inverted(KIMModifyImageUsingTables(picture.Get(), invert.data(), nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(PixelAt(inverted.Get(), 3, 3)[0], 255 - PixelAt(picture.Get(), 3, 3)[0]);
  const KimImageRef copy(KIMModifyImageUsingTables(deep.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(PixelBytes(copy.Get()), PixelBytes(deep.Get()));
  // Pairs of other sizes or depths are left alone.
  const KimImageRef other(RandomPicture(9, 249, 24, 1));
  const std::vector<BYTE> before = PixelBytes(other.Get());
  KIMModifyImageUsingTables(picture.Get(), other.Get(), invert.data(), nullptr, nullptr, nullptr, nullptr, nullptr);
  KIMModifyImageUsingTables(deep.Get(), other.Get(), invert16.data(), nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(PixelBytes(other.Get()), before);
}

// YIQ agrees with scikit-image's rgb2yiq (whose matrix has more digits); the way back undoes it;
// a picture's luminosity onto itself moves no channel by more than one level, a grey picture's
// gives the target the grey's luma, and mismatched pairs answer 0.
TEST(TransferLuminosity, YiqAndTransfer) {
  const auto dir = kelvo::test::MakeTempDir("yiq");
  kelvo::test::WriteFileBytes(dir / "yiq.py",
                              "from skimage.color import rgb2yiq\nimport numpy as np\n"
                              "print(*rgb2yiq(np.array([[[0.8, 0.3, 0.1]]]))[0, 0])\n");
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir / "yiq.py").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::istringstream theirs(run.out);
  double y0, i0, q0;
  theirs >> y0 >> i0 >> q0;
  double r = 0.8, g = 0.3, b = 0.1, y, i, q;
  RGB2YIQ(r, g, b, y, i, q);
  EXPECT_NEAR(y, y0, 1e-4);
  EXPECT_NEAR(i, i0, 1e-3);
  EXPECT_NEAR(q, q0, 1e-3);
  double r2, g2, b2;
  YIQ2RGB(y, i, q, r2, g2, b2);
  EXPECT_NEAR(r2, 0.8, 2e-3);
  EXPECT_NEAR(b2, 0.1, 2e-3);

  for (const int bits : {24, 48}) {
    const KimImageRef picture(RandomPicture(20, 10, bits, 7)), same(CopyPixels(picture.Get()));
    ASSERT_EQ(TransferLuminosity(same.Get(), same.Get()), 1);
    const std::vector<BYTE> a = PixelBytes(picture.Get()), s = PixelBytes(same.Get());
    int worst = 0;
    for (size_t k = 0; k < a.size(); k += bits / 24) {
      const int va = bits == 48 ? a[k] | a[k + 1] << 8 : a[k], vs = bits == 48 ? s[k] | s[k + 1] << 8 : s[k];
      worst = std::max(worst, std::abs(va - vs));
    }
    // The four-digit coefficients undo each other to about 3e-4 of the range.
    EXPECT_LE(worst, bits == 48 ? 20 : 1) << bits;
  }
  const KimImageRef grey(KIMCreateImage(1, 1, 24)), target(KIMCreateImage(1, 1, 24));
  std::memset(KIMGetBits(grey.Get()), 120, 3);
  BYTE* t = KIMGetBits(target.Get());
  t[0] = 40, t[1] = 90, t[2] = 60;
  ASSERT_EQ(TransferLuminosity(grey.Get(), target.Get()), 1);
  EXPECT_NEAR(0.299 * t[2] + 0.587 * t[1] + 0.114 * t[0], 120, 1);
  EXPECT_GT(t[1], t[2]);
  const KimImageRef deep(KIMCreateImage(1, 1, 48)), wide(KIMCreateImage(2, 1, 24)), grey8(RandomPicture(1, 1, 8, 1));
  EXPECT_EQ(TransferLuminosity(deep.Get(), target.Get()), 0);
  EXPECT_EQ(TransferLuminosity(wide.Get(), target.Get()), 0);
  EXPECT_EQ(TransferLuminosity(grey8.Get(), grey8.Get()), 0);
  EXPECT_EQ(TransferLuminosity(0, target.Get()), 0);
}

// Grain repeats exactly, stays within amount x 127 / 100 levels, starts from the generator's
// first draw at the first pixel, differs per channel with the colour flag, copies at amount 0,
// refuses a cell below 1, and a stop leaves the later rows black.
TEST(KIMAddGrain, RepeatableBoundedGrain) {
  const KimImageRef picture(KIMCreateImage(64, 120, 24));
  std::memset(KIMGetBits(picture.Get()), 128, KIMSizeImage(picture.Get()));
  const KimImageRef a(KIMAddGrain(picture.Get(), 4, 50, 0, nullptr, nullptr)),
      b(KIMAddGrain(picture.Get(), 4, 50, 0, nullptr, nullptr));
  ASSERT_TRUE(a.Get());
  EXPECT_EQ(PixelBytes(a.Get()), PixelBytes(b.Get()));
  CMersenneTwister twister;
  const int first = static_cast<int8_t>(twister.GetNext() & 0xFF) % 63;
  EXPECT_EQ(KIMGetBits(a.Get())[0], 128 + first);
  int lowest = 255, highest = 0;
  for (const BYTE v : PixelBytes(a.Get())) lowest = std::min<int>(lowest, v), highest = std::max<int>(highest, v);
  EXPECT_GE(lowest, 128 - 62);
  EXPECT_LE(highest, 128 + 62);
  EXPECT_LT(lowest, 110);
  const KimImageRef colour(KIMAddGrain(picture.Get(), 4, 50, 1, nullptr, nullptr));
  int differing = 0;
  for (int x = 0; x < 64; ++x) differing += PixelAt(colour.Get(), x, 9)[0] != PixelAt(colour.Get(), x, 9)[1];
  EXPECT_GT(differing, 32);
  const KimImageRef copy(KIMAddGrain(picture.Get(), 4, 0, 0, nullptr, nullptr));
  EXPECT_EQ(PixelBytes(copy.Get()), PixelBytes(picture.Get()));
  EXPECT_EQ(KIMAddGrain(picture.Get(), 0, 50, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(KIMAddGrain(0, 4, 50, 0, nullptr, nullptr), 0u);
  Reports stop;
  stop.stopAtStep = 2;  // after memory row 50
  const KimImageRef stopped(KIMAddGrain(picture.Get(), 4, 50, 0, &Reports::Hear, &stop));
  EXPECT_EQ(stop.calls.front(), (std::array<int, 3>{1, 0, 3}));
  EXPECT_EQ(stop.calls.back(), (std::array<int, 3>{3, 0, 0}));
  const auto row = [&](int memoryRow) { return KIMGetBits(stopped.Get()) + memoryRow * KIMGetScanBytes(stopped.Get()); };
  EXPECT_NE(row(50)[0], 0);
  EXPECT_EQ(std::vector<BYTE>(row(51), row(51) + 192), std::vector<BYTE>(192, 0));
}

}  // namespace
