// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's shown result: turned, cut by the develop settings' rule, made from the
// reduced copy while dragging, and nothing without a picture; turned and cut, it shows what
// ImageMagick's -distort SRT shows of the same picture turned by the same angle over the same
// part of the turned picture.
#include "kdrk/preview/crop_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "kba/kim_image_ref.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

KimImageRef Picture(int width, int height) { return KimImageRef(KIMCreateImage(width, height, 24)); }

CCropState State(float angle, CropRect crop) {
  CCropState state;
  state.width = 600;
  state.height = 400;
  state.angle = angle;
  state.crop = crop;
  return state;
}

TEST(CropRender, TheResultIsTurnedAndCutByTheDevelopRule) {
  const KimImageRef source = Picture(600, 400), reduced = Picture(300, 200);
  struct Case {
    const char* what;
    float angle;
    CropRect crop;
    bool cut, fast;
    int width, height;
  };
  const Case cases[] = {
      {"uncut at angle 0: the whole picture", 0, {0.5f, 0, 1, 1}, false, false, 600, 400},
      {"the right half", 0, {0.5f, 0, 1, 1}, true, false, 300, 400},
      {"a quarter turn holds the turned picture", 90, {0, 0, 1, 1}, false, false, 400, 600},
      {"while dragging, the reduced copy", 0, {0, 0, 0.5f, 0.5f}, true, true, 150, 100},
  };
  for (const Case& c : cases) {
    CCropState state = State(c.angle, c.crop);
    CropReport report{};
    const KimImageRef result(RenderCropResult(source.Get(), reduced.Get(), state, c.cut, c.fast, &report));
    ASSERT_TRUE(result) << c.what;
    if (c.cut) {
      const RECT rule = CropRectToPixelsRotated(c.crop, c.fast ? 300 : 600, c.fast ? 200 : 400, c.angle);
      EXPECT_EQ(KIMWidth(result.Get()), rule.right - rule.left + 1) << c.what;
      EXPECT_EQ(KIMHeight(result.Get()), rule.bottom - rule.top + 1) << c.what;
    }
    EXPECT_NEAR(KIMWidth(result.Get()), c.width, 2) << c.what;
    EXPECT_NEAR(KIMHeight(result.Get()), c.height, 2) << c.what;
    EXPECT_EQ(report.angle, c.angle) << c.what;
    EXPECT_EQ(report.right, c.crop.right) << c.what;
    EXPECT_EQ(report.cropped, c.cut ? 1 : 0) << c.what;
    EXPECT_EQ(report.fast, c.fast ? 1 : 0) << c.what;
  }
}

// Smooth bands in each channel, none symmetric about the middle: a turn the wrong way or a cut
// in the wrong place shows as large differences.
HIMAGE Bands(int width, int height) {
  const HIMAGE picture = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = imageops_test::PixelAt(picture, x, y);
      pixel[2] = static_cast<BYTE>(128 + 100 * std::sin(x / 19.0 + y / 53.0));
      pixel[1] = static_cast<BYTE>(128 + 100 * std::sin(y / 17.0 - x / 41.0));
      pixel[0] = static_cast<BYTE>(40 + 200.0 * x / width);
    }
  }
  return picture;
}

// The mean difference per channel between `ours` and the piece of `theirs` at (dx, dy), over
// every other row and column, two pixels of each border left out.
double MeanDifference(HIMAGE ours, HIMAGE theirs, int dx, int dy) {
  const int w = KIMWidth(ours), h = KIMHeight(ours);
  double sum = 0;
  int count = 0;
  for (int y = 2; y < h - 2; y += 2) {
    for (int x = 2; x < w - 2; x += 2) {
      const BYTE* a = imageops_test::PixelAt(ours, x, y);
      const BYTE* b = imageops_test::PixelAt(theirs, x + dx, y + dy);
      sum += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
      count += 3;
    }
  }
  return sum / count;
}

TEST(CropRender, TurnedAndCutItShowsWhatImageMagicksDistortShows) {
  const fs::path dir = kelvo::test::MakeTempDir("kdrk-crop-render");
  constexpr int kWidth = 600, kHeight = 400, kSearch = 3;
  const KimImageRef source(Bands(kWidth, kHeight));
  const fs::path in = dir / "in.ppm", out = dir / "out.ppm";
  imageops_test::WritePicture(source.Get(), in);
  struct Case {
    float angle;
    CropRect crop;
  };
  const Case cases[] = {{3.5f, {0.1f, 0.1f, 0.9f, 0.9f}}, {-12, {0.25f, 0.2f, 0.7f, 0.85f}}, {30, {0.3f, 0.3f, 0.6f, 0.55f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    CCropState state = State(c.angle, c.crop);
    const KimImageRef ours(RenderCropResult(source.Get(), 0, state, true, false, nullptr));
    ASSERT_TRUE(ours);
    const int w = KIMWidth(ours.Get()), h = KIMHeight(ours.Get());
    // ImageMagick's piece of the turned picture where ours lies, grown by a few pixels each
    // way: the two agree best with ours at its place, within a pixel (the two put the
    // centre of the turn half a pixel apart).
    const KimImageRef turned(RenderCropResult(source.Get(), 0, state, false, false, nullptr));
    const RECT cut = CropRectToPixelsRotated(c.crop, KIMWidth(turned.Get()), KIMHeight(turned.Get()), c.angle);
    const double x0 = cut.left - (KIMWidth(turned.Get()) - kWidth) / 2.0 - kSearch;
    const double y0 = cut.top - (KIMHeight(turned.Get()) - kHeight) / 2.0 - kSearch;
    char viewport[96];
    std::snprintf(viewport, sizeof viewport, "distort:viewport=%dx%d%+.1f%+.1f", w + 2 * kSearch, h + 2 * kSearch, x0, y0);
    imageops_test::RunTool({"convert", in.string(), "-virtual-pixel", "black", "-define", viewport, "-distort", "SRT",
                            std::to_string(c.angle), "+repage", out.string()});
    const KimImageRef theirs(imageops_test::ReadPicture(out));
    ASSERT_TRUE(theirs);
    double best = 1e9;
    int best_dx = 0, best_dy = 0;
    for (int dy = 0; dy <= 2 * kSearch; ++dy) {
      for (int dx = 0; dx <= 2 * kSearch; ++dx) {
        const double mean = MeanDifference(ours.Get(), theirs.Get(), dx, dy);
        if (mean < best) best = mean, best_dx = dx, best_dy = dy;
      }
    }
    EXPECT_LE(best, 2.0);
    EXPECT_NEAR(best_dx, kSearch, 1);
    EXPECT_NEAR(best_dy, kSearch, 1);
  }
  fs::remove_all(dir);
}

TEST(CropRender, AReversedCropIsPutInOrderAndNoPictureGivesNothing) {
  const KimImageRef source = Picture(600, 400);
  CCropState state = State(0, {1, 1, 0.5f, 0});
  const KimImageRef result(RenderCropResult(source.Get(), 0, state, true, true, nullptr));
  ASSERT_TRUE(result) << "fast without a reduced copy uses the source";
  EXPECT_EQ(state.crop.left, 0.5f);
  EXPECT_EQ(state.crop.right, 1);
  EXPECT_EQ(state.crop.top, 0);
  EXPECT_EQ(state.crop.bottom, 1);
  EXPECT_NEAR(KIMWidth(result.Get()), 300, 1);

  CropReport report{1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(RenderCropResult(0, 0, state, true, false, &report), 0u);
  EXPECT_EQ(report.angle, 0);
  EXPECT_EQ(report.cropped, 0);
  EXPECT_EQ(report.right, 0) << "the report is zeroed";
}

TEST(CropRender, TheReducedCopyFitsInto1200Pixels) {
  struct Case {
    int width, height, bits;
    int reduced_width, reduced_height;
  };
  const Case cases[] = {{3000, 2000, 24, 1200, 800}, {1000, 2400, 48, 500, 1200}, {1200, 900, 24, 0, 0}};
  for (const Case& c : cases) {
    const KimImageRef source(KIMCreateImage(c.width, c.height, c.bits));
    const KimImageRef reduced(MakeReducedSource(source.Get()));
    EXPECT_EQ(KIMWidth(reduced.Get()), c.reduced_width) << c.width << "x" << c.height;
    EXPECT_EQ(KIMHeight(reduced.Get()), c.reduced_height) << c.width << "x" << c.height;
    if (reduced) EXPECT_EQ(KIMbpp(reduced.Get()), c.bits) << "the source's depth";
  }
  EXPECT_EQ(MakeReducedSource(0), 0u);
}

}  // namespace
}  // namespace kdrk
