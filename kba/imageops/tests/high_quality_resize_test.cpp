// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_resample.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Compare;
using imageops_test::Row;
using imageops_test::RunTool;
using imageops_test::SmoothPicture;

bool SameBytes(HIMAGE a, HIMAGE b) {
  return KIMSizeImage(a) == KIMSizeImage(b) && std::memcmp(KIMGetBits(a), KIMGetBits(b), KIMSizeImage(a)) == 0;
}

HIMAGE Resized(HIMAGE source, int width, int height, int mode, int bits = 0) {
  const HIMAGE target = KIMCreateImage(width, height, bits ? bits : KIMbpp(source));
  EXPECT_EQ(J58ResizeImage(source, target, mode, nullptr, nullptr), 1) << mode;
  return target;
}

TEST(J58ResizeImage, CopiesEqualSizesAndKeepsFlatAreas) {
  const KimImageRef random(imageops_test::RandomPicture(8, 8, 24, 1));
  const KimImageRef copy(Resized(random.Get(), 8, 8, 19));
  EXPECT_TRUE(SameBytes(copy.Get(), random.Get())) << "same size, stride and depth copy the bytes";

  const KimImageRef grey(imageops_test::RandomPicture(9, 7, 8, 2));
  const KimImageRef colour(Resized(grey.Get(), 9, 7, 12, 24));
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(Row(colour.Get(), y)[3 * x + c], Row(grey.Get(), y)[x]);
    }
  }

  const KimImageRef flat(KIMCreateImage(20, 20, 48));
  for (DWORD i = 0; i < KIMSizeImage(flat.Get()); i += 2) KIMGetBits(flat.Get())[i + 1] = 0xA5;
  for (int mode = 10; mode <= 19; ++mode) {
    const KimImageRef larger(Resized(flat.Get(), 37, 29, mode));
    for (int y = 0; y < 29; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(Row(larger.Get(), y));
      for (int i = 0; i < 3 * 37; ++i) ASSERT_EQ(row[i], 0xA500) << "mode " << mode;
    }
  }
}

TEST(J58ResizeImage, WorkedValues) {
  // The box kernel half-way between two pixels takes the upper one.
  const KimImageRef pair(KIMCreateImage(2, 1, 8));
  Row(pair.Get(), 0)[0] = 10, Row(pair.Get(), 0)[1] = 200;
  const KimImageRef three(Resized(pair.Get(), 3, 1, 10));
  EXPECT_EQ(Row(three.Get(), 0)[0], 10);
  EXPECT_EQ(Row(three.Get(), 0)[1], 200);
  EXPECT_EQ(Row(three.Get(), 0)[2], 200);

  // A destination one pixel wide filters each row around its first pixel.
  const KimImageRef rows(imageops_test::RandomPicture(7, 5, 8, 3));
  const KimImageRef column(Resized(rows.Get(), 1, 5, 12));
  for (int y = 0; y < 5; ++y) {
    const int first = Row(rows.Get(), y)[0], second = Row(rows.Get(), y)[1];
    EXPECT_EQ(Row(column.Get(), y)[0],
              first == second ? first : static_cast<int>(std::nearbyint(first + 0.001f * second)));
  }

  // Kernels wider than the picture fall back to the triangle; unknown modes are Mitchell's.
  const KimImageRef narrow(imageops_test::RandomPicture(6, 20, 24, 4));
  const KimImageRef lanczos(Resized(narrow.Get(), 13, 31, 19)), triangle(Resized(narrow.Get(), 13, 31, 12));
  EXPECT_TRUE(SameBytes(lanczos.Get(), triangle.Get()));
  const KimImageRef wide(imageops_test::RandomPicture(16, 12, 24, 5));
  const KimImageRef mitchell(Resized(wide.Get(), 23, 9, 15));
  for (const int mode : {0, 9, 20, -1}) {
    const KimImageRef other(Resized(wide.Get(), 23, 9, mode));
    EXPECT_TRUE(SameBytes(other.Get(), mitchell.Get())) << mode;
  }
}

TEST(J58ResizeImage, RefusesOtherDepthPairs) {
  struct Case {
    int from;
    int to;
  };
  for (const Case& c : {Case{16, 24}, Case{32, 32}, Case{4, 4}, Case{24, 8}, Case{24, 48}}) {
    const KimImageRef source(KIMCreateImage(10, 10, c.from));
    const KimImageRef target(KIMCreateImage(12, 12, c.to));
    std::memset(KIMGetBits(target.Get()), 0x33, KIMSizeImage(target.Get()));
    EXPECT_EQ(J58ResizeImage(source.Get(), target.Get(), 16, nullptr, nullptr), 0) << c.from << " to " << c.to;
    EXPECT_EQ(KIMGetBits(target.Get())[0], 0x33);
  }
  const KimImageRef deep(KIMCreateImage(10, 10, 16));
  EXPECT_FALSE(J58ResizeImage(deep.Get(), 5, 5, 16, nullptr, nullptr)) << "16-bit grey makes no 24-bit image";
  const KimImageRef grey(imageops_test::RandomPicture(10, 10, 8, 6));
  const KimImageRef made(J58ResizeImage(grey.Get(), 5, 7, 16, nullptr, nullptr));
  ASSERT_TRUE(made.Get());
  EXPECT_EQ(KIMbpp(made.Get()), 24);
  const KimImageRef same(J58ResizeImage(grey.Get(), 10, 10, 16, nullptr, nullptr));
  EXPECT_TRUE(SameBytes(same.Get(), grey.Get()));
  EXPECT_EQ(J58ResizeImage(0, grey.Get(), 16, nullptr, nullptr), 0);
}

// Lanczos with four lobes against OpenCV's, sampled at the same positions (quarters of a
// pixel, which OpenCV's position tables hold exactly), growing and shrinking.
TEST(J58ResizeImage, Lanczos4MatchesOpenCv) {
  struct Case {
    int width;
    int height;
  };
  const KimImageRef source(SmoothPicture(41, 33));
  for (const Case& c : {Case{161, 129}, Case{33, 27}}) {
    const KimImageRef ours(Resized(source.Get(), c.width, c.height, 17));
    const float rx = 40.0f / (c.width - 1), ry = 32.0f / (c.height - 1);
    cv::Mat in(33, 41, CV_32FC3), map_x(c.height, c.width, CV_32F), map_y(c.height, c.width, CV_32F);
    for (int y = 0; y < 33; ++y) {
      for (int x = 0; x < 41; ++x) {
        for (int ch = 0; ch < 3; ++ch) in.at<cv::Vec3f>(y, x)[ch] = Row(source.Get(), y)[3 * x + ch];
      }
    }
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) map_x.at<float>(y, x) = x * rx, map_y.at<float>(y, x) = y * ry;
    }
    cv::Mat reference;
    cv::remap(in, reference, map_x, map_y, cv::INTER_LANCZOS4, cv::BORDER_REFLECT_101);
    // Inside the edges, where the two mirror rules agree.
    const int margin_x = static_cast<int>(5 / rx) + 1, margin_y = static_cast<int>(5 / ry) + 1;
    int largest = 0;
    for (int y = margin_y; y < c.height - margin_y; ++y) {
      for (int x = margin_x; x < c.width - margin_x; ++x) {
        for (int ch = 0; ch < 3; ++ch) {
          const int expected =
              static_cast<int>(std::clamp(std::nearbyint(reference.at<cv::Vec3f>(y, x)[ch]), 0.0f, 255.0f));
          largest = std::max(largest, std::abs(Row(ours.Get(), y)[3 * x + ch] - expected));
        }
      }
    }
    // The rows are rounded to whole levels between the passes: one level apart at most.
    EXPECT_LE(largest, 1) << c.width << "x" << c.height;
  }
}

// A little-endian colour PFM file (float samples, rows bottom first), its samples times `scale`,
// top row first.
struct FloatPicture {
  int width = 0;
  int height = 0;
  std::vector<float> samples;
  float At(int x, int y, int c) const { return samples[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

FloatPicture ReadPfm(const std::filesystem::path& path, float scale) {
  const std::string bytes = kelvo::test::ReadFileBytes(path);
  std::istringstream header(bytes);
  std::vector<std::string> words;
  std::string word;
  size_t data = 0;
  while (words.size() < 4 && header >> word) {
    if (word[0] == '#') {
      std::getline(header, word);
      continue;
    }
    words.push_back(word);
    data = static_cast<size_t>(header.tellg()) + 1;
  }
  FloatPicture picture;
  if (words.size() < 4 || words[0] != "PF" || std::stod(words[3]) >= 0) return picture;  // little-endian colour only
  picture.width = std::stoi(words[1]);
  picture.height = std::stoi(words[2]);
  const size_t count = static_cast<size_t>(picture.width) * picture.height * 3;
  if (bytes.size() < data + 4 * count) return {};
  std::vector<float> stored(count);
  std::memcpy(stored.data(), bytes.data() + data, 4 * count);
  picture.samples.resize(count);
  for (int y = 0; y < picture.height; ++y) {
    for (size_t i = 0; i < static_cast<size_t>(picture.width) * 3; ++i) {
      picture.samples[static_cast<size_t>(y) * picture.width * 3 + i] =
          stored[static_cast<size_t>(picture.height - 1 - y) * picture.width * 3 + i] * scale;
    }
  }
  return picture;
}

// Our samples at x * 1/3 (corners on corners, width 3w - 2) sit where ImageMagick's threefold
// enlargement (pixel centres, width 3w) has its sample x + 1: the same positions. Compared
// with its unrounded values inside the edges, where the mirror rules agree.
imageops_test::Difference AgainstThreefold(HIMAGE source, const FloatPicture& peer, int mode) {
  const int width = 3 * KIMWidth(source) - 2, height = 3 * KIMHeight(source) - 2;
  const KimImageRef ours(Resized(source, width, height, mode));
  imageops_test::Difference d;
  double total = 0;
  int count = 0;
  for (int y = 20; y < height - 20; ++y) {
    for (int x = 20; x < width - 20; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int expected = static_cast<int>(std::nearbyint(std::clamp(peer.At(x + 1, y + 1, 2 - c), 0.0f, 255.0f)));
        const int e = std::abs(Row(ours.Get(), y)[3 * x + c] - expected);
        d.largest = std::max(d.largest, e);
        total += e;
        ++count;
      }
    }
  }
  d.mean = total / count;
  return d;
}

// The ten kernels against ImageMagick's filters of the same names.
TEST(J58ResizeImage, KernelsAgreeWithImageMagick) {
  const auto dir = kelvo::test::MakeTempDir("resize_kernels");
  const KimImageRef source(SmoothPicture(60, 40));
  imageops_test::WritePicture(source.Get(), dir / "in.ppm");
  struct Case {
    int mode;
    const char* filter;
    const char* lobes;
    int largest = 1;  // levels apart at most
  };
  // We round the rows between the passes as well as the result: one level apart. A tap after
  // the centre reads the table entry one step nearer, which moves Hermite's steep weights at
  // thirds of a pixel (they add up to 1.0013 there) by one level more where both passes round up.
  const Case cases[] = {{10, "Box", ""},      {11, "Hermite", "", 2}, {12, "Triangle", ""}, {13, "Quadratic", ""},
                        {14, "Spline", ""},   {15, "Mitchell", ""},   {16, "Lanczos", "3"}, {17, "Lanczos", "4"},
                        {18, "Lanczos", "5"}, {19, "Lanczos", "6"}};
  for (const Case& c : cases) {
    std::vector<std::string> command{"convert", (dir / "in.ppm").string(), "-filter", c.filter};
    if (*c.lobes) command.insert(command.end(), {"-define", std::string("filter:lobes=") + c.lobes});
    command.insert(command.end(), {"-resize", "180x120!", "-endian", "LSB", (dir / "out.pfm").string()});
    RunTool(command);
    const FloatPicture expected = ReadPfm(dir / "out.pfm", 255.0f);
    ASSERT_EQ(expected.width, 180);
    const imageops_test::Difference d = AgainstThreefold(source.Get(), expected, c.mode);
    EXPECT_LE(d.largest, c.largest) << c.filter << c.lobes;
    EXPECT_LT(d.mean, 0.2) << c.filter << c.lobes;
  }
}

// The vectorised form gives the plain form's result up to its single-precision sums.
TEST(J58ResizeImageSSE, AgreesWithThePlainForm) {
  const KimImageRef source(SmoothPicture(60, 45));
  for (const int mode : {12, 15, 16, 19}) {
    const KimImageRef plain(Resized(source.Get(), 97, 31, mode));
    const KimImageRef vector(KIMCreateImage(97, 31, 24));
    ASSERT_EQ(J58ResizeImageSSE(source.Get(), vector.Get(), mode, nullptr, nullptr), 1);
    EXPECT_LE(Compare(plain.Get(), vector.Get(), 0).largest, 1) << mode;
  }
}

}  // namespace
