// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>

#include "kba/imageops/grey_palette.h"
#include "kba/imageops/ipl/perspective.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

// The picture seen in perspective (OpenCV's warp): its corners moved to `to` on a canvas.
HIMAGE Keystoned(HIMAGE scene, const cv::Point2f (&to)[4], int width, int height) {
  cv::Mat in(KIMHeight(scene), KIMWidth(scene), CV_8UC3);
  for (int y = 0; y < in.rows; ++y) std::memcpy(in.ptr(y), Row(scene, y), static_cast<size_t>(3 * in.cols));
  const float w = KIMWidth(scene), h = KIMHeight(scene);
  const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  cv::Mat out(height, width, CV_8UC3, cv::Scalar(0, 0, 0));
  cv::warpPerspective(in, out, cv::getPerspectiveTransform(from, to), out.size(), cv::INTER_LINEAR,
                      cv::BORDER_TRANSPARENT);
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) std::memcpy(Row(image, y), out.ptr(y), static_cast<size_t>(3 * width));
  return image;
}

// Correcting a keystoned view with its four corners: the fill shows where the view does not
// reach; the crop leaves none of it and keeps about the scene's proportions.
TEST(IplCorrectPerspective, MakesTheSurfaceRectangular) {
  const KimImageRef scene(SmoothPicture(200, 150));
  const cv::Point2f to[4] = {{60, 20}, {250, 35}, {290, 230}, {20, 190}};  // tl, tr, br, bl
  const KimImageRef view(Keystoned(scene.Get(), to, 320, 260));
  const POINT corners[4] = {{60, 20}, {20, 190}, {250, 35}, {290, 230}};  // tl, bl, tr, br
  for (const int crop : {0, 1}) {
    const KimImageRef corrected(IPLCorrectPerspective(view.Get(), corners, crop, 0xFF00FF));
    ASSERT_TRUE(corrected) << crop;
    const int w = KIMWidth(corrected.Get()), h = KIMHeight(corrected.Get());
    int magenta = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const BYTE* p = Row(corrected.Get(), y) + 3 * x;
        magenta += p[0] == 255 && p[1] == 0 && p[2] == 255;
      }
    }
    if (crop) {
      EXPECT_EQ(magenta, 0);
      EXPECT_GT(w * h, 150 * 100);
    } else {
      EXPECT_GT(magenta, 0);  // the picture's corners outside the surface
    }
  }
  // The cropped rectangle keeps about the scene's proportions.
  const KimImageRef cropped(IPLCorrectPerspective(view.Get(), corners, 1, 0xFF00FF));
  ASSERT_TRUE(cropped);
  EXPECT_NEAR(static_cast<double>(KIMWidth(cropped.Get())) / KIMHeight(cropped.Get()), 200.0 / 150.0, 0.35);
}

TEST(IplCorrectPerspective, ParallelSidesCutNothingAndGreyStaysGrey) {
  const KimImageRef grey(KIMCreateImage(80, 60, 8));
  KimInitAlphaPalette(grey.Get());
  for (int y = 0; y < 60; ++y) std::memset(Row(grey.Get(), y), y * 4, 80);
  const POINT whole[4] = {{0, 0}, {0, 60}, {80, 0}, {80, 60}};
  const KimImageRef same(IPLCorrectPerspective(grey.Get(), whole, 0, 0));
  ASSERT_TRUE(same);
  EXPECT_EQ(KIMbpp(same.Get()), 8);
  EXPECT_TRUE(KimIsGrey8(same.Get()));
  EXPECT_NEAR(KIMWidth(same.Get()), 80, 2);
  EXPECT_NEAR(KIMHeight(same.Get()), 60, 2);
  EXPECT_NEAR(Row(same.Get(), 30)[40], 120, 6);
  const KimImageRef nibbles(KIMCreateImage(8, 8, 4));
  EXPECT_EQ(IPLCorrectPerspective(nibbles.Get(), whole, 0, 0), 0u);
  EXPECT_EQ(IPLCorrectPerspective(0, whole, 0, 0), 0u);
}

// The four mirrored searches together find nearly the largest rectangle of any convex
// quadrangle, one pixel in from it on each side.
TEST(IplCropImageAfterPerspective, FindsNearlyTheLargestRectangle) {
  const KimImageRef image(KIMCreateImage(100, 100, 24));
  const double quads[][8] = {{10, 5, 90, 25, 80, 95, 5, 70},   // in order around it
                             {50, 2, 98, 50, 50, 98, 2, 50},
                             {3, 3, 97, 10, 60, 97, 20, 60}};
  for (const auto& q : quads) {
    const KimImageRef cut(IPLCropImageAfterPerspective(image.Get(), q));
    ASSERT_TRUE(cut);
    // Brute force over rectangles whose corners lie inside the quadrangle.
    const auto inside = [&](double x, double y) {
      int sign = 0;
      for (int i = 0; i < 4; ++i) {
        const double* a = q + 2 * i;
        const double* b = q + 2 * ((i + 1) % 4);
        const double cross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign) return false;
        if (s != 0) sign = s;
      }
      return true;
    };
    int best = 0;
    for (int l = 0; l < 100; l += 2) {
      for (int b = 0; b < 100; b += 2) {
        for (int r = l + 2; r < 100 && inside(r, b) && inside(l, b); r += 2) {
          for (int t = b + 2; t < 100 && inside(l, t) && inside(r, t); t += 2) best = std::max(best, (r - l) * (t - b));
        }
      }
    }
    EXPECT_GE(KIMWidth(cut.Get()) * KIMHeight(cut.Get()), best * 7 / 10) << q[0];
  }
  const double bow[8] = {0, 0, 90, 90, 90, 0, 0, 90};
  EXPECT_EQ(IPLCropImageAfterPerspective(image.Get(), bow), 0u);
}

}  // namespace
