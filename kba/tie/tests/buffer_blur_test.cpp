// SPDX-License-Identifier: GPL-3.0-or-later
// Test patterns and blurs of the buffer operations; the blurs against OpenCV's filters.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "kba/tie/buffer_operations.h"

namespace {

TEST(BufferOpPattern, RampReachesTheTopAtTheTilesWidth) {
  std::vector<uint8_t> bytes(64 * 3);
  BufferOp_ImageRamp(bytes.data(), 64 * 3, 64, 1, TIEImageBufferType_BGR8);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[3], 4);  // 256 / 63
  EXPECT_EQ(bytes[62 * 3], 252);
  EXPECT_EQ(bytes[63 * 3 + 2], 255);
  std::vector<uint16_t> words(64);
  BufferOp_ImageRamp(words.data(), 128, 64, 1, TIEImageBufferType_Gray16);
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 1040);  // 65536 / 63 rounded
  EXPECT_EQ(words[63], 65535);
  std::vector<float> floats(64 * 4);
  BufferOp_ImageRamp(floats.data(), 64 * 16, 64, 1, TIEImageBufferType_RGBAF);
  EXPECT_FLOAT_EQ(floats[63 * 4], 1.0f);
  EXPECT_FLOAT_EQ(floats[63 * 4 + 3], 1.0f);
  std::vector<uint8_t> jaehne(16 * 16, 0);
  BufferOp_ImageJaehne(jaehne.data(), 16, 16, 16, TIEImageBufferType_Gray8);
  EXPECT_NE(std::count(jaehne.begin(), jaehne.end(), jaehne[0]), 256);
}

// A bordered random image: `radius` pixels around a width × height rectangle.
cv::Mat RandomBordered(int width, int height, int radius, int cv_type, double top) {
  cv::Mat image(height + 2 * radius, width + 2 * radius, cv_type);
  cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(top + 1));
  return image;
}

struct BlurCase {
  TIEImageBufferType type;
  int cv_type;
  int radius;
};

// The interior of OpenCV's result, where the border the buffers provide is all it reads.
cv::Mat Interior(const cv::Mat& image, int radius) {
  return image(cv::Rect(radius, radius, image.cols - 2 * radius, image.rows - 2 * radius));
}

bool IsBytes(TIEImageBufferType type) {
  return type == TIEImageBufferType_Gray8 || type == TIEImageBufferType_BGR8;
}

// Runs one of our blurs over a random bordered source of values up to `top` and answers the
// largest difference from OpenCV's result over the same rectangle.
template <typename Ours, typename Reference>
double DifferenceFromOpenCv(const BlurCase& c, double top, Ours ours, Reference reference) {
  const int width = 37, height = 23;
  const cv::Mat source = RandomBordered(width, height, c.radius, c.cv_type, top);
  cv::Mat expected;
  reference(source, expected);
  cv::Mat result(height, width, c.cv_type, cv::Scalar::all(0));
  ours(c.radius, source.ptr(c.radius) + c.radius * static_cast<int>(source.elemSize()), static_cast<int>(source.step),
       result.data, static_cast<int>(result.step), width, height, c.type);
  return cv::norm(result, Interior(expected, c.radius), cv::NORM_INF);
}

TEST(BufferOpBlur, BoxMeanMatchesOpenCv) {
  cv::setRNGSeed(37);
  for (const BlurCase c : {BlurCase{TIEImageBufferType_Gray8, CV_8UC1, 1}, BlurCase{TIEImageBufferType_BGR8, CV_8UC3, 3},
                           BlurCase{TIEImageBufferType_Gray16, CV_16UC1, 2},
                           BlurCase{TIEImageBufferType_BGR16, CV_16UC3, 5}}) {
    const int n = 2 * c.radius + 1;
    const auto reference = [&](const cv::Mat& in, cv::Mat& out) { cv::blur(in, out, cv::Size(n, n)); };
    // Odd window areas: no sum lies halfway, so both round alike.
    EXPECT_EQ(DifferenceFromOpenCv(c, IsBytes(c.type) ? 255 : 65535, BufferOp_BlurFast, reference), 0.0)
        << c.type << " r" << c.radius;
  }
}

TEST(BufferOpBlur, BoxMeanOfFourFloatsKeepsTheSpareChannel) {
  cv::Mat source(12, 12, CV_32FC4);
  cv::randu(source, cv::Scalar::all(0.0), cv::Scalar::all(1.0));
  cv::Mat expected;
  cv::blur(source, expected, cv::Size(5, 5), cv::Point(-1, -1), cv::BORDER_REPLICATE);
  cv::Mat ours(8, 8, CV_32FC4, cv::Scalar(0, 0, 0, 7));
  BufferOp_BlurFast(2, source.ptr(2) + 2 * 16, static_cast<int>(source.step), ours.data, static_cast<int>(ours.step), 8,
                    8, TIEImageBufferType_RGBAF);
  std::vector<cv::Mat> ours_planes, expected_planes;
  cv::split(ours, ours_planes);
  cv::split(Interior(expected, 2), expected_planes);
  for (int c = 0; c < 3; ++c) EXPECT_LT(cv::norm(ours_planes[c], expected_planes[c], cv::NORM_INF), 1e-5) << c;
  EXPECT_EQ(cv::countNonZero(ours_planes[3] != 7.0f), 0);
}

TEST(BufferOpBlur, DiscKernelOfRadiusOneAndItsDivisor) {
  // A uniform 100 under the radius-1 disc: 100 × 655 / 400 = 163.75.
  std::vector<uint8_t> uniform(5 * 5, 100);
  std::vector<uint8_t> out(3 * 3);
  BufferOp_Blur(1, uniform.data() + 6, 5, out.data(), 3, 3, 3, TIEImageBufferType_Gray8);
  EXPECT_EQ(out, std::vector<uint8_t>(9, 164));
  // A single bright pixel spreads with the kernel's weights 15, 85, 255 over 400.
  std::vector<uint16_t> dot(5 * 5, 0);
  dot[12] = 400;
  std::vector<uint16_t> spread(3 * 3);
  BufferOp_Blur(1, dot.data() + 6, 10, spread.data(), 6, 3, 3, TIEImageBufferType_Gray16);
  EXPECT_EQ(spread, (std::vector<uint16_t>{15, 85, 15, 85, 255, 85, 15, 85, 15}));
  std::vector<float> floats(9, 3.0f);
  BufferOp_Blur(1, floats.data() + 4, 12, floats.data() + 4, 12, 1, 1, TIEImageBufferType_GrayF);
  EXPECT_EQ(floats[4], 3.0f);
}

// The disc weights as written out from their definition, for OpenCV's correlation.
cv::Mat DiscWeights(int radius, double* total) {
  const int n = 2 * radius + 1;
  cv::Mat kernel(n, n, CV_64F);
  *total = 0;
  const double c = radius + 0.5;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double d = std::hypot((j + 0.5 - c) / c, (i + 0.5 - c) / c);
      kernel.at<double>(i, j) = d > 1.0 ? 0.0 : 255.0 - std::floor(d * 255.0 + 0.5);
      *total += kernel.at<double>(i, j);
    }
  }
  return kernel;
}

TEST(BufferOpBlur, DiscBlurMatchesOpenCvWithinOne) {
  cv::setRNGSeed(38);
  for (const BlurCase c : {BlurCase{TIEImageBufferType_Gray8, CV_8UC1, 2}, BlurCase{TIEImageBufferType_BGR8, CV_8UC3, 4},
                           BlurCase{TIEImageBufferType_Gray16, CV_16UC1, 3},
                           BlurCase{TIEImageBufferType_BGR16, CV_16UC3, 1}}) {
    double total = 0;
    const cv::Mat kernel = DiscWeights(c.radius, &total);
    const auto reference = [&](const cv::Mat& in, cv::Mat& out) { cv::filter2D(in, out, -1, kernel / (total - 255.0)); };
    // Dark values, so that the brightening of the divisor stays in range.
    EXPECT_LE(DifferenceFromOpenCv(c, IsBytes(c.type) ? 100 : 25000, BufferOp_Blur, reference), 1.0)
        << c.type << " r" << c.radius;
  }
}

}  // namespace
