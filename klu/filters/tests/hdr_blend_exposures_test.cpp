// SPDX-License-Identifier: GPL-3.0-or-later
// The HDR blend over three real exposures of one scene, made with ImageMagick at -1, 0 and +1 EV
// (a multiply of a 16-bit scene, clipped to 8 bits), beside enfuse's exposure fusion of the same
// files: both must bring back the highlights and shadows the middle exposure lost, and the two
// pictures must stay close.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "klu/filters/hdr_blend.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::Sample;

constexpr int kWidth = 480, kHeight = 320;
// Deep shadows: every channel at or below this level.
constexpr int kShadowLevel = 8;

// A soft colour scene darkening towards the left to about 1/30 of white, and the three
// exposures of it; the middle one clips its brightest parts and crushes its darkest.
void MakeExposures(const fs::path& dir) {
  const auto scene = (dir / "scene.png").string();
  imageops_test::RunTool({"convert", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-seed", "11",
                          "plasma:fractal", "-blur", "0x1.5", "(", "-size",
                          std::to_string(kHeight) + "x" + std::to_string(kWidth), "gradient:gray3-white", "-rotate",
                          "-90", ")", "-compose", "multiply", "-composite", "-depth", "16", scene});
  for (const auto& [name, factor] : {std::pair{"lights", "1"}, {"base", "2"}, {"shadows", "4"}}) {
    imageops_test::RunTool({"convert", scene, "-evaluate", "multiply", factor, "-depth", "8",
                            (dir / (std::string(name) + ".ppm")).string()});
  }
}

HIMAGE BlendOurs(const fs::path& dir) {
  const KimImageRef lights(imageops_test::ReadPicture(dir / "lights.ppm")),
      base(imageops_test::ReadPicture(dir / "base.ppm")), shadows(imageops_test::ReadPicture(dir / "shadows.ppm"));
  HDRBlendSettings defaults;
  defaults.SetDefaults();
  // The wizard's blur diameters are per mille of the diagonal; the engine takes radii.
  const HDRBlendSettings settings = defaults.ForPictureSize(kWidth, kHeight);
  HDRExposures exposures;
  exposures.Set(lights.Get(), base.Get(), shadows.Get());
  return exposures.Blend(settings, nullptr, nullptr);
}

HIMAGE BlendWithEnfuse(const fs::path& dir) {
  const auto fused = (dir / "enfuse.tif").string();
  imageops_test::RunTool({"enfuse", "-o", fused, (dir / "lights.ppm").string(), (dir / "base.ppm").string(),
                          (dir / "shadows.ppm").string()});
  imageops_test::RunTool({"convert", fused, "-alpha", "off", "-depth", "8", (dir / "enfuse.ppm").string()});
  return imageops_test::ReadPicture(dir / "enfuse.ppm");
}

int Brightest(HIMAGE image, int x, int y) {
  return std::max({Sample(image, x, y, 0), Sample(image, x, y, 1), Sample(image, x, y, 2)});
}

// What a blend did with the middle exposure's lost areas: how many of its clipped highlight
// pixels (a channel at 255) are clipped still, and the mean brightest channel of its deep
// shadows before and after.
struct Recovery {
  int highlights = 0, still_clipped = 0, shadows = 0;
  double shadow_mean_before = 0, shadow_mean_after = 0;
};

Recovery Recovered(HIMAGE base, HIMAGE blend) {
  Recovery r;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int before = Brightest(base, x, y), after = Brightest(blend, x, y);
      if (before == 255) {
        ++r.highlights;
        r.still_clipped += after == 255;
      } else if (before <= kShadowLevel) {
        ++r.shadows;
        r.shadow_mean_before += before;
        r.shadow_mean_after += after;
      }
    }
  }
  if (r.shadows) {
    r.shadow_mean_before /= r.shadows;
    r.shadow_mean_after /= r.shadows;
  }
  return r;
}

TEST(HDRBlendExposures, RealExposuresKeepHighlightsAndShadowsLikeEnfuse) {
  const fs::path dir = kelvo::test::MakeTempDir("hdr_exposures");
  MakeExposures(dir);
  const KimImageRef base(imageops_test::ReadPicture(dir / "base.ppm"));
  const KimImageRef ours(BlendOurs(dir)), theirs(BlendWithEnfuse(dir));
  ASSERT_TRUE(base && ours && theirs);
  ASSERT_EQ(KIMWidth(theirs.Get()), kWidth);

  for (const auto& [who, blend] : {std::pair{"ours", ours.Get()}, {"enfuse", theirs.Get()}}) {
    const Recovery r = Recovered(base.Get(), blend);
    // The scene is made so that both lost areas are large enough to judge.
    ASSERT_GT(r.highlights, kWidth * kHeight / 50) << who;
    ASSERT_GT(r.shadows, kWidth * kHeight / 200) << who;
    // Ours takes the lights by luminance, so a few saturated colours with one channel at 255 but
    // a dark luminance stay as they were; enfuse, weighing each pixel's exposure, leaves none.
    EXPECT_LT(r.still_clipped, r.highlights / 20) << who;
    // The deep shadows come up by at least a third (the +1 EV exposure has them twice as bright).
    EXPECT_GT(r.shadow_mean_after, 4.0 / 3 * r.shadow_mean_before) << who;
  }
  // Both take each area from the same exposure, though they weigh and smooth them differently:
  // the mean absolute difference per channel stays below 24 of 255 (it is about 18).
  EXPECT_LT(imageops_test::Compare(ours.Get(), theirs.Get(), 0).mean, 24.0);
  fs::remove_all(dir);
}

}  // namespace
