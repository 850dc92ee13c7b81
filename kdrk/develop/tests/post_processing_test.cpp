// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/post_processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

// Checks the building blocks of post-processing one by one: vignette coefficients, the tone curve
// table, the ramps and masks of the HDR merge, and the blending itself. The expected numbers are
// worked out by hand, except for the tone curve, which is compared with a spline computed
// separately in Python. The HDR tests build on each other: a ramp table turns levels into mask
// values, a mask weighs one picture over another, and the merge combines exposures. Pictures of
// one uniform value make a single pixel enough to judge most results.
TEST(DevelopVignette, CoefficientsOfTheAmountAndMidpoint) {
  // Midpoint / 50 gives a position among the coefficients. There 1.1 * amount / 100 is added, and
  // -0.2 * amount / 100 one place further; a position between two places is shared out. For -100
  // at 25 the position is 0.5: c0 = -0.55, c1 = -0.55 + 0.1 = -0.45, c2 = 0.1.
  const struct {
    double amount, midpoint;
    std::array<double, 5> expected;
  } cases[] = {
      {0, 50, {0, 0, 0, 0, 0}},
      {-100, 50, {0, -1.1, 0.2, 0, 0}},
      {-50, 0, {-0.55, 0.1, 0, 0, 0}},
      {40, 100, {0, 0, 0.44, -0.08, 0}},
      {-100, 25, {-0.55, -0.45, 0.1, 0, 0}},
  };
  for (const auto& c : cases) {
    const std::array<double, 5> got = VignetteCoefficients(c.amount, c.midpoint);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-12) << c.amount << "/" << c.midpoint << " c" << i;
  }
}

// The reference: a uniform Catmull-Rom spline through the scaled points, flattened and
// sampled with numpy, written by a script of its own.
std::vector<int> NumpyToneCurve(const std::vector<std::pair<int, int>>& points) {
  const fs::path dir = kelvo::test::MakeTempDir("curve");
  std::string list = "[";
  // The comma after the last point is allowed in a Python list.
  for (const auto& [x, y] : points) list += "(" + std::to_string(x) + "," + std::to_string(y) + "),";
  list += "]";
  // Points are scaled by 257, which takes 255 to 65535. The first and last points stand in for
  // their missing neighbours, flattened points with the same x are merged by averaging their y,
  // and np.interp holds the end values outside the curve.
  const std::string script = R"(import numpy as np
p = np.array()" + list + R"(, dtype=float) * 257
steps = 600
flat = [tuple(np.floor(p[0] + 0.5))]
for i in range(len(p) - 1):
    p0, p1, p2 = p[max(i - 1, 0)], p[i], p[i + 1]
    p3 = p[min(i + 2, len(p) - 1)]
    for k in range(1, steps):
        t = k / (steps - 1)
        q = 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t + (3 * p1 - p0 - 3 * p2 + p3) * t ** 3)
        q = tuple(np.floor(q + 0.5))
        if q != flat[-1]:
            flat.append(q)
merged = []
for x, y in flat:
    if merged and merged[-1][0] == x:
        merged[-1] = (x, (merged[-1][1] + y) // 2)
    else:
        merged.append((x, y))
xs = np.array([m[0] for m in merged])
ys = np.array([m[1] for m in merged])
table = np.clip(np.floor(np.interp(np.arange(65536), xs, ys) + 0.5), 0, 65535).astype(int)
print(' '.join(map(str, table)))
)";
  kelvo::test::WriteFileBytes(dir / "curve.py", script);
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir / "curve.py").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream values(run.out);
  std::vector<int> table;
  for (int value; values >> value;) table.push_back(value);
  return table;
}

TEST(DevelopToneCurve, TableFollowsACatmullRomSplineThroughThePoints) {
  const std::vector<std::vector<std::pair<int, int>>> curves = {
      {{0, 0}, {64, 40}, {128, 140}, {192, 220}, {255, 255}},
      {{20, 30}, {100, 90}, {230, 200}},  // flat before the first and after the last point
      {{0, 255}, {255, 0}},
  };
  for (const auto& points : curves) {
    ToneCurveBlock curve{sizeof(ToneCurveBlock), static_cast<UINT>(points.size()), {}};
    for (size_t i = 0; i < points.size(); ++i) {
      curve.points[i][0] = points[i].first;
      curve.points[i][1] = points[i].second;
    }
    const std::vector<uint16_t> table = ToneCurveTable(curve);
    const std::vector<int> reference = NumpyToneCurve(points);
    // If the script failed, the reference is empty or short; stopping here keeps the loop below
    // from reading past its end.
    ASSERT_EQ(reference.size(), 65536u);
    int worst = 0;
    for (int k = 0; k < 65536; ++k) worst = std::max(worst, std::abs(table[k] - reference[k]));
    // A difference of one step is accepted, since both sides round intermediate results on their
    // own.
    EXPECT_LE(worst, 1) << points.front().first;
  }
  // A curve without points gives a table of zeros, not one that leaves values unchanged.
  const ToneCurveBlock empty{sizeof(ToneCurveBlock), 0, {}};
  EXPECT_EQ(ToneCurveTable(empty), std::vector<uint16_t>(65536, 0));
}

TEST(DevelopHdrMask, RampTablesOfBothSides) {
  const std::vector<uint16_t> lights = HdrRampTable(HdrSide::kLights, 128, 20, 100);
  // start 128 * 257 - 2570 = 30326, end 35466, level 25700
  EXPECT_EQ(lights[30325], 0);
  EXPECT_EQ(lights[30326], 0);
  // The ramp is 20 * 257 = 5140 wide, so 2570 is halfway and gives half of 25700.
  EXPECT_EQ(lights[30326 + 2570], 12850);
  EXPECT_EQ(lights[35466], 25700);
  EXPECT_EQ(lights[65535], 25700);

  const std::vector<uint16_t> shadows = HdrRampTable(HdrSide::kShadows, 128, 20, 100);
  EXPECT_EQ(shadows[0], 25700);
  // The shadow ramp falls where the other one rises: 1285 is a quarter of 5140, so a quarter of
  // the level, 6425, is gone.
  EXPECT_EQ(shadows[30326 + 1285], 25700 - 6425);
  EXPECT_EQ(shadows[35466], 0);

  // A blend wider than twice the threshold: the ramp starts at 0 and ends where it would have.
  const std::vector<uint16_t> early = HdrRampTable(HdrSide::kShadows, 10, 40, 100);
  // start 2570 - 5140 < 0, so the ramp is 0 .. 7710 long
  EXPECT_EQ(early[0], 25700);
  EXPECT_EQ(early[3855], 12850);
  // One step before the end, 25700 / 7710 = 3.33 is left, which is stored as 3.
  EXPECT_EQ(early[7709], 3);
  EXPECT_EQ(early[7710], 0);

  const std::vector<uint16_t> late = HdrRampTable(HdrSide::kLights, 250, 40, 100);
  // end 64250 + 5140 passes the top: the ramp keeps its width below 65535
  EXPECT_EQ(late[65535 - 10280 - 1], 0);
  // The full width is 40 * 257 = 10280, so 5140 below the top is the middle of the shifted ramp.
  EXPECT_EQ(late[65535 - 5140], 12850);
  EXPECT_EQ(late[65535], 25700);
}

TEST(DevelopHdrMask, MaskOfAGreyPictureIsItsLevelThroughGammaAndRamp) {
  HIMAGE image = KimCreateImageEx(4, 2, 48, 1, 1);
  const uint16_t level = 10000;  // gamma-encoded: 65535 * (10000 / 65535)^(1/2.2) = 27349
  for (int y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(image) + y * KIMGetScanBytes(image));
    for (int i = 0; i < 12; ++i) row[i] = level;
  }
  HIMAGE mask = HdrMask(image, HdrSide::kLights, 100, 40, 100, 0);
  ASSERT_NE(mask, HIMAGE{0});
  EXPECT_EQ(KIMbpp(mask), 16);
  const auto* values = reinterpret_cast<const uint16_t*>(KIMGetBits(mask));
  const std::vector<uint16_t> ramp = HdrRampTable(HdrSide::kLights, 100, 40, 100);
  // The weights add up to 32768, which the shift by 15 divides out, so a grey pixel keeps its
  // level of 10000. The gamma-encoded level then falls on the slope between 20560 and 30840, where
  // an error in either step changes the result.
  const int luma = (level * 19234 + level * 9798 + level * 3736) >> 15;
  const int encoded = static_cast<int>(std::lround(std::pow(luma / 65535.0, 1 / 2.2) * 65535));
  EXPECT_EQ(values[0], ramp[encoded]);
  EXPECT_GT(values[0], 0);
  KIMDeleteImage(mask);
  KIMDeleteImage(image);
}

}  // namespace
}  // namespace kdrk

namespace kdrk {
namespace {

// A 16-bit image has one sample per pixel and serves as a mask; other depths are filled as three
// 16-bit samples. The caller deletes the image.
HIMAGE Filled(int bits, int value) {
  HIMAGE image = KimCreateImageEx(6, 5, bits, 0, 1);
  const int samples = bits == 16 ? 1 : 3;
  for (int y = 0; y < 5; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(image) + y * KIMGetScanBytes(image));
    for (int i = 0; i < 6 * samples; ++i) row[i] = static_cast<uint16_t>(value);
  }
  return image;
}

int At(HIMAGE image, int x, int y) {
  // Reads the first channel only and steps three samples per pixel, so it suits 48-bit pictures
  // but not masks. y counts from the top.
  const auto* row = reinterpret_cast<const uint16_t*>(KIMGetBits(image) + (KIMHeight(image) - 1 - y) * KIMGetScanBytes(image));
  return row[x * 3];
}

TEST(DevelopHdrBlend, TheMaskWeighsTheOverlayInsideTheRectangle) {
  HIMAGE base = Filled(48, 1000), overlay = Filled(48, 61000);
  const struct {
    int mask;
    int expected;
  } cases[] = {{0, 1000}, {65535, 61000}, {32768, 31000}};
  for (const auto& c : cases) {
    HIMAGE mask = Filled(16, c.mask);
    // The result is an image of its own. Base and overlay are reused for every case, so blending
    // must leave them as they are.
    HIMAGE blended = HdrBlend(base, overlay, mask, nullptr);
    ASSERT_NE(blended, HIMAGE{0});
    EXPECT_EQ(At(blended, 3, 2), c.expected) << c.mask;
    KIMDeleteImage(blended);
    KIMDeleteImage(mask);
  }
  HIMAGE mask = Filled(16, 65535);
  // Right and bottom belong to the rectangle: pixel (2, 3) takes the overlay, while (3, 1) and (1,
  // 4) just outside keep the base. The calls with a null rectangle blend the centre pixel without
  // any limit given.
  const RECT part{1, 1, 2, 3};
  HIMAGE blended = HdrBlend(base, overlay, mask, &part);
  EXPECT_EQ(At(blended, 1, 1), 61000);
  EXPECT_EQ(At(blended, 2, 3), 61000);
  EXPECT_EQ(At(blended, 0, 0), 1000);
  EXPECT_EQ(At(blended, 3, 1), 1000);
  EXPECT_EQ(At(blended, 1, 4), 1000);
  KIMDeleteImage(blended);
  KIMDeleteImage(mask);
  KIMDeleteImage(base);
  KIMDeleteImage(overlay);
}

TEST(DevelopHdrBlend, MergeLaysTheExposuresOverTheirHalves) {
  HIMAGE dark = Filled(48, 20000), normal = Filled(48, 60000), bright = Filled(48, 64000);
  // Highlights (the normal render is bright): the dark render replaces them at full intensity.
  const tagHdrBlend lights{100, 10, 0, 255, 40, 10, 0, 0};
  // The exposures go in as dark, normal, bright, and 0 marks one that is not there. The bright one
  // can be left out here because only the highlights are replaced.
  HIMAGE merged = MergeHdr(lights, {dark, normal, 0}, nullptr);
  ASSERT_NE(merged, HIMAGE{0});
  EXPECT_EQ(At(merged, 2, 2), 20000);
  KIMDeleteImage(merged);
  // Without intensity nothing changes.
  const tagHdrBlend none{100, 10, 0, 0, 40, 10, 0, 0};
  merged = MergeHdr(none, {dark, normal, bright}, nullptr);
  EXPECT_EQ(At(merged, 2, 2), 60000);
  KIMDeleteImage(merged);
  // Without the normal render a stand-in is made from the other two.
  merged = MergeHdr(none, {dark, 0, bright}, nullptr);
  ASSERT_NE(merged, HIMAGE{0});
  EXPECT_EQ(KIMWidth(merged), 6);
  KIMDeleteImage(merged);
  KIMDeleteImage(dark);
  KIMDeleteImage(normal);
  KIMDeleteImage(bright);
}

}  // namespace
}  // namespace kdrk
