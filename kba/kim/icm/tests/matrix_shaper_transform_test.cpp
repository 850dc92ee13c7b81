// SPDX-License-Identifier: GPL-3.0-or-later
// The matrix-shaper conversion takes the profile pairs it covers, converting as Little CMS's
// own transform does within one 16-bit level, and refuses every other pair so that the
// caller falls back on Little CMS.
#include "kba/kim/icm/matrix_shaper_transform.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

struct ProfileClose {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileClose>;
struct CurveFree {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFree>;

const cmsCIExyYTRIPLE kProPhoto{{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}};
const cmsCIExyYTRIPLE kWideGreen{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};

Profile RgbProfile(const cmsCIExyYTRIPLE& primaries, Curve curve) {
  cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
  return Profile(cmsCreateRGBProfile(cmsD50_xyY(), &primaries, curves));
}

Curve Gamma(double gamma) { return Curve(cmsBuildGamma(nullptr, gamma)); }

// The sRGB curve as a table of 1024 levels, as many profiles carry it, rather than a function.
Curve TabulatedSrgb() {
  std::vector<cmsUInt16Number> levels(1024);
  for (size_t i = 0; i < levels.size(); ++i) {
    const double v = i / 1023.0;
    const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    levels[i] = static_cast<cmsUInt16Number>(65535 * linear + 0.5);
  }
  return Curve(cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(levels.size()), levels.data()));
}

// White at level 0 and black at 1.
Curve Falling() {
  const double parameters[3] = {1.0, -1.0, 1.0};  // (1 - x)^1
  return Curve(cmsBuildParametricToneCurve(nullptr, 2, parameters));
}

// sRGB with a conversion table from the connection space besides its matrix and curves.
Profile SrgbWithTable() {
  Profile profile(cmsCreate_sRGBProfile());
  cmsPipeline* table = cmsPipelineAlloc(nullptr, 3, 3);
  cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocIdentity(nullptr, 3));
  cmsWriteTag(profile.get(), cmsSigBToA0Tag, table);
  cmsPipelineFree(table);
  return profile;
}

TEST(MatrixShaperTransform, CoversLinearMatrixShaperPairsAndRefusesTheRest) {
  const struct {
    const char* name;
    Profile from;
    Profile to;
    bool covered;
  } cases[] = {
      {"linear ProPhoto to sRGB", RgbProfile(kProPhoto, Gamma(1.0)), Profile(cmsCreate_sRGBProfile()), true},
      {"linear wide-green to ProPhoto 1.8", RgbProfile(kWideGreen, Gamma(1.0)), RgbProfile(kProPhoto, Gamma(1.8)), true},
      {"a source of gamma 2.2", RgbProfile(kProPhoto, Gamma(2.2)), Profile(cmsCreate_sRGBProfile()), false},
      {"a source all but linear", RgbProfile(kProPhoto, Gamma(1.0001)), Profile(cmsCreate_sRGBProfile()), false},
      {"an output curve of table levels", RgbProfile(kProPhoto, Gamma(1.0)), RgbProfile(kWideGreen, TabulatedSrgb()), false},
      {"an output curve falling", RgbProfile(kProPhoto, Gamma(1.0)), RgbProfile(kWideGreen, Falling()), false},
      {"an output profile with a table", RgbProfile(kProPhoto, Gamma(1.0)), SrgbWithTable(), false},
      {"a Lab output", RgbProfile(kProPhoto, Gamma(1.0)), Profile(cmsCreateLab4Profile(nullptr)), false},
  };
  std::mt19937 random(11);
  for (const auto& c : cases) {
    ASSERT_TRUE(c.from && c.to) << c.name;
    const std::unique_ptr<KimMatrixShaperTransform> ours = KimMatrixShaperTransform::Make(c.from.get(), c.to.get());
    ASSERT_EQ(ours != nullptr, c.covered) << c.name;
    if (!ours) continue;
    std::vector<uint16_t> pixels(3 * 4096);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i % 2 ? random() : random() % 600);
    std::vector<uint16_t> expected = pixels;
    const cmsHTRANSFORM transform = cmsCreateTransform(c.from.get(), TYPE_BGR_16, c.to.get(), TYPE_BGR_16,
                                                       INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    ASSERT_NE(transform, nullptr) << c.name;
    cmsDoTransform(transform, expected.data(), expected.data(), 4096);
    cmsDeleteTransform(transform);
    ours->ConvertBgr16(pixels.data(), 4096);
    int largest = 0;
    for (size_t i = 0; i < pixels.size(); ++i) largest = std::max(largest, std::abs(pixels[i] - expected[i]));
    EXPECT_LE(largest, 1) << c.name;
  }
}

}  // namespace
