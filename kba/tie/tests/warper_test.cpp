// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/warper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kba/runtime/benchmark_table.h"
#include "kba/tie/image.h"
#include "kba/tie/tests/engine_test_support.h"
#include "platform/ipp/ippi_geometry.h"
#include "platform/win/process.h"
#include "tests/support/test_support.h"

namespace {

class WarperTest : public TIEManagersTest {
 protected:
  void SetUp() override {
    TIEManagersTest::SetUp();
    warper_ = new CTIEWarper();
  }
  void TearDown() override {
    warper_->Release();
    TIEManagersTest::TearDown();
  }
  CTIEImage* Target(int width, int height, TIEImageBufferType type, uint8_t fill) {
    auto* image = new CTIEImage(Managers(), width, height, type, nullptr, 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * TIEBytesPerPixel(type), fill);
    STIEImageDataBufferEx buffer = WholeBuffer(pixels.data(), width, height, type, {0, 0});
    EXPECT_EQ(image->CopyRect(&buffer, 1), S_OK);
    return image;
  }
  std::vector<uint8_t> Read(ITIETiled* object) {
    std::vector<uint8_t> pixels(static_cast<size_t>(object->GetWidth()) * object->GetHeight() *
                                TIEBytesPerPixel(object->GetBufferType()));
    STIEImageDataBufferEx buffer =
        WholeBuffer(pixels.data(), object->GetWidth(), object->GetHeight(), object->GetBufferType(), {0, 0});
    EXPECT_EQ(object->CopyRect(&buffer, 0), S_OK);
    return pixels;
  }
  CTIEWarper* warper_ = nullptr;
};

std::vector<uint8_t> Pattern(int width, int height, int channels) {
  std::vector<uint8_t> v(static_cast<size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        v[(static_cast<size_t>(y) * width + x) * channels + c] =
            static_cast<uint8_t>(std::lround(128 + 100 * std::sin(x / 7.0 + c) * std::cos(y / 5.0)));
      }
    }
  }
  return v;
}

// The source's own corners reproduce it, across tile edges and over clipped last tiles, with
// nearest sampling for interpolation values other than 1 and 2.
TEST_F(WarperTest, TheSourcesOwnCornersReproduceItWholeTilesAtATime) {
  constexpr int kWidth = 150, kHeight = 70;
  std::vector<uint8_t> pixels = Pattern(kWidth, kHeight, 3);
  STIEImageDataBufferEx source = WholeBuffer(pixels.data(), kWidth, kHeight, TIEImageBufferType_BGR8, {0, 0});
  const STIEDoublePoint quad[4] = {{0, 0}, {kWidth - 1, 0}, {kWidth - 1, kHeight - 1}, {0, kHeight - 1}};
  for (const int interpolation : {0, 3}) {
    for (const int bilinear : {0, 1}) {
      CTIEImage* target = Target(kWidth, kHeight, TIEImageBufferType_BGR8, 9);
      const RECT all{-5, -5, kWidth - 1, kHeight - 1};  // a negative start still takes column and row 0
      ASSERT_EQ(warper_->Warp(&source, target, &all, quad, bilinear, interpolation), S_OK);
      EXPECT_EQ(Read(target), pixels) << interpolation << " " << bilinear;
      target->Release();
    }
  }
}

// Only the tiles the rectangle touches are recomputed, whole; outside the quad they are 0.
TEST_F(WarperTest, RecomputesTheTouchedTilesAndClearsOutsideTheQuad) {
  std::vector<uint8_t> pixels(20 * 20, 200);
  STIEImageDataBufferEx source = WholeBuffer(pixels.data(), 20, 20, TIEImageBufferType_Gray8, {0, 0});
  CTIEImage* target = Target(128, 128, TIEImageBufferType_Gray8, 9);
  const STIEDoublePoint quad[4] = {{70, 10}, {100, 14}, {96, 50}, {74, 40}};
  const RECT first_column{0, 0, 63, 127};
  ASSERT_EQ(warper_->Warp(&source, target, &first_column, quad, 0, 1), S_OK);
  std::vector<uint8_t> after = Read(target);
  EXPECT_EQ(after[5 * 128 + 5], 0);    // recomputed, outside the quad
  EXPECT_EQ(after[30 * 128 + 85], 9);  // not touched
  const RECT all{0, 0, 127, 127};
  ASSERT_EQ(warper_->Warp(&source, target, &all, quad, 0, 1), S_OK);
  after = Read(target);
  EXPECT_EQ(after[30 * 128 + 85], 200);
  EXPECT_EQ(after[100 * 128 + 100], 0);
  const RECT beyond{-200, -200, -100, -100};
  EXPECT_EQ(warper_->Warp(&source, target, &beyond, quad, 0, 1), S_OK);
  CTIEImage* grey16 = Target(128, 128, TIEImageBufferType_Gray16, 0);
  EXPECT_EQ(warper_->Warp(&source, grey16, &all, quad, 0, 1), E_INVALIDARG);
  EXPECT_EQ(warper_->Warp(nullptr, target, &all, quad, 0, 1), E_INVALIDARG);
  const STIEDoublePoint concave[4] = {{0, 0}, {10, 0}, {2, 2}, {0, 10}};
  EXPECT_EQ(warper_->Warp(&source, target, &all, concave, 0, 1), E_INVALIDARG);
  grey16->Release();
  target->Release();
}

// A perspective warp over several tiles agrees with ImageMagick's perspective distortion (whose
// pixel centres lie at +0.5) within 2 levels away from the quadrangle's edges.
TEST_F(WarperTest, PerspectiveAgreesWithImageMagick) {
  constexpr int kWidth = 90, kHeight = 60, kOut = 200;
  std::vector<uint8_t> pixels = Pattern(kWidth, kHeight, 1);
  STIEImageDataBufferEx source = WholeBuffer(pixels.data(), kWidth, kHeight, TIEImageBufferType_Gray8, {0, 0});
  const STIEDoublePoint quad[4] = {{20, 15}, {180, 30}, {170, 170}, {35, 140}};
  CTIEImage* target = Target(kOut, kOut, TIEImageBufferType_Gray8, 0);
  const RECT all{0, 0, kOut - 1, kOut - 1};
  ASSERT_EQ(warper_->Warp(&source, target, &all, quad, 0, 1), S_OK);
  const std::vector<uint8_t> ours = Read(target);
  target->Release();

  const auto dir = kelvo::test::MakeTempDir("warper");
  kelvo::test::WriteGreyPgm(dir / "in.pgm", pixels, kWidth, kHeight);
  std::ostringstream points;
  const double corners[4][2] = {{0, 0}, {kWidth - 1, 0}, {kWidth - 1, kHeight - 1}, {0, kHeight - 1}};
  for (int i = 0; i < 4; ++i) {
    points << corners[i][0] + 0.5 << "," << corners[i][1] + 0.5 << " " << quad[i].x + 0.5 << "," << quad[i].y + 0.5
           << " ";
  }
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/convert", {(dir / "in.pgm").string(), "-virtual-pixel", "edge", "-interpolate", "bilinear", "-define",
                           "distort:viewport=200x200+0+0", "-distort", "Perspective", points.str(), "-depth", "8",
                           (dir / "out.pgm").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<uint8_t> theirs = kelvo::test::ReadGreyPgm(dir / "out.pgm", kOut, kOut);
  ASSERT_FALSE(theirs.empty());
  // Compared: the pixels that points two pixels or more inside the source map onto.
  double m[3][3];
  const double q[4][2] = {{quad[0].x, quad[0].y}, {quad[1].x, quad[1].y}, {quad[2].x, quad[2].y},
                          {quad[3].x, quad[3].y}};
  ASSERT_EQ(ippiGetPerspectiveTransform({0, 0, kWidth, kHeight}, q, m), ippStsNoErr);
  std::vector<bool> inside(kOut * kOut, false);
  for (double y = 2; y <= kHeight - 3; y += 0.25) {
    for (double x = 2; x <= kWidth - 3; x += 0.25) {
      const double w = m[2][0] * x + m[2][1] * y + m[2][2];
      const long X = std::lround((m[0][0] * x + m[0][1] * y + m[0][2]) / w);
      const long Y = std::lround((m[1][0] * x + m[1][1] * y + m[1][2]) / w);
      if (X >= 0 && Y >= 0 && X < kOut && Y < kOut) inside[Y * kOut + X] = true;
    }
  }
  int compared = 0, worst = 0;
  for (int i = 0; i < kOut * kOut; ++i) {
    if (!inside[i]) continue;
    ++compared;
    worst = std::max(worst, std::abs(ours[i] - theirs[i]));
  }
  EXPECT_GT(compared, 10000);
  EXPECT_LE(worst, 2);
}

// Every warp is timed in the library's profiling table under this thread's key.
TEST_F(WarperTest, WarpsAreTimedInTheProfilingTable) {
  std::vector<uint8_t> pixels(20 * 20, 200);
  STIEImageDataBufferEx source = WholeBuffer(pixels.data(), 20, 20, TIEImageBufferType_Gray8, {0, 0});
  CTIEImage* target = Target(64, 64, TIEImageBufferType_Gray8, 0);
  const STIEDoublePoint quad[4] = {{4, 4}, {40, 6}, {38, 40}, {6, 36}};
  const RECT all{0, 0, 63, 63};
  const std::wstring key = std::to_wstring(GetCurrentThreadId()) + L"-CTIEWarper::_Warp";
  const auto slot = [&]() -> const KbaBenchmarkSlot* {
    for (const KbaBenchmarkSlot& s : g_kba_benchmark_table.slots) {
      if (key == s.key) return &s;
    }
    return nullptr;
  };
  const uint32_t before = slot() ? slot()->starts : 0;
  ASSERT_EQ(warper_->Warp(&source, target, &all, quad, 0, 1), S_OK);
  ASSERT_NE(slot(), nullptr);
  EXPECT_EQ(slot()->starts, before + 1);
  EXPECT_EQ(static_cast<uint32_t>(slot()->stops), slot()->starts);
  target->Release();
}

}  // namespace
