// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "kba/plasma_texture.h"
#include "python_oracle.h"

namespace {

// A model of the subdivision written straight from its description, recursing on all four
// quarters, with the generator x = x·214013 + 2531011, (x >> 16) & 0x7FFF. Each case line
// "w h tileable roughness seed" gives one line of hex, row 0 first, without row padding.
constexpr const char* kPlasmaModel = R"PY(
import sys
sys.setrecursionlimit(10000)

def plasma(w, h, tileable, a, seed):
    state = [seed & 0xFFFFFFFF]
    def rand():
        state[0] = (state[0] * 214013 + 2531011) & 0xFFFFFFFF
        return (state[0] >> 16) & 0x7FFF
    px = [[0] * w for _ in range(h)]
    def put(x, y, v):
        px[y][x] = v
        if tileable:
            if x == 0: px[y][w - 1] = v
            if y == 0: px[h - 1][x] = v
    def mid(x, y, p, q, d):
        if px[y][x]: return
        put(x, y, min(255, max(1, ((p + q) >> 1) + d)))
    def sub(x0, y0, x1, y1, a):
        mx, my = (x0 + x1) // 2, (y0 + y1) // 2
        if mx == x0 and my == y0: return
        tl, tr, bl, br = px[y0][x0], px[y0][x1], px[y1][x0], px[y1][x1]
        r = [rand() for _ in range(4)]
        m = (a >> 1) & 0x7F
        o = m >> 1
        mid(mx, y0, tl, tr, (r[0] & m) - o)
        mid(x1, my, tr, br, (r[1] & m) - o)
        mid(mx, y1, bl, br, (r[2] & m) - o)
        mid(x0, my, tl, bl, (r[3] & m) - o)
        put(mx, my, (px[y0][mx] + px[my][x1] + px[y1][mx] + px[my][x0]) // 4)
        a = (a >> 1) & 0x7F
        quarters = {'tl': (x0, y0, mx, my), 'tr': (mx, y0, x1, my),
                    'br': (mx, my, x1, y1), 'bl': (x0, my, mx, y1)}
        for q in (['tl', 'bl', 'tr', 'br'] if tileable else ['tl', 'tr', 'br', 'bl']):
            sub(*quarters[q], a)
    first = rand() & 0xFF
    px[0][0] = first
    if tileable:
        px[h - 1][0] = px[h - 1][w - 1] = px[0][w - 1] = first
    else:
        px[h - 1][0] = rand() & 0xFF
        px[h - 1][w - 1] = rand() & 0xFF
        px[0][w - 1] = rand() & 0xFF
    sub(0, 0, w - 1, h - 1, a)
    return px

for line in open(sys.argv[1]):
    w, h, t, a, seed = map(int, line.split())
    print(''.join('%02x' % v for row in plasma(w, h, t, a, seed) for v in row))
)PY";

struct Plasma {
  int width, height, tileable, roughness, seed;
};

// The image's rows as the model prints them.
std::string RowsHex(HIMAGE image) {
  const int width = KIMWidth(image), height = KIMHeight(image), stride = KIMGetScanBytes(image);
  const uint8_t* bits = KIMGetBits(image);
  std::string hex;
  char byte[3];
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::snprintf(byte, sizeof byte, "%02x", bits[y * stride + x]);
      hex += byte;
    }
  }
  return hex;
}

uint8_t Pixel(HIMAGE image, int x, int y) { return KIMGetBits(image)[y * KIMGetScanBytes(image) + x]; }

}  // namespace

// Odd and even sizes, squares and strips, both forms, rough and smooth, a negative seed.
TEST(PlasmaTexture, MatchesTheModelByteForByte) {
  const std::vector<Plasma> cases = {{1, 1, 0, 200, 1},  {2, 2, 1, 200, 7},    {3, 2, 0, 255, 3},
                                     {17, 17, 1, 255, 42}, {33, 20, 0, 128, 5}, {31, 47, 1, 90, -12345},
                                     {64, 9, 1, 255, 99},  {100, 61, 0, 0, 8},  {5, 130, 1, 30, 2}};
  std::ostringstream lines;
  std::string ours;
  for (const Plasma& c : cases) {
    lines << c.width << ' ' << c.height << ' ' << c.tileable << ' ' << c.roughness << ' ' << c.seed << '\n';
    const HIMAGE image = KYTCreatePlasma(c.width, c.height, c.tileable, static_cast<unsigned char>(c.roughness), c.seed);
    ASSERT_NE(image, 0u);
    EXPECT_EQ(KIMbpp(image), 8);
    ours += RowsHex(image) + '\n';
    KIMDeleteImage(image);
  }
  EXPECT_EQ(PythonVerdict(kPlasmaModel, lines.str()), ours);
}

// The image depends on the seed alone: calls to the C run-time generator in between change
// nothing, and a tileable image's opposite edges are equal.
TEST(PlasmaTexture, IsReproducibleAndTiles) {
  const HIMAGE first = KYTCreatePlasma(45, 29, 1, 255, 77);
  std::srand(1);
  for (int i = 0; i < 100; ++i) std::rand();
  const HIMAGE second = KYTCreatePlasma(45, 29, 1, 255, 77);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(RowsHex(first), RowsHex(second));
  for (int y = 0; y < 29; ++y) EXPECT_EQ(Pixel(first, 0, y), Pixel(first, 44, y)) << "row " << y;
  for (int x = 0; x < 45; ++x) EXPECT_EQ(Pixel(first, x, 0), Pixel(first, x, 28)) << "column " << x;
  for (int y = 0; y < 29; ++y) {
    for (int x = 0; x < 45; ++x) EXPECT_NE(Pixel(first, x, y), 0) << x << ", " << y;
  }
  KIMDeleteImage(first);
  KIMDeleteImage(second);
}

TEST(PlasmaTexture, RefusesAnEmptySize) {
  EXPECT_EQ(KYTCreatePlasma(0, 5, 0, 10, 1), 0u);
  EXPECT_EQ(KYTCreatePlasma(5, -1, 1, 10, 1), 0u);
}
