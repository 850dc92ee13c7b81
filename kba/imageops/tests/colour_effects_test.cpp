// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_colour_effects.h"
#include "kba/kim_decolorize.h"
#include "kba/kim_tone_filters.h"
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

constexpr RECT kAll{0, 0, 10000, 10000};

int Word(HIMAGE image, int x, int y, int c) { return reinterpret_cast<const uint16_t*>(PixelAt(image, x, y))[c]; }

// The worked shifts: red 100 adds 127 at 8 bits and 32767 at 16, clamped at both ends; only the
// rectangle changes and a 32-bit destination keeps its alpha.
TEST(ColorBalance, ShiftsAndClamps) {
  struct Case {
    int bits, red, green, blue, in, outRed, outGreen, outBlue;
  };
  for (const Case& c : {Case{24, 100, 0, -100, 100, 227, 100, 0}, {24, 100, 50, -10, 200, 255, 255, 188},
                        {48, 100, 0, -50, 30000, 62767, 30000, 13617}, {48, -100, 0, 100, 60000, 27233, 60000, 65535}}) {
    const KimImageRef picture(KIMCreateImage(4, 3, c.bits));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        for (int ch = 0; ch < 3; ++ch) {
          if (c.bits == 48) {
            reinterpret_cast<uint16_t*>(PixelAt(picture.Get(), x, y))[ch] = static_cast<uint16_t>(c.in);
          } else {
            PixelAt(picture.Get(), x, y)[ch] = static_cast<BYTE>(c.in);
          }
        }
      }
    }
    ColorBalance(picture.Get(), picture.Get(), RECT{1, 1, 2, 1}, c.red, c.green, c.blue, nullptr, nullptr);
    const auto at = [&](int x, int y, int ch) { return c.bits == 48 ? Word(picture.Get(), x, y, ch) : PixelAt(picture.Get(), x, y)[ch]; };
    EXPECT_EQ(at(1, 1, 2), c.outRed) << c.bits << " " << c.in;
    EXPECT_EQ(at(2, 1, 1), c.outGreen);
    EXPECT_EQ(at(2, 1, 0), c.outBlue);
    EXPECT_EQ(at(0, 1, 2), c.in) << "outside";
    EXPECT_EQ(at(1, 0, 2), c.in) << "outside";
  }
  const KimImageRef colour(RandomPicture(5, 4, 24, 3)), withAlpha(RandomPicture(5, 4, 32, 4));
  ColorBalance(colour.Get(), withAlpha.Get(), kAll, 10, 20, 30, nullptr, nullptr);
  EXPECT_EQ(PixelAt(withAlpha.Get(), 2, 2)[2], std::min(255, PixelAt(colour.Get(), 2, 2)[2] + 12));
  const KimImageRef alphaBefore(RandomPicture(5, 4, 32, 4));
  EXPECT_EQ(PixelAt(withAlpha.Get(), 2, 2)[3], PixelAt(alphaBefore.Get(), 2, 2)[3]);
  for (const int bits : {8, 32}) {
    const KimImageRef other(RandomPicture(5, 4, bits, 5));
    const std::vector<BYTE> before = PixelBytes(other.Get());
    ColorBalance(other.Get(), other.Get(), kAll, 50, 50, 50, nullptr, nullptr);
    EXPECT_EQ(PixelBytes(other.Get()), before) << bits;
  }
}

struct Calls {
  std::vector<int> done;
  int stopAt = -1;
  static int Hear(int done, int total, void* user) {
    auto* self = static_cast<Calls*>(user);
    self->done.push_back(done);
    EXPECT_EQ(total, 130);
    return done == self->stopAt ? -1 : 0;
  }
};

// The count-down rule on 130 rows: reports after 2, 66 and 130 rows begun; a stop at the second
// leaves that row and the rows above it (the rectangle is walked from its bottom) untouched.
TEST(ColorBalance, CountDownProgressAndStop) {
  const KimImageRef picture(RandomPicture(3, 130, 24, 8)), out(CopyPixels(picture.Get()));
  Calls all;
  ColorBalance(picture.Get(), out.Get(), kAll, 40, 0, 0, &Calls::Hear, &all);
  EXPECT_EQ(all.done, (std::vector<int>{2, 66, 130}));
  const KimImageRef stopped(CopyPixels(picture.Get()));
  Calls stop;
  stop.stopAt = 66;
  GradientMap(picture.Get(), stopped.Get(), kAll, nullptr, &Calls::Hear, &stop);
  EXPECT_EQ(stop.done, (std::vector<int>{2, 66}));
  for (int memoryRow = 0; memoryRow < 130; ++memoryRow) {
    const BYTE* row = KIMGetBits(stopped.Get()) + memoryRow * KIMGetScanBytes(stopped.Get());
    const BYTE* was = KIMGetBits(picture.Get()) + memoryRow * KIMGetScanBytes(picture.Get());
    EXPECT_EQ(std::memcmp(row, was, 9) == 0, memoryRow >= 65) << memoryRow;
  }
}

// Sepia is the desaturation, the brightness-contrast filter at -20 and -40, and the warm shift.
TEST(Sepia, DesaturatesTonesAndWarms) {
  for (const int bits : {24, 48}) {
    for (const int strength : {0, 35}) {
      const KimImageRef picture(RandomPicture(17, 9, bits, 2)), sepia(KIMCreateImage(17, 9, bits)),
          expected(KIMCreateImage(17, 9, bits));
      const RECT r{2, 1, 14, 7};
      Sepia(picture.Get(), sepia.Get(), r, strength, nullptr, nullptr);
      Desaturate(picture.Get(), expected.Get(), r, nullptr, nullptr);
      BrightnessContrast(expected.Get(), expected.Get(), r, -20, -40, nullptr, nullptr);
      ColorBalance(expected.Get(), expected.Get(), r, strength, 0, -strength, nullptr, nullptr);
      EXPECT_EQ(PixelBytes(sepia.Get()), PixelBytes(expected.Get())) << bits << " " << strength;
    }
  }
}

sGradientMapColorPos Stop(BYTE r, BYTE g, BYTE b, BYTE position) { return {RGB(r, g, b), position}; }

// Black to white gives the grey input back at both depths; fewer than two stops give black; a
// segment reaches its far colour at the far stop (truncated, so 2.55 x 100 gives 254), the next
// starts one level later with it; a first stop above 0 overshoots into the limit, not wrapping.
TEST(GradientMap, MapsGreenLevels) {
  sGradientMapColorPos greys[2] = {Stop(0, 0, 0, 0), Stop(255, 255, 255, 255)};
  const dsDynArray<sGradientMapColorPos> blackToWhite{greys, 2};
  for (const int bits : {24, 48}) {
    const KimImageRef grey(RandomPicture(16, 16, bits, 6));
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        BYTE* p = PixelAt(grey.Get(), x, y);
        if (bits == 48) {
          auto* w = reinterpret_cast<uint16_t*>(p);
          w[0] = w[2] = w[1];
        } else {
          p[0] = p[2] = p[1];
        }
      }
    }
    const KimImageRef mapped(CopyPixels(grey.Get()));
    GradientMap(grey.Get(), mapped.Get(), kAll, &blackToWhite, nullptr, nullptr);
    EXPECT_EQ(PixelBytes(mapped.Get()), PixelBytes(grey.Get())) << bits;
    const dsDynArray<sGradientMapColorPos> one{greys + 1, 1};
    GradientMap(grey.Get(), mapped.Get(), kAll, &one, nullptr, nullptr);
    EXPECT_EQ(PixelBytes(mapped.Get()), std::vector<BYTE>(16 * 16 * bits / 8, 0)) << bits;
  }
  sGradientMapColorPos three[3] = {Stop(255, 0, 0, 0), Stop(0, 0, 255, 100), Stop(0, 255, 0, 255)};
  sGradientMapColorPos late[2] = {Stop(0, 0, 0, 50), Stop(255, 255, 255, 100)};
  struct Case {
    const sGradientMapColorPos* stops;
    int level;
    int red, green, blue;
  };
  for (const Case& c : {Case{three, 0, 255, 0, 0}, {three, 50, 127, 0, 127}, {three, 100, 0, 0, 254},
                        {three, 101, 0, 0, 255}, {three, 255, 0, 253, 1}, {late, 49, 249, 249, 249},
                        {late, 60, 255, 255, 255}, {late, 200, 255, 255, 255}}) {
    const KimImageRef picture(KIMCreateImage(1, 1, 24));
    KIMGetBits(picture.Get())[1] = static_cast<BYTE>(c.level);
    const dsDynArray<sGradientMapColorPos> list{const_cast<sGradientMapColorPos*>(c.stops), c.stops == three ? 3 : 2};
    GradientMap(picture.Get(), picture.Get(), kAll, &list, nullptr, nullptr);
    const BYTE* p = KIMGetBits(picture.Get());
    EXPECT_EQ(p[2], c.red) << c.level;
    EXPECT_EQ(p[1], c.green) << c.level;
    EXPECT_EQ(p[0], c.blue) << c.level;
  }
}

// With limit 1 the union p + (1 - p) q equals ImageMagick's screen composite; below it the
// first form keeps q where q reaches the limit and the second always caps.
TEST(AlphaCompositeLimit, CombinesMasks) {
  const auto dir = kelvo::test::MakeTempDir("alpha");
  const KimImageRef a(RandomPicture(30, 20, 8, 1)), b(RandomPicture(30, 20, 8, 2)), out(KIMCreateImage(30, 20, 8));
  KimInitAlphaPalette(out.Get());
  AlphaCompositeLimit(a.Get(), b.Get(), out.Get(), 1.0);
  WritePicture(a.Get(), dir / "a.pgm");
  WritePicture(b.Get(), dir / "b.pgm");
  RunTool({"convert", (dir / "a.pgm").string(), (dir / "b.pgm").string(), "-compose", "screen", "-composite",
           (dir / "screen.pgm").string()});
  const KimImageRef screen(ReadPicture(dir / "screen.pgm"));
  ASSERT_TRUE(screen.Get());
  int worst = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) worst = std::max(worst, std::abs(*PixelAt(out.Get(), x, y) - *PixelAt(screen.Get(), x, y)));
  }
  EXPECT_LE(worst, 1);

  struct Case {
    BYTE p, q;
    double limit;
    BYTE first, second;
  };
  for (const Case& c : {Case{102, 51, 0.5, 128, 128}, {0, 153, 0.5, 153, 128}, {51, 51, 0.5, 92, 92},
                        {255, 0, 0.25, 64, 64}}) {
    const KimImageRef p(KIMCreateImage(1, 1, 8)), q(KIMCreateImage(1, 1, 8)), one(KIMCreateImage(1, 1, 8)),
        two(KIMCreateImage(1, 1, 8));
    *KIMGetBits(p.Get()) = c.p;
    *KIMGetBits(q.Get()) = c.q;
    AlphaCompositeLimit(p.Get(), q.Get(), one.Get(), c.limit);
    AlphaCompositeLimit(p.Get(), q.Get(), two.Get(), RECT{0, 0, 0, 0}, RECT{0, 0, 0, 0}, RECT{0, 0, 0, 0}, c.limit);
    EXPECT_EQ(*KIMGetBits(one.Get()), c.first) << int(c.p) << " " << int(c.q);
    EXPECT_EQ(*KIMGetBits(two.Get()), c.second) << int(c.p) << " " << int(c.q);
  }
}

// The rectangle form reads each mask from its own rectangle's bottom-left pixel, takes the size
// from the output's, and writes nothing when a rectangle leaves its image or a mask is too small.
TEST(AlphaCompositeLimit, RectanglesAndRefusals) {
  const KimImageRef a(RandomPicture(10, 8, 8, 3)), b(RandomPicture(6, 6, 24, 4)), out(KIMCreateImage(12, 12, 8));
  AlphaCompositeLimit(a.Get(), b.Get(), out.Get(), RECT{4, 2, 0, 5}, RECT{1, 1, 5, 4}, RECT{7, 10, 11, 7}, 0.9);
  for (int dy = 0; dy < 4; ++dy) {
    for (int dx = 0; dx < 5; ++dx) {
      const double p = *PixelAt(a.Get(), dx, 5 - dy) / 255.0, q = *PixelAt(b.Get(), 1 + dx, 4 - dy) / 255.0;
      EXPECT_EQ(*PixelAt(out.Get(), 7 + dx, 10 - dy), static_cast<int>(std::min(p + (1 - p) * q, 0.9) * 255 + 0.5))
          << dx << "," << dy;
    }
  }
  EXPECT_EQ(*PixelAt(out.Get(), 6, 10), 0);
  const std::vector<BYTE> before = PixelBytes(out.Get());
  AlphaCompositeLimit(a.Get(), b.Get(), out.Get(), RECT{8, 0, 9, 7}, RECT{0, 0, 5, 5}, RECT{0, 0, 3, 3}, 1);
  AlphaCompositeLimit(a.Get(), b.Get(), out.Get(), RECT{0, 0, 3, 3}, RECT{0, 0, 3, 3}, RECT{10, 0, 13, 3}, 1);
  AlphaCompositeLimit(a.Get(), b.Get(), out.Get(), 1);  // the masks are smaller than the output
  const KimImageRef bitmap(KIMCreateImage(12, 12, 1));
  AlphaCompositeLimit(bitmap.Get(), bitmap.Get(), out.Get(), 1);
  EXPECT_EQ(PixelBytes(out.Get()), before);
}

}  // namespace
