// SPDX-License-Identifier: GPL-3.0-or-later
// The stitching run on six frames that nona renders as rectilinear photos of 50 degrees from
// one wide cylindrical scene at yaws 25 degrees apart: the automatic focal length comes within
// 3 % of the frames' true one, neighbours step by the yaw's width on the cylinder, the middle
// photos keep the horizon level, the panorama is as wide as the yaws cover and matches nona's
// cylindrical rendering of the scene. A pair of
// photos that share nothing still renders with the fallback steps and focal length 50; a
// focal length that makes the panorama too large fails and keeps the earlier result; and the
// pair measure's rotation table.
#include "klu/wizards/panorama/stitch_pipeline.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>
#include <string>

#include "klu/wizards/panorama/cylindrical_projection.h"
#include "klu/wizards/panorama/panorama_layout.h"
#include "klu/wizards/panorama/tests/nona_frames.h"
#include "platform/win/text.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::RunTool;

using namespace nona_frames;
constexpr int kFrames = 6;

class StitchPipeline : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("stitch_pipeline"));
    if (fs::exists(kNona)) MakeFrames(*dir_, kFrames);
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    if (!fs::exists(kNona)) GTEST_SKIP() << "hugin's nona is not installed (package hugin-tools)";
  }
  void AddFrames(CPanoramaData* project, int count) {
    for (int k = 0; k < count; ++k) {
      project->AddImage(kp::Utf8ToWide(FramePath(*dir_, k).string()).c_str());
      ASSERT_EQ(1, project->LoadImageAt(k, nullptr));
    }
    project->UpdateImagesPerRow();
  }
  static fs::path* dir_;
};

fs::path* StitchPipeline::dir_ = nullptr;

TEST_F(StitchPipeline, FindsTheFocalLengthAndLaysTheFramesOutAlongTheCylinder) {
  CPanoramaData project;
  AddFrames(&project, kFrames);
  CPointMatcher matcher;
  matcher.Init();
  ASSERT_EQ(1, StitchPanorama(&project, &matcher, 0, {}));
  // The search tries whole millimetres: within 3 % of the truth, give or take the rounding to
  // the nearest of them.
  EXPECT_NEAR(TrueFocal35(), project.focal35, 0.03 * TrueFocal35() + 0.5);
  const double F = FocalPixels();
  for (int i = 1; i < kFrames; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(project.images[i - 1].nextPointCount, 2);
    EXPECT_NEAR(F * kYawStep * kPi / 180, project.images[i].centerX - project.images[i - 1].centerX, 4.0);
    EXPECT_NEAR(0, project.images[i].centerY - project.images[i - 1].centerY, 4.0);
    EXPECT_NEAR(0, project.images[i].roll, 1.0);
  }
  ASSERT_NE(0, project.hResult);
  const double covered = F * ((kFrames - 1) * kYawStep * kPi / 180 + 2 * std::atan(kFrameWidth / 2.0 / F));
  EXPECT_NEAR(covered, project.resultWidth, 8.0);
  EXPECT_NEAR(kFrameHeight, project.resultHeight, 30.0);
}

// Grey levels of a picture smoothed over 3 x 3 pixels, NaN where any pixel of the window is
// uncovered: a comparison that half a pixel of placement does not spoil on a grainy scene.
std::vector<float> SmoothGrey(int w, int h, const std::function<bool(int, int, float*)>& grey) {
  constexpr int r = 1;
  std::vector<float> plain(static_cast<size_t>(w) * h), out(plain.size(), NAN);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float g = 0;
      plain[static_cast<size_t>(y) * w + x] = grey(x, y, &g) ? g : NAN;
    }
  for (int y = r; y < h - r; ++y)
    for (int x = r; x < w - r; ++x) {
      float sum = 0;
      for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i) sum += plain[static_cast<size_t>(y + j) * w + x + i];
      out[static_cast<size_t>(y) * w + x] = sum / ((2 * r + 1) * (2 * r + 1));
    }
  return out;
}

// The RMSE of ours against theirs shifted by (dx, dy) over every step-th pixel both cover, and
// how many pixels counted.
std::pair<double, long> SmoothRmse(const std::vector<float>& ours, int w, int h, const std::vector<float>& theirs,
                                   int tw, int th, int dx, int dy, int step) {
  double sum = 0;
  long count = 0;
  for (int y = 0; y < h; y += step)
    for (int x = 0; x < w; x += step) {
      const int tx = x + dx, ty = y + dy;
      if (tx < 0 || ty < 0 || tx >= tw || ty >= th) continue;
      const float a = ours[static_cast<size_t>(y) * w + x], b = theirs[static_cast<size_t>(ty) * tw + tx];
      if (std::isnan(a) || std::isnan(b)) continue;
      sum += (a - b) * (a - b);
      ++count;
    }
  return {count ? std::sqrt(sum / count) : 1e9, count};
}

// The preview panorama of six frames of a finer-grained scene against nona's cylindrical
// rendering of that scene, at the focal length the run found and with a margin all round: the
// best placement of ours on it leaves an RMSE of the smoothed grey levels below 2.7 (about 2
// measured; a photo rolled by one degree too many gives 3.2) over nearly all of our covered area.
TEST_F(StitchPipeline, ThePanoramaMatchesNonasCylindricalRenderingOfTheScene) {
  const fs::path dir = kelvo::test::MakeTempDir("stitch_oracle");
  MakeFrames(dir, kFrames, "0.5");
  CPanoramaData project;
  for (int k = 0; k < kFrames; ++k) {
    project.AddImage(kp::Utf8ToWide(FramePath(dir, k).string()).c_str());
    ASSERT_EQ(1, project.LoadImageAt(k, nullptr));
  }
  project.UpdateImagesPerRow();
  CPointMatcher matcher;
  matcher.Init();
  ASSERT_EQ(1, StitchPanorama(&project, &matcher, 0, {}));
  const HIMAGE ours = project.hResult;
  const int w = KIMWidth(ours), h = KIMHeight(ours);
  constexpr int kMargin = 40;
  const int tw = w + 2 * kMargin, th = h + 2 * kMargin;
  const double F = project.GetFocalPixels();
  std::ofstream(dir / "scene.pto") << "p f1 w" << tw << " h" << th << " v" << tw / F * 180 / kPi
                                   << " n\"TIFF c:NONE\"\nm g1 i0\ni w2800 h700 f1 v210 r0 p0 y0 n\"scene.tif\"\n";
  const auto rendered = RunNona((dir / "nona").string(), dir / "scene.pto", dir);
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  RunTool({"convert", (dir / "nona.tif").string(), "-depth", "8", "rgba:" + (dir / "nona.rgba").string()});
  const std::string theirs = kelvo::test::ReadFileBytes(dir / "nona.rgba");
  ASSERT_EQ(static_cast<size_t>(tw) * th * 4, theirs.size());
  const std::vector<float> a = SmoothGrey(w, h, [&](int x, int y, float* g) {
    const BYTE* p = KIMGetBits(ours) + static_cast<int64_t>(h - 1 - y) * KIMGetScanBytes(ours) + 3 * x;
    *g = (p[0] + p[1] + p[2]) / 3.0f;
    return !(p[0] == 254 && p[1] == 254 && p[2] == 254);
  });
  const std::vector<float> b = SmoothGrey(tw, th, [&](int x, int y, float* g) {
    const auto* q = reinterpret_cast<const uint8_t*>(theirs.data()) + (static_cast<size_t>(y) * tw + x) * 4;
    *g = (q[0] + q[1] + q[2]) / 3.0f;
    return q[3] == 255;
  });
  int bestX = 0, bestY = 0;
  double best = 1e9;
  for (int dy = 0; dy <= 2 * kMargin; ++dy)
    for (int dx = 0; dx <= 2 * kMargin; ++dx) {
      const double rmse = SmoothRmse(a, w, h, b, tw, th, dx, dy, 6).first;
      if (rmse < best) best = rmse, bestX = dx, bestY = dy;
    }
  const auto [rmse, count] = SmoothRmse(a, w, h, b, tw, th, bestX, bestY, 1);
  long covered = 0;
  for (float v : a) covered += !std::isnan(v);
  std::printf("panorama %dx%d on nona's at (%d, %d): RMSE %.2f over %ld of %ld smoothed pixels\n", w, h, bestX - kMargin,
              bestY - kMargin, rmse, count, covered);
  EXPECT_LT(rmse, 2.7);
  EXPECT_GT(count, covered * 95 / 100);
}

TEST_F(StitchPipeline, PhotosThatShareNothingStillRenderWithTheFallbacks) {
  CPanoramaData project;
  const fs::path dir = kelvo::test::MakeTempDir("stitch_unrelated");
  for (int k = 0; k < 2; ++k) {
    const fs::path file = dir / ("flat" + std::to_string(k) + ".tif");
    RunTool({"convert", "-size", "300x200", k == 0 ? "xc:navy" : "xc:orange", "-depth", "8", file.string()});
    project.AddImage(kp::Utf8ToWide(file.string()).c_str());
    ASSERT_EQ(1, project.LoadImageAt(k, nullptr));
  }
  project.UpdateImagesPerRow();
  CPointMatcher matcher;
  matcher.Init();
  ASSERT_EQ(1, StitchPanorama(&project, &matcher, 0, {}));
  EXPECT_EQ(50, project.focal35);
  EXPECT_EQ(0, project.images[0].nextPointCount);
  EXPECT_DOUBLE_EQ(project.overlapPercentX * 0.5, project.images[1].stepX);
  EXPECT_NE(0, project.hResult);
}

TEST_F(StitchPipeline, APanoramaTooLargeFailsAndKeepsTheEarlierResult) {
  CPanoramaData project;
  AddFrames(&project, 2);
  CPointMatcher matcher;
  matcher.Init();
  project.focal35 = 35;
  ASSERT_EQ(1, StitchPanorama(&project, &matcher, 0, {}));
  const HIMAGE earlier = project.hResult;
  project.FreeProjectedImages();
  // Without matched points a pair steps by its stored step: one of 70000 pixels is too far.
  project.images[0].nextPointCount = project.images[1].prevPointCount = 0;
  project.images[1].stepX = 70000;
  EXPECT_EQ(0, StitchPanorama(&project, &matcher, 1, {}));
  EXPECT_EQ(earlier, project.hResult);
}

// Matched points made from known poses (each photo's shift and roll, 0.5 radians of azimuth
// apart): laying out from the middle photo's true pose gives back the others'.
TEST(PanoramaLayout, RecoversKnownPosesFromTheirMatchedPoints) {
  const int w = 400, h = 300, focal = 37;
  const double F = FocalLengthInPixels(w, h, focal), azimuthStep = 0.5;
  const double rolls[3] = {0, 2.0, -1.0}, shifts[3] = {0, 20, -10};
  CPanoramaData project;
  project.focal35 = focal;
  for (int i = 0; i < 3; ++i) {
    project.AddImage(L"photo.tif");
    project.images[i].previewWidth = w, project.images[i].previewHeight = h;
  }
  for (int i = 1; i < 3; ++i) {
    sPanoramaImage& a = project.images[i - 1];
    sPanoramaImage& b = project.images[i];
    int k = 0;
    double sx = 0, sy = 0;
    for (float y = 40; y < 260; y += 45) {
      for (float x = 300; x < 390 && k < 12; x += 40, ++k) {
        const ProjectedPoint c = CylProjectPoint(w, h, x, y, F, shifts[i - 1], rolls[i - 1] * kPi / 180);
        const ProjectedPoint q = UnprojectPoint(w, h, static_cast<float>(c.x - F * azimuthStep), c.y, F, shifts[i],
                                                rolls[i] * kPi / 180);
        a.nextPoints[k][0] = x, a.nextPoints[k][1] = y;
        b.prevPoints[k][0] = q.x, b.prevPoints[k][1] = q.y;
        sx += x - q.x, sy += y - q.y;
      }
    }
    a.nextPointCount = b.prevPointCount = k;
    b.stepX = sx / k, b.stepY = sy / k, b.relRoll = rolls[i] - rolls[i - 1];
  }
  const SIZE size = LayOut(&project, shifts[1], rolls[1]);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(shifts[i], project.images[i].shift, 0.05);
    EXPECT_NEAR(rolls[i], project.images[i].roll, 0.01);
  }
  EXPECT_NEAR(F * azimuthStep, project.images[1].centerX - project.images[0].centerX, 0.05);
  EXPECT_NEAR(F * azimuthStep, project.images[2].centerX - project.images[1].centerX, 0.05);
  EXPECT_GT(size.cx, 2 * F * azimuthStep);
  EXPECT_LT(MeasureLayoutError(project), 12.0);  // only the whole-pixel offsets' rounding is left
}

TEST(PairMeasure, RotationAndOffsetsOfPairSets) {
  struct Case {
    const char* name;
    std::vector<std::array<float, 4>> pairs;
    double dx, dy, rotation;
  } cases[] = {
      {"pure shift", {{10, 10, 0, 5}, {60, 10, 50, 5}, {10, 70, 0, 65}}, 10, 5, 0},
      {"first points closer than 30", {{10, 10, 0, 0}, {20, 10, 12, 5}}, 9, 7.5, 0},
      {"turned by 90 degrees", {{0, 0, 0, 0}, {40, 0, 0, 40}}, 0, 0, -90},
  };
  for (const Case& c : cases) {
    const PairMeasure m = MeasurePairs(reinterpret_cast<const float(*)[4]>(c.pairs.data()),
                                       static_cast<int>(c.pairs.size()), 0, 0, 1);
    EXPECT_NEAR(c.rotation, m.rotation, 1e-6) << c.name;
    if (c.rotation == 0) {
      EXPECT_NEAR(c.dx, m.dx, 1e-6) << c.name;
      EXPECT_NEAR(c.dy, m.dy, 1e-6) << c.name;
    }
  }
}

}  // namespace
