// SPDX-License-Identifier: GPL-3.0-or-later
// The resampler: its tap tables at the edges of the area filter, the refused steps, the three
// alpha modes, fields, the vector kernels against the plain ones, and its results against an
// area reference in numpy and against ImageMagick's and libvips' box shrinks.
#include "kmo/engine/fast_image_sizer.h"

#include <gtest/gtest.h>
#include <kba/kim_settings.h>

#include <cmath>
#include <random>

#include "kmo/engine/tests/engine_pictures.h"
#include "tests/support/test_support.h"

namespace {

using kmo_test::FloatPicture;
using kmo_test::Image;
using kmo_test::ImageOf;

// The taps of one table entry that carry weight, as pixel or row numbers with their weights in
// parallel order.
struct Taps {
  std::vector<int> pixels;
  std::vector<float> weights;
};

// Offsets in the tables count floats, so the unit turns them back into positions: 4 for a column,
// the source width times 4 for a row. Offset 40 with unit 4 is pixel 10.
Taps TapsOf(const SFastImageSizerEntry& entry, int unit) {
  Taps taps;
  for (int k = 0; k < kSizerMaxTaps; ++k) {
    // Unused taps have weight 0 and are dropped, so the expected lists name just the pixels that
    // count.
    if (entry.weights[k] == 0) continue;
    taps.pixels.push_back(entry.offsets[k] / unit);
    taps.weights.push_back(entry.weights[k]);
  }
  return taps;
}

void ExpectTaps(const SFastImageSizerEntry& entry, int unit, const std::vector<int>& pixels,
                const std::vector<float>& weights, const char* what) {
  const Taps taps = TapsOf(entry, unit);
  EXPECT_EQ(taps.pixels, pixels) << what;
  // The loop below indexes both lists, so unequal sizes have to end the check here. The ASSERT
  // leaves this helper only; the calling test goes on.
  ASSERT_EQ(taps.weights.size(), weights.size()) << what;
  for (size_t k = 0; k < weights.size(); ++k) EXPECT_NEAR(taps.weights[k], weights[k], 1e-5) << what << " tap " << k;
}

// Holds the sizer together with the bytes it was loaded from, so that expected values are worked
// out from the source and not from the sizer's own output.
class SizerTest : public testing::Test {
 protected:
  void Load(int width, int height, unsigned seed, int model = CM_RGB) {
    bytes_ = kmo_test::PhotoLikeBytes(width, height, seed);
    // The image reference is released when Load returns; the tests resize afterwards through the
    // sizer alone.
    Image image(ImageOf(width, height, bytes_));
    ASSERT_EQ(sizer_.SetSourceImage(image.handle, model), S_OK);
  }
  // Source byte of lane c at (x, y).
  float Byte(int x, int y, int c) const { return bytes_[(static_cast<size_t>(y) * sizer_.Width() + x) * 3 + c]; }

  CFastImageSizer sizer_;
  std::vector<uint8_t> bytes_;
};

TEST_F(SizerTest, TablesCoverEachWindowAtTheFilterEdges) {
  Load(64, 48, 1);
  FloatPicture frame(64, 48);
  // One frame serves the whole test; smaller results land in its top left corner. Source
  // rectangles end at an exclusive edge, destination rectangles at the last pixel: 0 to 64 and 0
  // to 63 both mean 64 columns.
  const SizerFrame out{frame.data.get(), 64, 48};
  // Same size: one tap of weight 1, the value over 255.
  ASSERT_EQ(sizer_.Resize({0, 0, 64, 48}, {0, 0, 63, 47}, out, 1, nullptr, 1, 1), S_OK);
  // The tables describe the latest Resize, so each check has to follow its own call.
  ExpectTaps(sizer_.WeightsX()[10], 4, {10}, {1}, "same size");
  EXPECT_NEAR(frame.at(10, 7)[1], Byte(10, 7, 1) / 255, 1e-6);

  // Halving: two taps of 1 on each axis, the mean of four pixels.
  ASSERT_EQ(sizer_.Resize({0, 0, 64, 48}, {0, 0, 31, 23}, out, 1, nullptr, 1, 1), S_OK);
  // The step is 64 / 32 = 2, so window 5 runs from 10 to 12 and covers pixels 10 and 11 whole.
  // Weights are shares of source pixels and add up to the step, not to 1.
  ExpectTaps(sizer_.WeightsX()[5], 4, {10, 11}, {1, 1}, "halving");
  // Row offsets advance by a whole source row of 64 pixels with four floats each.
  ExpectTaps(sizer_.WeightsY()[5], 64 * 4, {10, 11}, {1, 1}, "halving rows");
  const float mean = (Byte(10, 6, 2) + Byte(11, 6, 2) + Byte(10, 7, 2) + Byte(11, 7, 2)) / 4;
  // Destination pixel (5, 3) covers columns 10 and 11 of rows 6 and 7. The four weights of 1 add
  // up to 4, which the scaling divides out.
  EXPECT_NEAR(frame.at(5, 3)[2], mean / 255, 1e-6);

  // Enlarging by 2 from the left edge: the window of column 0 starts outside the picture.
  ASSERT_EQ(sizer_.Resize({0, 0, 16, 12}, {0, 0, 31, 23}, out, 1, nullptr, 1, 1), S_OK);
  // The step is 0.5, but the window stays one pixel wide around the centre 0.25: from -0.25 to
  // 0.75. The quarter outside the picture is credited to pixel 0, which makes its weight 1.
  ExpectTaps(sizer_.WeightsX()[0], 4, {0}, {1}, "enlarged column 0");
  // Column 1 has its centre at 0.75 and its window from 0.25 to 1.25: 0.75 of pixel 0 and 0.25 of
  // pixel 1.
  ExpectTaps(sizer_.WeightsX()[1], 4, {0, 1}, {0.75f, 0.25f}, "enlarged column 1");
  // Row 0 has the same window as column 0 and reads source row 0 alone, so only the two column
  // weights show in the value.
  EXPECT_NEAR(frame.at(1, 0)[0], (0.75f * Byte(0, 0, 0) + 0.25f * Byte(1, 0, 0)) / 255, 1e-5);

  // A window that reaches at most 0.01 into a pixel leaves it out.
  ASSERT_EQ(sizer_.Resize({0.505, 0, 0.505 + 2.5 * 20, 48}, {0, 0, 19, 47}, out, 1, nullptr, 1, 1), S_OK);
  // Window 0 runs from 0.505 to 3.005. It takes 0.495 of pixel 0 and all of 1 and 2; the 0.005
  // inside pixel 3 goes to pixel 2, so the sum is still 2.5.
  ExpectTaps(sizer_.WeightsX()[0], 4, {0, 1, 2}, {0.495f, 1, 1.005f}, "sliver");

  // The last window of a rectangle that ends at the picture's edge keeps its share.
  ASSERT_EQ(sizer_.Resize({0, 0, 64, 48}, {0, 0, 24, 47}, out, 1, nullptr, 1, 1), S_OK);
  for (int i = 0; i < 25; ++i) {
    const Taps taps = TapsOf(sizer_.WeightsX()[i], 4);
    float sum = 0;
    for (float w : taps.weights) sum += w;
    // Each window must hold the full step of 2.56 pixels, or its column would come out darker than
    // the others. The last one runs from 61.44 to 64.
    EXPECT_NEAR(sum, 64 / 25.0f, 1e-4) << "window " << i;
    EXPECT_LE(taps.pixels.back(), 63);
  }
}

TEST_F(SizerTest, StepsUpTo16PassAndLargerOnesChangeNothing) {
  Load(320, 40, 2);
  // The fill of 0.25 serves as a mark: where it is still found, no pass has written.
  FloatPicture frame(40, 40, 0.25f);
  const SizerFrame out{frame.data.get(), 40, 40};
  EXPECT_EQ(sizer_.Resize({0, 0, 16.001 * 20, 40}, {0, 0, 19, 39}, out, 1, nullptr, 1, 1), E_INVALIDARG);
  EXPECT_EQ(frame.at(3, 3)[0], 0.25f);
  ASSERT_EQ(sizer_.Resize({0, 0, 16 * 20, 40}, {0, 0, 19, 39}, out, 1, nullptr, 1, 1), S_OK);
  float mean = 0;
  // At a step of 16 column 3 covers source pixels 48 to 63. The rows are not scaled, so row 5 is
  // read alone.
  for (int x = 48; x < 64; ++x) mean += Byte(x, 5, 1);
  EXPECT_NEAR(frame.at(3, 5)[1], mean / 16 / 255, 1e-5);

  // A step of 15.5 from inside a pixel touches 17 pixels: sixteen taps hold the whole window.
  ASSERT_EQ(sizer_.Resize({0.5, 0, 0.5 + 15.5 * 20, 40}, {0, 0, 19, 39}, out, 1, nullptr, 1, 1), S_OK);
  const Taps taps = TapsOf(sizer_.WeightsX()[0], 4);
  float sum = 0;
  for (float w : taps.weights) sum += w;
  // Window 0 runs from 0.5 to 16: half of pixel 0 and the whole of pixels 1 to 15, which is 0.5 +
  // 15 = 15.5 in sixteen taps.
  EXPECT_EQ(taps.pixels.size(), 16u);
  EXPECT_NEAR(sum, 15.5f, 1e-4);
  EXPECT_GT(frame.at(0, 5)[1], 0) << "the pass ran";

  // Refused: outside the picture, larger than its tables, outside the frame, an empty sizer.
  EXPECT_EQ(sizer_.Resize({-1, 0, 20, 40}, {0, 0, 19, 39}, out, 1, nullptr, 1, 1), E_INVALIDARG);
  EXPECT_EQ(sizer_.Resize({0, 0, 20, 41}, {0, 0, 19, 39}, out, 1, nullptr, 1, 1), E_INVALIDARG);
  // The destination ends at column 49 of a frame whose last column is 39.
  EXPECT_EQ(sizer_.Resize({0, 0, 20, 20}, {30, 0, 49, 19}, out, 1, nullptr, 1, 1), E_INVALIDARG);
  EXPECT_EQ(sizer_.Resize({0, 0, 20, 40}, {0, 0, 19, 40}, out, 1, nullptr, 1, 1), E_INVALIDARG) << "41 rows";
  CFastImageSizer empty;
  // A sizer without a source image answers with a code of its own, so callers can tell it from a
  // bad rectangle.
  EXPECT_EQ(empty.Resize({0, 0, 1, 1}, {0, 0, 0, 0}, out, 1, nullptr, 1, 1), E_UNEXPECTED);
}

TEST_F(SizerTest, AlphaModesBlendOverTheFrame) {
  Load(32, 32, 3);
  // Each run blends into a new frame filled with the old value, so no result depends on the run
  // before. The pixels are copied out because the frame ends with the lambda.
  auto run = [&](float alpha, const float* alpha_pixels, float old) {
    FloatPicture frame(32, 32, old);
    EXPECT_EQ(sizer_.Resize({0, 0, 32, 32}, {0, 0, 31, 31}, {frame.data.get(), 32, 32}, alpha, alpha_pixels, 1, 1),
              S_OK);
    return std::vector<float>(frame.data.get(), frame.data.get() + frame.size());
  };
  const auto replaced = run(1, nullptr, 0.75f);
  // At the same size every pixel is its source byte over 255. Once that is checked, this run can
  // serve as the reference for the blended ones.
  EXPECT_NEAR(replaced[(5 * 32 + 6) * 4 + 1], Byte(6, 5, 1) / 255, 1e-6);
  const auto unchanged = run(0, nullptr, 0.75f);
  const auto half = run(0.5f, nullptr, 0.75f);
  // An alpha just below 1 must still blend. If it were treated as 1, a black pixel would miss
  // 0.001 * 0.75 = 0.00075, far more than the tolerance.
  const auto nearly = run(0.999f, nullptr, 0.75f);
  for (size_t i = 0; i < replaced.size(); i += 4) {
    // Only the three colour lanes are compared; the fourth float of a pixel is left out.
    for (int c = 0; c < 3; ++c) {
      // Alpha 0 is held to exact equality: the frame's values must not even be rounded.
      ASSERT_EQ(unchanged[i + c], 0.75f);
      ASSERT_NEAR(half[i + c], (replaced[i + c] + 0.75f) / 2, 1e-6);
      ASSERT_NEAR(nearly[i + c], 0.999f * replaced[i + c] + 0.001f * 0.75f, 1e-6);
    }
  }
  // Per-lane alphas: lane 0 takes the picture, lane 1 keeps the frame, lane 2 mixes.
  FloatPicture alphas(32, 32);
  for (size_t i = 0; i < alphas.size(); i += 4) {
    alphas.data[i] = 1;
    alphas.data[i + 1] = 0;
    alphas.data[i + 2] = 0.25f;
  }
  const auto masked = run(0.5f, alphas.data.get(), 0.75f);
  for (size_t i = 0; i < masked.size(); i += 4) {
    ASSERT_NEAR(masked[i], replaced[i], 1e-6) << "the constant plays no part with an alpha picture";
    ASSERT_NEAR(masked[i + 1], 0.75f, 1e-6);
    // Lane 2 has alpha 0.25, so a quarter comes from the picture and three quarters from the
    // frame's 0.75.
    ASSERT_NEAR(masked[i + 2], 0.25f * replaced[i + 2] + 0.75f * 0.75f, 1e-6);
  }
}

TEST_F(SizerTest, OneFieldWritesItsRowsAndResamplesOnlyWhatThoseRead) {
  Load(40, 40, 4);
  FloatPicture frame(20, 20, 0.5f);
  // The last two arguments switch the even and the odd destination rows; here only the odd ones
  // are written.
  ASSERT_EQ(sizer_.Resize({0, 0, 40, 40}, {0, 0, 19, 19}, {frame.data.get(), 20, 20}, 1, nullptr, 0, 1), S_OK);
  for (int y = 0; y < 20; ++y) {
    const bool written = y % 2 == 1;
    // Column 7 averages source columns 14 and 15, whose blue ramp is 91 and 98 plus noise of at
    // most 31. Four such bytes add up to 502 at most and 0.5 would need 510, so a written row
    // cannot be mistaken for the fill.
    EXPECT_EQ(frame.at(7, y)[0] != 0.5f, written) << y;
  }
  // Odd destination rows read source rows 2 and 3 of every four.
  for (int y = 0; y < 40; ++y) EXPECT_EQ(sizer_.RowMarks()[y], y % 4 >= 2 ? 3 : 0) << y;
  FloatPicture even(20, 20, 0.5f);
  ASSERT_EQ(sizer_.Resize({0, 0, 40, 40}, {0, 0, 19, 19}, {even.data.get(), 20, 20}, 1, nullptr, 1, 0), S_OK);
  for (int y = 0; y < 20; ++y) EXPECT_EQ(even.at(7, y)[0] != 0.5f, y % 2 == 0) << y;
}

TEST_F(SizerTest, RectanglesAnywhereInTheFrameUseTheirOwnColumns) {
  Load(48, 32, 5);
  FloatPicture frame(100, 60, 0.5f);
  // A source of 32 by 24 goes into columns 70 to 85 and rows 30 to 41, 16 by 12 pixels, so both
  // axes are halved.
  ASSERT_EQ(sizer_.Resize({8, 4, 40, 28}, {70, 30, 85, 41}, {frame.data.get(), 100, 60}, 1, nullptr, 1, 1), S_OK);
  // The tables start at the rectangle and not at the frame: column 70 uses window 0, which begins
  // at source column 8.
  const float mean = (Byte(8, 4, 0) + Byte(9, 4, 0) + Byte(8, 5, 0) + Byte(9, 5, 0)) / 4;
  EXPECT_NEAR(frame.at(70, 30)[0], mean / 255, 1e-6);
  // The neighbours left of, right of and below the rectangle keep the fill, so a kernel that
  // writes past its columns or rows is noticed.
  EXPECT_EQ(frame.at(69, 30)[0], 0.5f);
  EXPECT_EQ(frame.at(86, 41)[0], 0.5f);
  EXPECT_EQ(frame.at(85, 42)[0], 0.5f);
}

// Random tables of 1 to 16 taps, random pictures: each vector kernel against its plain twin.
TEST(SizerKernels, VectorKernelsMatchPlainOnes) {
  constexpr int kSize = 40;
  std::mt19937 random(6);
  std::uniform_real_distribution<float> value(0, 255), unit(0, 1);
  FloatPicture source(kSize, kSize), alpha(kSize, kSize);
  for (size_t i = 0; i < source.size(); ++i) {
    source.data[i] = value(random);
    alpha.data[i] = unit(random);
  }
  for (int taps = 1; taps <= kSizerMaxTaps; ++taps) {
    std::vector<SFastImageSizerEntry> x(kSize), y(kSize);
    for (int i = 0; i < kSize; ++i) {
      // Clearing the entry keeps the taps beyond the current count at weight 0.
      x[i] = y[i] = SFastImageSizerEntry{};
      // The first tap is chosen so that the last one stays inside the picture: with 16 taps it is
      // at most 24, and 24 + 15 = 39.
      const int first = random() % (kSize - taps + 1);
      for (int k = 0; k < taps; ++k) {
        x[i].offsets[k] = (first + k) * 4;
        // Both tables count in floats: neighbouring columns are 4 apart, neighbouring rows 40 * 4
        // = 160.
        y[i].offsets[k] = (first + k) * kSize * 4;
        x[i].weights[k] = unit(random) * 2;
        y[i].weights[k] = unit(random) * 2;
      }
    }
    for (SizerAlpha mode : {SizerAlpha::kNone, SizerAlpha::kConstant, SizerAlpha::kImage}) {
      // The set's numeric value is the index here, so the two enumerators have to be 0 and 1.
      std::vector<float> results[2];
      for (SizerSet set : {SizerSet::kPlain, SizerSet::kVector}) {
        // Both sets start from equal, newly filled pictures; otherwise the second would blend over
        // the first one's result.
        FloatPicture intermediate(kSize, kSize), frame(kSize, kSize, 0.5f);
        std::vector<uint8_t> marks(kSize);
        SFastImageSizerParams p{};
        p.pSource = source.data.get();
        p.pIntermediate = intermediate.data.get();
        p.nSourceWidth = p.nSourceHeight = kSize;
        p.nSourceStride = kSize * 4;
        p.pWeightsX = x.data();
        p.pWeightsY = y.data();
        p.nGeometryWidth = p.nGeometryHeight = p.nJobWidth = p.nJobHeight = kSize;
        p.nOutputStride = kSize * 4;
        p.pOutput = frame.data.get();
        // The constant is set in every mode; the kernel chosen by mode decides whether it is used.
        p.fConstAlpha = 0.6f;
        p.pAlpha = mode == SizerAlpha::kImage ? alpha.data.get() : nullptr;
        p.fInvScaleX = 1.5f;
        p.fInvScaleY = 2.5f;
        p.nLastSourceRow = kSize - 1;
        p.nRowStep = 1;
        p.pRowMarks = marks.data();
        // The order matters: the X kernel fills the intermediate picture from which the Y kernel
        // makes the output.
        CFastImageSizer::Kernel(SizerAxis::kX, taps, mode, set)(&p);
        CFastImageSizer::Kernel(SizerAxis::kY, taps, mode, set)(&p);
        for (int i = 0; i < kSize * kSize; ++i) {
          for (int c = 0; c < 3; ++c) results[static_cast<int>(set)].push_back(frame.data[i * 4 + c]);
        }
      }
      for (size_t i = 0; i < results[0].size(); ++i) {
        ASSERT_NEAR(results[0][i], results[1][i], 1e-5) << taps << " taps, mode " << static_cast<int>(mode);
      }
    }
  }
  // The label spells out axis, number of taps, alpha mode and set, so this also checks that the
  // four arguments are not mixed up.
  EXPECT_STREQ(CFastImageSizer::KernelLabel(SizerAxis::kY, 3, SizerAlpha::kImage, SizerSet::kVector),
               L"CFastImageSizer::_Sizer_Y3_IMAGEALPHA_SSE");
  EXPECT_STREQ(CFastImageSizer::KernelLabel(SizerAxis::kX, 16, SizerAlpha::kNone, SizerSet::kPlain),
               L"CFastImageSizer::_Sizer_X16_NOALPHA_CPP");
}

TEST(SizerKernels, PlainKernelsServeWhenAccelerationIsOff) {
  KimEnableCpuAccel(0);
  EXPECT_FALSE(CFastImageSizer::UsesVectorKernels());
  // The switch is global to the process, so the test has to leave it on for those that run after
  // it.
  KimEnableCpuAccel(1);
  EXPECT_TRUE(CFastImageSizer::UsesVectorKernels());
}

// Writes the picture as top-down R, G, B bytes in a binary PPM for the reference tools.
void WritePpm(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& bgr) {
  std::string data = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  // The source bytes are B, G, R, while a binary PPM stores R, G, B.
  for (size_t i = 0; i < bgr.size(); i += 3) data += {char(bgr[i + 2]), char(bgr[i + 1]), char(bgr[i])};
  kelvo::test::WriteFileBytes(path, data);
}

// The R, G, B bytes of a binary PPM that a tool wrote.
std::vector<uint8_t> ReadPpm(const std::filesystem::path& path, int width, int height) {
  const std::string data = kelvo::test::ReadFileBytes(path);
  const size_t size = static_cast<size_t>(width) * height * 3;
  EXPECT_GE(data.size(), size);
  // An empty result reports a short file to the caller, which stops there instead of reading past
  // the end.
  if (data.size() < size) return {};
  // The pixels are taken from the end of the file, so the length of the header a tool writes does
  // not matter.
  return std::vector<uint8_t>(data.end() - size, data.end());
}

TEST_F(SizerTest, IntegerShrinksMatchImageMagickAndVips) {
  // Both sides divide by 2, 3 and 4, so every window covers whole pixels and the three programs
  // average the same ones.
  constexpr int kW = 96, kH = 72;
  Load(kW, kH, 7);
  const auto dir = kelvo::test::MakeTempDir("shrink");
  WritePpm(dir / "in.ppm", kW, kH, bytes_);
  for (int factor : {2, 3, 4}) {
    const int w = kW / factor, h = kH / factor;
    FloatPicture frame(w, h);
    ASSERT_EQ(sizer_.Resize({0, 0, kW, kH}, {0, 0, w - 1, h - 1}, {frame.data.get(), w, h}, 1, nullptr, 1, 1), S_OK);
    // The exclamation mark makes ImageMagick take the size as given instead of fitting it to the
    // picture's proportions.
    const std::string size = std::to_string(w) + "x" + std::to_string(h) + "!";
    auto magick = kelvo::test::RunProgram("/usr/local/bin/convert", {(dir / "in.ppm").string(), "-filter", "Box",
                                                                    "-resize", size, (dir / "magick.ppm").string()});
    ASSERT_EQ(magick.exit_code, 0) << magick.err;
    auto vips = kelvo::test::RunProgram("/usr/bin/vips", {"shrink", (dir / "in.ppm").string(),
                                                          (dir / "vips.ppm").string(), std::to_string(factor),
                                                          std::to_string(factor)});
    ASSERT_EQ(vips.exit_code, 0) << vips.err;
    const auto by_magick = ReadPpm(dir / "magick.ppm", w, h);
    const auto by_vips = ReadPpm(dir / "vips.ppm", w, h);
    ASSERT_FALSE(by_magick.empty());
    ASSERT_FALSE(by_vips.empty());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          const float ours = frame.at(x, y)[c] * 255;  // lanes B, G, R; the files R, G, B
          // The lanes run against the file's order: lane 0 is blue and reads byte 2, lane 2 is red
          // and reads byte 0.
          const size_t i = (static_cast<size_t>(y) * w + x) * 3 + 2 - c;
          // The tools store whole bytes while the frame holds fractions, so one step of difference
          // is allowed.
          ASSERT_NEAR(ours, by_magick[i], 1.0) << "ImageMagick, factor " << factor << " at " << x << "," << y;
          ASSERT_NEAR(ours, by_vips[i], 1.0) << "vips, factor " << factor << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(SizerTest, FractionalResizesMatchAnAreaReference) {
  constexpr int kW = 64, kH = 48;
  Load(kW, kH, 8);
  const auto dir = kelvo::test::MakeTempDir("area");
  std::string raw(bytes_.begin(), bytes_.end());
  // The raw file has no header, so the script gets the width and height as arguments.
  kelvo::test::WriteFileBytes(dir / "in.bgr", raw);
  struct Case {
    CSlideshowRect<double> source;
    int width, height;
  };
  // The first case shrinks by 57.6 / 25 = 2.304 across and 42.4 / 17, about 2.49, down. The second
  // shrinks the whole picture by uneven steps, and the third enlarges a part by 2 with a step of
  // 0.5.
  for (const Case& c : {Case{{3.3, 2.7, 60.9, 45.1}, 25, 17}, Case{{0, 0, 64, 48}, 37, 29},
                        Case{{10.25, 5.5, 30.75, 20.5}, 41, 30}}) {
    FloatPicture frame(c.width, c.height);
    ASSERT_EQ(sizer_.Resize(c.source, {0, 0, c.width - 1, c.height - 1}, {frame.data.get(), c.width, c.height}, 1,
                            nullptr, 1, 1),
              S_OK);
    auto run = kelvo::test::RunProgram(
        "/usr/bin/python3",
        {(kelvo::test::SourceDir() / "kmo/engine/tests/box_reference.py").string(), (dir / "in.bgr").string(),
         std::to_string(kW), std::to_string(kH), std::to_string(c.source.left), std::to_string(c.source.top),
         std::to_string(c.source.right), std::to_string(c.source.bottom), std::to_string(c.width),
         std::to_string(c.height), (dir / "out.f32").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string out = kelvo::test::ReadFileBytes(dir / "out.f32");
    // The reference holds three floats a pixel and the frame four, hence the different indexing
    // below. The size is checked before the bytes are read as floats.
    ASSERT_EQ(out.size(), static_cast<size_t>(c.width) * c.height * 3 * 4);
    const float* reference = reinterpret_cast<const float*>(out.data());
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        for (int lane = 0; lane < 3; ++lane) {
          // The tolerance of 0.005 is about 1.3 steps of a byte.
          ASSERT_NEAR(frame.at(x, y)[lane], reference[(y * c.width + x) * 3 + lane], 0.005)
              << c.width << "x" << c.height << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
