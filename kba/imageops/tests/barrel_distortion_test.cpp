// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_barrel.h"

#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::PixelBytes;
using imageops_test::RandomPicture;

int Record(void* log, int code, int position, int range) {
  static_cast<std::vector<std::vector<int>>*>(log)->push_back({code, position, range});
  return 0;
}

// The bytes of stored row `row`, pixel `column`.
const BYTE* Stored(HIMAGE image, int column, int row) {
  return KIMGetBits(image) + static_cast<size_t>(row) * KIMGetScanBytes(image) + column * (KIMbpp(image) / 8);
}

TEST(BarrelDistortion, ZeroCoefficientCopiesWithThreeReports) {
  const KimImageRef source(RandomPicture(17, 12, 24, 3));
  for (const int quality : {0, 1, 2}) {
    std::vector<std::vector<int>> log;
    const KimImageRef result(KIMBarrelDistortion(source.Get(), 0.0, quality, 1, Record, &log));
    ASSERT_TRUE(result);
    EXPECT_EQ(PixelBytes(result.Get()), PixelBytes(source.Get()));
    EXPECT_EQ(log, (std::vector<std::vector<int>>{{1, 0, 100}, {75, 0, 0}, {100, 0, 0}}));
  }
}

// The first stored pixel (factor 1 at the corner) and the centre keep their values at every
// depth, quality and sign of k; quality 5 is the bicubic one.
TEST(BarrelDistortion, CornerAndCentreStayAtEveryDepthAndQuality) {
  for (const int bits : {8, 16, 24, 48}) {
    const KimImageRef random(RandomPicture(31, 22, 24, 5));
    const KimImageRef source(bits == 24 ? KIMCreateImageFrom(random.Get(), 0) : KIMCreateImage(31, 22, bits));
    if (bits != 24) {
      for (DWORD i = 0; i < KIMSizeImage(source.Get()); ++i) KIMGetBits(source.Get())[i] = static_cast<BYTE>(i * 37);
    }
    const int bytes = bits / 8;
    for (const double k : {0.3, -0.2}) {
      for (const int quality : {0, 1, 2, 5}) {
        SCOPED_TRACE(std::to_string(bits) + " bits, k " + std::to_string(k) + ", quality " + std::to_string(quality));
        std::vector<std::vector<int>> log;
        const KimImageRef result(KIMBarrelDistortion(source.Get(), k, quality, 0, Record, &log));
        ASSERT_TRUE(result);
        EXPECT_EQ(KIMbpp(result.Get()), bits);
        EXPECT_EQ(std::memcmp(Stored(result.Get(), 0, 0), Stored(source.Get(), 0, 0), bytes), 0);
        EXPECT_EQ(std::memcmp(Stored(result.Get(), 15, 11), Stored(source.Get(), 15, 11), bytes), 0);
        EXPECT_EQ(log.front(), (std::vector<int>{1, 0, 22 / 10 + 2}));
        EXPECT_EQ(log.back(), (std::vector<int>{22 / 10 + 2, 0, 0}));
      }
    }
    const KimImageRef bicubic(KIMBarrelDistortion(source.Get(), 0.25, 2, 0, nullptr, nullptr));
    const KimImageRef five(KIMBarrelDistortion(source.Get(), 0.25, 5, 0, nullptr, nullptr));
    EXPECT_EQ(PixelBytes(five.Get()), PixelBytes(bicubic.Get()));
  }
}

TEST(BarrelDistortion, ShrinkingFillsTheBandOrCropsIt) {
  const int width = 60, height = 40;
  const KimImageRef source(RandomPicture(width, height, 24, 8));
  const KimImageRef filled(KIMBarrelDistortion(source.Get(), -0.2, 1, 0, nullptr, nullptr));
  // The middle of the left edge draws from outside: 254 in every channel.
  const BYTE* edge = Stored(filled.Get(), 0, height / 2);
  EXPECT_EQ(edge[0], 254);
  EXPECT_EQ(edge[1], 254);
  EXPECT_EQ(edge[2], 254);
  // The bands that drew from outside are widest along the middle row and column.
  const auto isFill = [&](int x, int y) {
    return Stored(filled.Get(), x, y)[0] == 254 && Stored(filled.Get(), x, y)[1] == 254;
  };
  int left = 0, right = 0, bottom = 0, top = 0;
  while (isFill(left, height / 2)) ++left;
  while (isFill(width - 1 - right, height / 2)) ++right;
  while (isFill(width / 2, bottom)) ++bottom;
  while (isFill(width / 2, height - 1 - top)) ++top;
  ASSERT_GT(left, 0);
  ASSERT_GT(bottom, 0);
  const KimImageRef cropped(KIMBarrelDistortion(source.Get(), -0.2, 1, 1, nullptr, nullptr));
  EXPECT_EQ(KIMWidth(cropped.Get()), width - left - right - 2);
  EXPECT_EQ(KIMHeight(cropped.Get()), height - top - bottom - 2);
  EXPECT_EQ(std::memcmp(Stored(cropped.Get(), 0, 0), Stored(filled.Get(), left + 1, bottom + 1), 3), 0);
  for (DWORD i = 0; i < KIMSizeImage(cropped.Get()); i += 3) {
    const BYTE* p = KIMGetBits(cropped.Get()) + i;
    if (i % KIMGetScanBytes(cropped.Get()) + 3 <= static_cast<DWORD>(KIMWidth(cropped.Get()) * 3)) {
      ASSERT_FALSE(p[0] == 254 && p[1] == 254 && p[2] == 254);
    }
  }
}

TEST(BarrelDistortion, UnsupportedDepthGivesTheFillAndAStopKeepsIt) {
  const KimImageRef wide(KIMCreateImage(20, 20, 32));
  const KimImageRef result(KIMBarrelDistortion(wide.Get(), 0.2, 1, 0, nullptr, nullptr));
  ASSERT_TRUE(result);
  const auto bytes = PixelBytes(result.Get());
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](BYTE b) { return b == 0xFE; }));
  EXPECT_EQ(KIMBarrelDistortion(wide.Get(), std::nan(""), 1, 0, nullptr, nullptr), HIMAGE{0});

  // Stopped at the first tenth row: rows 10 and up keep the fill.
  const KimImageRef source(KIMCreateImage(20, 30, 24));
  const auto stop = [](void*, int code, int, int) { return code == 0 ? -1 : 0; };
  const KimImageRef stopped(KIMBarrelDistortion(source.Get(), 0.2, 0, 0, stop, nullptr));
  ASSERT_TRUE(stopped);
  EXPECT_EQ(Stored(stopped.Get(), 5, 9)[0], 0);
  EXPECT_EQ(Stored(stopped.Get(), 5, 10)[0], 254);
  EXPECT_EQ(Stored(stopped.Get(), 5, 29)[0], 254);
}

// The bilinear correction against OpenCV's undistort with one radial coefficient: the
// destination normalised by the half-diagonal, the source scaled by 1 - k, so that OpenCV's
// r (1 + k1 r^2) becomes our r ((1 - k) + k r^2).
TEST(BarrelDistortion, BilinearMatchesOpenCvUndistort) {
  const int width = 241, height = 160;
  const KimImageRef source(imageops_test::SmoothPicture(width, height));
  for (const double k : {0.25, -0.15}) {
    SCOPED_TRACE(k);
    const KimImageRef result(KIMBarrelDistortion(source.Get(), k, 1, 0, nullptr, nullptr));
    const int cx = width / 2, cy = height / 2;
    const double halfDiagonal = std::sqrt(cx * cx + cy * cy);
    const cv::Mat in(height, width, CV_8UC3, KIMGetBits(source.Get()), KIMGetScanBytes(source.Get()));
    const cv::Matx33d camera((1 - k) * halfDiagonal, 0, cx, 0, (1 - k) * halfDiagonal, cy, 0, 0, 1);
    const cv::Matx33d output(halfDiagonal, 0, cx, 0, halfDiagonal, cy, 0, 0, 1);
    const std::vector<double> distortion{k / (1 - k), 0, 0, 0, 0};
    cv::Mat expected;
    cv::undistort(in, expected, camera, distortion, output);
    int largest = 0, compared = 0;
    for (int y = 2; y < height - 2; ++y) {
      for (int x = 2; x < width - 2; ++x) {
        // Pixels drawn from outside or up to two pixels from it are left out: OpenCV blends the
        // last column and row with black, where ours copies them.
        bool edge = false;
        for (int v = std::max(y - 2, 0); v <= std::min(y + 2, height - 1); ++v) {
          for (int u = std::max(x - 2, 0); u <= std::min(x + 2, width - 1); ++u) {
            const BYTE* near = Stored(result.Get(), u, v);
            const BYTE* black = expected.ptr<BYTE>(v) + 3 * u;
            edge |= (near[0] == 254 && near[1] == 254) || (black[0] == 0 && black[1] == 0 && black[2] == 0);
          }
        }
        if (edge) continue;
        const BYTE* ours = Stored(result.Get(), x, y);
        const BYTE* theirs = expected.ptr<BYTE>(y) + 3 * x;
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(ours[c] - theirs[c]));
        ++compared;
      }
    }
    EXPECT_GT(compared, width * height / 2);
    EXPECT_LE(largest, 2);
  }
}

// The same against ImageMagick's barrel distortion (its radius normalised by half the shorter
// side), inside the picture, on odd sizes so that both centres fall on a pixel.
TEST(BarrelDistortion, BilinearMatchesImageMagickBarrel) {
  const std::filesystem::path dir = kelvo::test::MakeTempDir("barrel");
  const int width = 121, height = 81;
  const KimImageRef source(imageops_test::SmoothPicture(width, height));
  imageops_test::WritePicture(source.Get(), dir / "in.ppm");
  const double k = 0.3;
  const int cx = width / 2, cy = height / 2;
  const double scale = std::min(width, height) / 2.0 / std::sqrt(cx * cx + cy * cy);
  const std::string coefficients = "0 " + std::to_string(k * scale * scale) + " 0 " + std::to_string(1 - k);
  imageops_test::RunTool({"convert", (dir / "in.ppm").string(), "-virtual-pixel", "black", "-filter", "point",
                          "-interpolate", "bilinear", "-distort", "Barrel", coefficients,
                          (dir / "out.ppm").string()});
  const KimImageRef theirs(imageops_test::ReadPicture(dir / "out.ppm"));
  ASSERT_TRUE(theirs);
  const KimImageRef ours(KIMBarrelDistortion(source.Get(), k, 1, 0, nullptr, nullptr));
  const auto difference = imageops_test::Compare(ours.Get(), theirs.Get(), 2);
  EXPECT_LE(difference.largest, 2);
  EXPECT_LE(difference.mean, 0.5);
}

}  // namespace
