// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_blur.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::PixelBytes;
using imageops_test::RandomPicture;
using imageops_test::StoredSample;

constexpr int kSpin = 3, kZoom = 4;

struct Setting {
  int kind;
  double value;
  int highQuality;
  double column, row;
};

int Blur(HIMAGE source, HIMAGE mask, HIMAGE destination, const Setting& s) {
  return KimAIPxBlur(source, mask, destination, s.kind, s.value, 0, s.highQuality, s.column, s.row, nullptr,
                     nullptr);
}

// The spin's angles written out: as many as the square root of the farthest corner's distance
// gives, spread evenly over the arc.
std::vector<double> SpinAngles(const Setting& s, int width, int height, int& radius) {
  const double cx = s.column * width, cy = s.row * height;
  const double far_x = std::max(cx, width - cx), far_y = std::max(cy, height - cy);
  radius = static_cast<int>(std::sqrt(far_x * far_x + far_y * far_y));
  const double theta = s.value * M_PI / 180;
  int count = static_cast<int>(std::sqrt(radius) * theta * 4.25 + 2) * (s.highQuality ? 3 : 1);
  count = std::min(count, 360);
  std::vector<double> angles;
  for (int i = 0; i < count && count >= 2; ++i) angles.push_back(-theta / 2 + i * theta / (count - 1));
  return angles;
}

std::vector<double> ZoomScales(const Setting& s) {
  const int per_percent = s.highQuality ? 8 : 2;
  std::vector<double> scales;
  for (int i = 0; i < static_cast<int>(s.value) * per_percent; ++i) {
    scales.push_back(1 - i * static_cast<double>(0.01f / per_percent));
  }
  return scales;
}

// The points a pixel gathers besides itself, before the picture's bounds: turned copies taking
// every w-th angle but the first, w = farthest distance / own distance; or scaled copies but the
// first (scale 1).
std::vector<std::pair<int, int>> Gathered(const Setting& s, int width, int height, int x, int y) {
  const double cx = s.column * width, cy = s.row * height, dx = x - cx, dy = y - cy;
  std::vector<std::pair<int, int>> points;
  const auto add = [&points](double column, double row) {
    points.emplace_back(static_cast<int>(std::nearbyint(column)), static_cast<int>(std::nearbyint(row)));
  };
  if (s.kind == kZoom) {
    const std::vector<double> scales = ZoomScales(s);
    for (size_t i = 1; i < scales.size(); ++i) add(dx * scales[i] + cx, dy * scales[i] + cy);
    return points;
  }
  int radius = 0;
  const std::vector<double> angles = SpinAngles(s, width, height, radius);
  const int count = static_cast<int>(angles.size());
  if (count < 2) return points;
  int distance = static_cast<int>(std::nearbyint(std::hypot(dx, dy)));
  if (distance == 0) distance = radius;
  int stride = 1;
  if ((dx != 0 || dy != 0) && radius / distance > 0) stride = std::min(radius / distance, count - 1);
  for (int i = stride; i < count; i += stride) {
    add(std::cos(angles[i]) * dx + cx - std::sin(angles[i]) * dy, std::sin(angles[i]) * dx + cy + std::cos(angles[i]) * dy);
  }
  return points;
}

// The mean over the pixel and its gathered points inside the picture: truncated plain, weighted
// by mask / 255 and rounded to nearest even under a mask, pixels under 0 copied.
int Expected(HIMAGE source, HIMAGE mask, const Setting& s, int x, int y, int c) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  std::vector<std::pair<int, int>> used{{x, y}};
  for (const auto& [px, py] : Gathered(s, width, height, x, y)) {
    if (px >= 0 && px < width && py >= 0 && py < height) used.emplace_back(px, py);
  }
  return imageops_test::MeanOfPoints(source, mask, used, c);
}

// The worked counts: a spin of 10 degrees about the middle of 100 x 100 turns through 8 angles,
// and a zoom of 10 takes 20 scales down to 1 - 19 x the single-precision 0.005.
TEST(SpinZoomBlur, ReferenceCountsMatchTheWorkedValues) {
  int radius = 0;
  EXPECT_EQ(SpinAngles({kSpin, 10, 0, 0.5, 0.5}, 100, 100, radius).size(), 8u);
  EXPECT_EQ(radius, 70);
  const std::vector<double> scales = ZoomScales({kZoom, 10, 0, 0.5, 0.5});
  ASSERT_EQ(scales.size(), 20u);
  EXPECT_EQ(scales.back(), 1 - 19 * 0.004999999888241291);
}

// Spins and zooms about centres inside and outside the picture, with and without high quality,
// a zoom past 100 percent (scales below 0 turn the copies over) and a spin of a whole turn, give
// the means written out above at every depth, plain and under a mask with a hole; blurring in
// place gives the same.
TEST(SpinZoomBlur, AveragesTheTurnedOrScaledPoints) {
  const Setting settings[] = {
      {kSpin, 10, 0, 0.5, 0.5}, {kSpin, 30, 1, 0.2, 0.7}, {kSpin, 200, 0, 1.3, -0.2}, {kSpin, 360, 1, 0.5, 0.5},
      {kZoom, 10, 0, 0.5, 0.5}, {kZoom, 7, 1, 0.3, 0.8}, {kZoom, 150, 0, 0.5, 0.5},  {kZoom, 40, 0, -0.5, 1.5},
  };
  const int width = 23, height = 17;
  const KimImageRef mask(RandomPicture(width, height, 8, 80));
  for (int y = 0; y < height; ++y) KIMGetBits(mask.Get())[y * KIMGetScanBytes(mask.Get()) + 9] = 0;
  for (const int bits : {8, 16, 24, 48}) {
    const KimImageRef picture(RandomPicture(width, height, bits, 81 + bits)), blurred(KIMCreateImage(width, height, bits));
    const int channels = bits % 3 == 0 ? 3 : 1;
    for (const Setting& s : settings) {
      for (const HIMAGE weights : {HIMAGE{0}, mask.Get()}) {
        SCOPED_TRACE(testing::Message() << "kind " << s.kind << ", value " << s.value << ", hq " << s.highQuality
                                        << ", bits " << bits << ", mask " << (weights != 0));
        ASSERT_EQ(Blur(picture.Get(), weights, blurred.Get(), s), 1);
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
              ASSERT_EQ(StoredSample(blurred.Get(), x, y, c), Expected(picture.Get(), weights, s, x, y, c))
                  << "pixel " << x << ", " << y << ", channel " << c;
            }
          }
        }
        const KimImageRef in_place(KimCreateImageFromEx(picture.Get(), 1));
        ASSERT_EQ(Blur(in_place.Get(), weights, in_place.Get(), s), 1);
        EXPECT_EQ(PixelBytes(in_place.Get()), PixelBytes(blurred.Get()));
      }
    }
  }
}

// A spin of 0 degrees turns every copy by 0, a spin so slightly negative that fewer than two
// angles remain turns none, and a zoom below 1 percent has no scale but 1: the picture stays as
// it is. A picture of one colour stays so under any spin or zoom, and the centre of a spin does
// not move.
TEST(SpinZoomBlur, LeavesWhatDoesNotMove) {
  const KimImageRef picture(RandomPicture(31, 21, 48, 90)), blurred(KIMCreateImage(31, 21, 48));
  for (const Setting& s : {Setting{kSpin, 0, 1, 0.4, 0.6}, Setting{kSpin, -5, 0, 0.5, 0.5},
                           Setting{kZoom, 0.9, 1, 0.5, 0.5}, Setting{kZoom, -0.5, 0, 0.5, 0.5}}) {
    ASSERT_EQ(Blur(picture.Get(), 0, blurred.Get(), s), 1) << s.kind << " " << s.value;
    EXPECT_EQ(PixelBytes(blurred.Get()), PixelBytes(picture.Get())) << s.kind << " " << s.value;
  }
  const KimImageRef flat(KIMCreateImage(31, 21, 24));
  std::memset(KIMGetBits(flat.Get()), 173, KIMSizeImage(flat.Get()));
  const KimImageRef flat_out(KIMCreateImage(31, 21, 24));
  for (const Setting& s : {Setting{kSpin, 45, 1, 0.3, 0.3}, Setting{kZoom, 60, 1, 0.8, 0.1}}) {
    ASSERT_EQ(Blur(flat.Get(), 0, flat_out.Get(), s), 1);
    EXPECT_EQ(PixelBytes(flat_out.Get()), PixelBytes(flat.Get())) << s.kind;
  }
  const Setting spin{kSpin, 90, 0, 10.0 / 31, 7.0 / 21};
  ASSERT_EQ(Blur(picture.Get(), 0, blurred.Get(), spin), 1);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(StoredSample(blurred.Get(), 10, 7, c), StoredSample(picture.Get(), 10, 7, c));
}

// Images that do not fit, masks of another size or depth, values or centres that are not
// numbers, negative sample counts (a zoom of -1, a spin far below 0) and a zoom whose count no
// 32-bit integer holds answer 0 and write nothing.
TEST(SpinZoomBlur, RefusesWhatDoesNotFit) {
  const KimImageRef picture(RandomPicture(10, 8, 24, 60)), grey(RandomPicture(10, 8, 8, 61));
  const KimImageRef wide(KIMCreateImage(11, 8, 24));
  const KimImageRef deep(KIMCreateImage(10, 8, 32)), deep_out(KIMCreateImage(10, 8, 32));
  const KimImageRef small_mask(RandomPicture(10, 7, 8, 62)), colour_mask(RandomPicture(10, 8, 24, 63));
  const KimImageRef out(KIMCreateImage(10, 8, 24));
  const Setting spin{kSpin, 20, 0, 0.5, 0.5}, zoom{kZoom, 20, 0, 0.5, 0.5};
  const struct {
    HIMAGE source, mask, destination;
    Setting s;
  } cases[] = {
      {0, 0, out.Get(), spin},
      {picture.Get(), 0, 0, zoom},
      {grey.Get(), 0, out.Get(), spin},
      {picture.Get(), 0, wide.Get(), zoom},
      {deep.Get(), 0, deep_out.Get(), spin},
      {deep.Get(), 0, deep_out.Get(), zoom},
      {picture.Get(), small_mask.Get(), out.Get(), spin},
      {picture.Get(), colour_mask.Get(), out.Get(), zoom},
      {picture.Get(), 0, out.Get(), {kZoom, -1, 0, 0.5, 0.5}},
      {picture.Get(), 0, out.Get(), {kSpin, -90, 0, 0.5, 0.5}},
      {picture.Get(), 0, out.Get(), {kSpin, NAN, 0, 0.5, 0.5}},
      {picture.Get(), 0, out.Get(), {kZoom, INFINITY, 0, 0.5, 0.5}},
      {picture.Get(), 0, out.Get(), {kSpin, 20, 0, NAN, 0.5}},
      {picture.Get(), 0, out.Get(), {kZoom, 20, 0, 0.5, INFINITY}},
      {picture.Get(), 0, out.Get(), {kSpin, 20, 0, 1e308, 0.5}},
      {picture.Get(), 0, out.Get(), {kZoom, 3e9, 1, 0.5, 0.5}},
  };
  std::memset(KIMGetBits(out.Get()), 7, KIMSizeImage(out.Get()));
  std::memset(KIMGetBits(deep_out.Get()), 7, KIMSizeImage(deep_out.Get()));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& test = cases[i];
    EXPECT_EQ(Blur(test.source, test.mask, test.destination, test.s), 0) << i;
  }
  for (const HIMAGE image : {out.Get(), deep_out.Get()}) {
    for (DWORD k = 0; k < KIMSizeImage(image); ++k) ASSERT_EQ(KIMGetBits(image)[k], 7) << k;
  }
}

}  // namespace
