// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/size_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "tests/support/test_support.h"

namespace {


TEST(TIESizeConfig, SamplingGeometryOfOneAxis) {
  const CTIESizeConfig equal(SIZE{5, 1}, SIZE{5, 1}, 0, 0);
  for (int i = 0; i < 5; ++i) {
    const STIEResampleEntry& e = equal.Column(i);
    EXPECT_EQ(e.nearest.index, i);
    EXPECT_EQ(e.linearFirst.index, i);  // the last column too: the edge is not shifted
    EXPECT_EQ(e.linearFirstWeight, 1.0f);
    EXPECT_EQ(e.linearSecondWeight, 0.0f);
    EXPECT_EQ(e.boxFirst.index, i);
    EXPECT_EQ(e.boxCount, 1);
    EXPECT_EQ(e.boxFirstWeight, 1.0f);
  }
  const CTIESizeConfig half(SIZE{4, 4}, SIZE{2, 2}, 0, 0);
  EXPECT_EQ(half.Area(), 4.0f);
  EXPECT_EQ(half.Column(0).nearest.index, 1);
  EXPECT_EQ(half.Column(1).nearest.index, 3);
  EXPECT_EQ(half.Column(1).nearest.offsetBGR16, 18);
  EXPECT_EQ(half.Column(0).linearFirst.index, 0);
  EXPECT_EQ(half.Column(0).linearFirstWeight, 0.5f);
  EXPECT_EQ(half.Column(0).linearSecond.index, 1);
  EXPECT_EQ(half.Column(1).linearFirst.index, 2);
  EXPECT_EQ(half.Column(1).linearSecond.index, 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(half.Column(i).boxFirst.index, 2 * i);
    EXPECT_EQ(half.Column(i).boxCount, 2);
    EXPECT_EQ(half.Column(i).boxFirstWeight, 1.0f);
    EXPECT_EQ(half.Column(i).boxLastWeight, 1.0f);
  }
  // Doubling interpolates between the two source pixels, each edge repeating its own.
  const CTIESizeConfig twice(SIZE{2, 1}, SIZE{4, 1}, 0, 0);
  const std::vector<std::pair<int, float>> expected = {{0, 1.0f}, {0, 0.75f}, {0, 0.25f}, {1, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(twice.Column(i).linearFirst.index, expected[i].first) << i;
    EXPECT_FLOAT_EQ(twice.Column(i).linearFirstWeight, expected[i].second) << i;
  }
  const CTIESizeConfig mirrored(SIZE{4, 1}, SIZE{2, 1}, 1, 0);
  EXPECT_EQ(mirrored.Column(0).nearest.index, 3);
  EXPECT_EQ(mirrored.Column(1).nearest.index, 1);
  const CTIESizeConfig single(SIZE{1, 1}, SIZE{3, 1}, 0, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(single.Column(i).linearFirst.index, 0);
}

TEST(TIESizeConfig, DemultiplyAndTypes) {
  const CTIESizeConfig config(SIZE{2, 1}, SIZE{2, 1}, 0, 0);
  const uint8_t grey[2] = {123, 200}, alpha[2] = {0, 100};
  uint8_t out[2] = {9, 9}, out_alpha[2] = {9, 9};
  const STIEResampleSource source{TIEImageBufferType_Gray8, 2, grey}, source_alpha{TIEImageBufferType_Gray8, 2, alpha};
  const STIEResampleBlock block{0, 0, 2, 1, 2, out}, block_alpha{0, 0, 2, 1, 2, out_alpha};
  ASSERT_EQ(config.ResampleNearestDemultiply(source, source_alpha, block, block_alpha), S_OK);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 2), (std::vector<uint8_t>{0, 255}));
  EXPECT_EQ(std::vector<uint8_t>(out_alpha, out_alpha + 2), (std::vector<uint8_t>{0, 100}));
  const STIEResampleBlock narrow{0, 0, 1, 1, 2, out_alpha};
  EXPECT_EQ(config.ResampleNearestDemultiply(source, source_alpha, block, narrow), E_INVALIDARG);
  const float floats[2] = {0.5f, 0.5f};
  float written[2] = {7, 7};
  const STIEResampleBlock float_block{0, 0, 2, 1, 8, written};
  for (auto run : {&CTIESizeConfig::ResampleNearest, &CTIESizeConfig::ResampleBilinear, &CTIESizeConfig::ResampleBox}) {
    EXPECT_EQ((config.*run)(STIEResampleSource{TIEImageBufferType_GrayF, 8, floats}, float_block), E_NOTIMPL);
  }
  EXPECT_EQ(written[0], 7.0f);
  // Bilinear demultiply of a half-covered grey.
  const uint16_t colour16[2] = {20000, 20000}, alpha16[2] = {40000, 40000};
  uint16_t out16[2], out_alpha16[2];
  ASSERT_EQ(config.ResampleBilinearDemultiply(STIEResampleSource{TIEImageBufferType_Gray16, 4, colour16},
                                              STIEResampleSource{TIEImageBufferType_Gray16, 4, alpha16},
                                              STIEResampleBlock{0, 0, 2, 1, 4, out16},
                                              STIEResampleBlock{0, 0, 2, 1, 4, out_alpha16}),
            S_OK);
  EXPECT_NEAR(out16[0], 20000.0 * 65535 / 40000, 1.0);
  EXPECT_EQ(out_alpha16[1], 40000);
}

// A smooth picture: blue the column, green the row, red their mean, 200 × 120.
std::vector<uint8_t> Gradient(int width, int height) {
  std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &bgr[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y * 2);
      p[2] = static_cast<uint8_t>((x + y) / 2);
    }
  }
  return bgr;
}

std::string Ppm(const std::vector<uint8_t>& bgr, int width, int height) {
  std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (size_t i = 0; i < bgr.size(); i += 3) {
    bytes += {static_cast<char>(bgr[i + 2]), static_cast<char>(bgr[i + 1]), static_cast<char>(bgr[i])};
  }
  return bytes;
}

// The largest difference from a reference tool's picture over the inside (two pixels off the
// edges, where the tools widen or place their filters otherwise).
int WorstInside(const std::vector<uint8_t>& ours, const std::string& theirs, int width, int height) {
  const size_t header = theirs.size() - static_cast<size_t>(width) * height * 3;
  int worst = 0;
  for (int y = 2; y < height - 2; ++y) {
    for (int x = 2; x < width - 2; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int theirs_value = static_cast<uint8_t>(theirs[header + (static_cast<size_t>(y) * width + x) * 3 + 2 - c]);
        worst = std::max(worst, std::abs(ours[(static_cast<size_t>(y) * width + x) * 3 + c] - theirs_value));
      }
    }
  }
  return worst;
}

TEST(TIESizeConfig, GradientsAgreeWithImageMagickAndVips) {
  const auto dir = kelvo::test::MakeTempDir("tie-resize");
  constexpr int kWidth = 200, kHeight = 120;
  const std::vector<uint8_t> picture = Gradient(kWidth, kHeight);
  kelvo::test::WriteFileBytes(dir / "in.ppm", Ppm(picture, kWidth, kHeight));
  struct Case { int width, height; int filter; std::string program; std::vector<std::string> arguments; };
  const std::string in = (dir / "in.ppm").string(), out = (dir / "out.ppm").string();
  for (const Case& c :
       {Case{100, 60, 0, "/usr/bin/convert", {in, "-filter", "Point", "-resize", "100x60!", out}},
        Case{70, 45, 1, "/usr/bin/convert", {in, "-filter", "Triangle", "-resize", "70x45!", out}},
        Case{100, 60, 2, "/usr/bin/convert", {in, "-filter", "Box", "-resize", "100x60!", out}},
        Case{300, 180, 1, "/usr/bin/vips", {"resize", in, out, "1.5", "--kernel", "linear"}},
        Case{100, 60, 1, "/usr/bin/vips", {"resize", in, out, "0.5", "--kernel", "linear"}}}) {
    const auto run = kelvo::test::RunProgram(c.program, c.arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const CTIESizeConfig config(SIZE{kWidth, kHeight}, SIZE{c.width, c.height}, 0, 0);
    std::vector<uint8_t> ours(static_cast<size_t>(c.width) * c.height * 3);
    const STIEResampleSource source{TIEImageBufferType_BGR8, kWidth * 3, picture.data()};
    const STIEResampleBlock block{0, 0, c.width, c.height, c.width * 3, ours.data()};
    const HRESULT status = c.filter == 0   ? config.ResampleNearest(source, block)
                           : c.filter == 1 ? config.ResampleBilinear(source, block)
                                           : config.ResampleBox(source, block);
    ASSERT_EQ(status, S_OK);
    EXPECT_LE(WorstInside(ours, kelvo::test::ReadFileBytes(dir / "out.ppm"), c.width, c.height), 2)
        << c.program << " " << c.width << "x" << c.height << " filter " << c.filter;
  }
}

}  // namespace
