// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_artistic_effects.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::PixelAt;
using imageops_test::PixelBytes;
using imageops_test::Row;
using Effect = std::function<void(HIMAGE, HIMAGE, RECT, KimProgressCallback, void*)>;

const RECT kAll{0, 0, 1 << 20, 1 << 20};

Effect Oil(int mask) {
  return [=](HIMAGE s, HIMAGE d, RECT r, KimProgressCallback p, void* u) { OilifyRGB(s, d, r, mask, p, u); };
}
Effect OilByIntensity(int mask) {
  return [=](HIMAGE s, HIMAGE d, RECT r, KimProgressCallback p, void* u) { OilifyIntensity(s, d, r, mask, p, u); };
}
Effect Waves(double amplitude, double length, double phase, int clamp, int reflective) {
  return [=](HIMAGE s, HIMAGE d, RECT r, KimProgressCallback p, void* u) {
    Wave(s, d, r, amplitude, length, phase, clamp, reflective, p, u);
  };
}
Effect Mosaic(int width, int height) {
  return [=](HIMAGE s, HIMAGE d, RECT r, KimProgressCallback p, void* u) { KimPixelize(s, d, r, width, height, p, u); };
}
Effect Scatter(int shift) {
  return [=](HIMAGE s, HIMAGE d, RECT r, KimProgressCallback p, void* u) { Explosion(s, d, r, shift, p, u); };
}

struct IdentityCase {
  std::string name;
  Effect effect;
  int bits;
};

// The settings that must give the source back, into a separate destination and in place.
TEST(ArtisticEffects, IdentitySettingsCopyTheSource) {
  const std::vector<IdentityCase> cases = {
      {"oil mask 0", Oil(0), 24},       {"oil mask 1", Oil(1), 32},          {"oil grey", Oil(1), 8},
      {"intensity 1", OilByIntensity(1), 24}, {"flat wave", Waves(0, 10, 0, 0, 0), 24},
      {"flat wave 32", Waves(0, 7, 45, 0, 0), 32}, {"cells 1x1", Mosaic(1, 1), 8},
      {"cells 1x1 32", Mosaic(1, 1), 32}, {"shift 0", Scatter(0), 24},        {"shift 0 32", Scatter(0), 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KimImageRef source(RandomPicture(13, 13, c.bits, 7));
    const KimImageRef destination(KIMCreateImage(13, 13, c.bits));
    c.effect(source.Get(), destination.Get(), kAll, nullptr, nullptr);
    EXPECT_EQ(PixelBytes(destination.Get()), PixelBytes(source.Get()));
    const auto before = PixelBytes(source.Get());
    c.effect(source.Get(), source.Get(), kAll, nullptr, nullptr);
    EXPECT_EQ(PixelBytes(source.Get()), before);
  }
}

// A 24-bit picture of one row from the blue values given, green and red 0.
HIMAGE BlueRow(const std::vector<BYTE>& blues) {
  const HIMAGE image = KIMCreateImage(static_cast<int>(blues.size()), 1, 24);
  for (size_t x = 0; x < blues.size(); ++x) PixelAt(image, static_cast<int>(x), 0)[0] = blues[x];
  return image;
}

TEST(ArtisticEffects, OilPaintTakesTheFirstValueToReachTheHighestCount) {
  // The window of pixel 0 with mask 7 is the whole row A, B, B, A: B reaches 2 first.
  const KimImageRef source(BlueRow({10, 20, 20, 10}));
  const KimImageRef destination(KIMCreateImage(4, 1, 24));
  OilifyRGB(source.Get(), destination.Get(), kAll, 7, nullptr, nullptr);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(destination.Get(), x, 0)[0], 20) << x;
  // Mask 3: pixel 0 sees A, B (A first), pixel 3 sees B, A (B first).
  OilifyRGB(source.Get(), destination.Get(), kAll, 3, nullptr, nullptr);
  EXPECT_EQ(PixelAt(destination.Get(), 0, 0)[0], 10);
  EXPECT_EQ(PixelAt(destination.Get(), 3, 0)[0], 20);

  // The alpha of a 32-bit destination fed from 24 bits is 0; the channels are painted apart.
  const KimImageRef colours(KIMCreateImage(3, 1, 24));
  const BYTE pixels[3][3] = {{1, 2, 3}, {1, 5, 6}, {7, 5, 3}};
  for (int x = 0; x < 3; ++x) std::memcpy(PixelAt(colours.Get(), x, 0), pixels[x], 3);
  const KimImageRef wide(KIMCreateImage(3, 1, 32));
  std::memset(KIMGetBits(wide.Get()), 0xEE, KIMSizeImage(wide.Get()));
  OilifyRGB(colours.Get(), wide.Get(), kAll, 5, nullptr, nullptr);
  const BYTE expected[4] = {1, 5, 3, 0};
  EXPECT_EQ(std::memcmp(PixelAt(wide.Get(), 1, 0), expected, 4), 0);
}

TEST(ArtisticEffects, OilPaintByIntensityPaintsAColourOfTheWindow) {
  // The three dark pixels share intensity 0 though their colours differ; the pixel at which that
  // intensity reaches its count of 3 is the last of them.
  const KimImageRef source(KIMCreateImage(5, 1, 24));
  const BYTE pixels[5][3] = {{200, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 200}, {0, 1, 1}};
  for (int x = 0; x < 5; ++x) std::memcpy(PixelAt(source.Get(), x, 0), pixels[x], 3);
  const KimImageRef destination(KIMCreateImage(5, 1, 24));
  OilifyIntensity(source.Get(), destination.Get(), kAll, 9, nullptr, nullptr);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(std::memcmp(PixelAt(destination.Get(), x, 0), pixels[4], 3), 0) << x;

  // On a random picture each pixel is some pixel of its 5 x 5 window.
  const KimImageRef noise(RandomPicture(12, 9, 32, 3));
  const KimImageRef painted(KIMCreateImage(12, 9, 32));
  OilifyIntensity(noise.Get(), painted.Get(), kAll, 5, nullptr, nullptr);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 12; ++x) {
      bool found = false;
      for (int v = std::max(y - 2, 0); v <= std::min(y + 2, 8); ++v) {
        for (int u = std::max(x - 2, 0); u <= std::min(x + 2, 11); ++u) {
          found |= std::memcmp(PixelAt(painted.Get(), x, y), PixelAt(noise.Get(), u, v), 4) == 0;
        }
      }
      EXPECT_TRUE(found) << x << "," << y;
    }
  }
}

TEST(ArtisticEffects, ReflectiveWaveKeepsTheCentreAndMovesTheRest) {
  const KimImageRef source(RandomPicture(15, 11, 24, 5));
  const KimImageRef destination(KIMCreateImage(15, 11, 24));
  Wave(source.Get(), destination.Get(), RECT{}, 0.3, 3, 30, 0, 1, nullptr, nullptr);
  EXPECT_EQ(std::memcmp(PixelAt(destination.Get(), 7, 5), PixelAt(source.Get(), 7, 5), 3), 0);
  EXPECT_NE(PixelBytes(destination.Get()), PixelBytes(source.Get()));

  // A half-pixel diagonal shift (phase 90, amplitude 0.5) blends each pixel with its lower right
  // neighbours; the last column and row meet black outside, unless clamped.
  const KimImageRef flat(KIMCreateImage(8, 8, 8));
  std::memset(KIMGetBits(flat.Get()), 200, KIMSizeImage(flat.Get()));
  const KimImageRef out(KIMCreateImage(8, 8, 8));
  Wave(flat.Get(), out.Get(), RECT{}, 0.5, 1e9, 90, 0, 0, nullptr, nullptr);
  EXPECT_EQ(PixelAt(out.Get(), 3, 3)[0], 200);
  EXPECT_EQ(PixelAt(out.Get(), 7, 3)[0], 100);
  EXPECT_EQ(PixelAt(out.Get(), 7, 7)[0], 50);
  Wave(flat.Get(), out.Get(), RECT{}, 0.5, 1e9, 90, 1, 0, nullptr, nullptr);
  EXPECT_EQ(PixelAt(out.Get(), 7, 7)[0], 200);
}

// The mosaic against each pixel's cell found by division on the picture's grid.
TEST(ArtisticEffects, MosaicIsTheExactMeanOfEveryClippedCell) {
  const int width = 23, height = 17;
  const RECT rectangle{3, 2, 19, 15};
  for (const int bits : {8, 24, 32}) {
    SCOPED_TRACE(bits);
    const int bytes = bits / 8;
    const KimImageRef source(RandomPicture(width, height, bits, 11));
    const KimImageRef destination(KIMCreateImageFrom(source.Get(), 0));
    KimPixelize(source.Get(), destination.Get(), rectangle, 5, 4, nullptr, nullptr);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool inside = x >= rectangle.left && x <= rectangle.right && y >= rectangle.top && y <= rectangle.bottom;
        for (int k = 0; k < bytes; ++k) {
          int expected = PixelAt(source.Get(), x, y)[k];
          if (inside) {
            int sum = 0, count = 0;
            for (int v = rectangle.top; v <= rectangle.bottom; ++v) {
              for (int u = rectangle.left; u <= rectangle.right; ++u) {
                if (u / 5 == x / 5 && v / 4 == y / 4) sum += PixelAt(source.Get(), u, v)[k], ++count;
              }
            }
            expected = sum / count;
          }
          ASSERT_EQ(PixelAt(destination.Get(), x, y)[k], expected) << x << "," << y << " byte " << k;
        }
      }
    }
  }
}

// Every pixel of a picture of distinct colours: the scatter moves each source pixel at most once,
// by at most shift / 2, within the rectangle; alpha and the outside stay.
TEST(ArtisticEffects, ScatterMovesEachPixelOnceWithinTheRectangle) {
  const int width = 40, height = 30, shift = 9;
  const RECT rectangle{5, 4, 34, 25};
  const KimImageRef source(KIMCreateImage(width, height, 32));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* p = PixelAt(source.Get(), x, y);
      p[0] = static_cast<BYTE>(x), p[1] = static_cast<BYTE>(y), p[2] = 77, p[3] = static_cast<BYTE>(x + y);
    }
  }
  const KimImageRef destination(KIMCreateImage(width, height, 32));
  Explosion(source.Get(), destination.Get(), rectangle, shift, nullptr, nullptr);
  std::set<std::pair<int, int>> moved;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const BYTE* p = PixelAt(destination.Get(), x, y);
      const int fromX = p[0], fromY = p[1];
      ASSERT_EQ(p[2], 77);
      ASSERT_EQ(p[3], static_cast<BYTE>(x + y));
      if (fromX == x && fromY == y) continue;
      const bool inside = x >= rectangle.left && x <= rectangle.right && y >= rectangle.top && y <= rectangle.bottom;
      ASSERT_TRUE(inside) << x << "," << y;
      EXPECT_LE(std::abs(fromX - x), shift / 2 + 1);
      EXPECT_LE(std::abs(fromY - y), shift / 2 + 1);
      EXPECT_TRUE(fromX >= rectangle.left && fromX <= rectangle.right && fromY >= rectangle.top &&
                  fromY <= rectangle.bottom);
      EXPECT_TRUE(moved.insert({fromX, fromY}).second) << "moved twice: " << fromX << "," << fromY;
    }
  }
  EXPECT_GT(moved.size(), 100u);
}

int StopAtSecondReport(int, int, void* user) { return ++*static_cast<int*>(user) > 1 ? -1 : 0; }

struct StopCase {
  std::string name;
  Effect effect;
  int bits;
  int stoppedFromRow;  // picture rows from the top: rows 0 ... this - 1 of the pass are left
};

// A stop at the second report. The wave and the mosaic run their rows in order from the top:
// the first 64 are written, the rest left as they were. The oil paints share the rectangle's
// rows (from its bottom) among the threads: each row that began before the stop runs whole,
// those are the 65 that began up to the report (the one that asked runs too) and at most one
// more per thread, and a row handed out from 64 and the thread count on never begins.
TEST(ArtisticEffects, AStoppedRunLeavesTheRestUntouched) {
  const int height = 150;
  const std::vector<StopCase> cases = {
      {"oil", Oil(3), 24, height - 64},         {"intensity", OilByIntensity(3), 24, height - 64},
      {"mosaic", Mosaic(3, 8), 24, 64}, {"wave", Waves(2, 5, 0, 1, 1), 24, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KimImageRef source(RandomPicture(20, height, c.bits, 2));
    const KimImageRef destination(KIMCreateImage(20, height, c.bits));
    std::memset(KIMGetBits(destination.Get()), 0xA5, KIMSizeImage(destination.Get()));
    int reports = 0;
    c.effect(source.Get(), destination.Get(), kAll, StopAtSecondReport, &reports);
    EXPECT_EQ(reports, 2);
    const int rowBytes = 20 * c.bits / 8;
    const bool topDown = c.name == "wave" || c.name == "mosaic";
    const int threads = omp_get_max_threads();
    int written = 0;
    for (int y = 0; y < height; ++y) {
      const BYTE* row = Row(destination.Get(), y);
      const int a5 = static_cast<int>(std::count(row, row + rowBytes, BYTE{0xA5}));
      if (topDown) {
        ASSERT_EQ(a5 == rowBytes, y >= c.stoppedFromRow) << "row " << y;
        continue;
      }
      // A random row has few 0xA5 bytes of its own: a row is whole or untouched.
      ASSERT_TRUE(a5 < rowBytes / 2 || a5 == rowBytes) << "row " << y;
      written += a5 < rowBytes;
      if (y < c.stoppedFromRow - threads) EXPECT_EQ(a5, rowBytes) << "row " << y;
    }
    if (!topDown) {
      EXPECT_GE(written, 65);
      EXPECT_LE(written, 64 + threads);
    }
  }
}

TEST(ArtisticEffects, UnsupportedImagesAreLeftAlone) {
  struct Case {
    std::string name;
    Effect effect;
    int sourceBits, destinationBits;
  };
  const std::vector<Case> cases = {
      {"oil 48", Oil(3), 48, 48},           {"intensity grey", OilByIntensity(3), 8, 8},
      {"wave depths", Waves(1, 5, 0, 0, 0), 24, 32}, {"wave 48", Waves(1, 5, 0, 0, 0), 48, 48},
      {"wave length 0", Waves(1, 0, 0, 0, 0), 24, 24}, {"mosaic depths", Mosaic(2, 2), 24, 32},
      {"mosaic cell 0", Mosaic(0, 2), 24, 24},    {"scatter grey", Scatter(3), 8, 8},
      {"scatter depths", Scatter(3), 32, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KimImageRef source(RandomPicture(9, 9, c.sourceBits == 48 ? 24 : c.sourceBits, 1));
    const KimImageRef source48(KIMCreateImage(9, 9, 48));
    const HIMAGE input = c.sourceBits == 48 ? source48.Get() : source.Get();
    const KimImageRef destination(KIMCreateImage(9, 9, c.destinationBits));
    std::memset(KIMGetBits(destination.Get()), 0x5A, KIMSizeImage(destination.Get()));
    const auto before = PixelBytes(destination.Get());
    c.effect(input, destination.Get(), kAll, nullptr, nullptr);
    EXPECT_EQ(PixelBytes(destination.Get()), before);
  }
  // Images of different sizes.
  const KimImageRef small(RandomPicture(4, 4, 24, 1));
  const KimImageRef large(KIMCreateImage(5, 4, 24));
  const auto before = PixelBytes(large.Get());
  OilifyRGB(small.Get(), large.Get(), kAll, 3, nullptr, nullptr);
  EXPECT_EQ(PixelBytes(large.Get()), before);
}

}  // namespace
