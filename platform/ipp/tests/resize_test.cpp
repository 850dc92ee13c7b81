// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <hwy/highway.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <random>
#include <vector>

#include "platform/ipp/ippi.h"
#include "platform/ipp/src/resize_rows.h"

namespace {

// Every vector target this processor runs gives the scalar sums exactly, also for negative
// weights, odd lengths and both shifts.
TEST(ResizeRows, EveryTargetMatchesScalar) {
  std::mt19937 random(7);
  // Seven rows of 131 match the largest tap count and length below, so the smaller combinations
  // read a prefix of the same data.
  std::vector<uint8_t> bytes(7 * 131);
  std::vector<uint16_t> words(7 * 131);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  for (auto& w : words) w = static_cast<uint16_t>(random());
  std::vector<const uint8_t*> byte_rows;
  std::vector<const uint16_t*> word_rows;
  for (int t = 0; t < 7; ++t) {
    byte_rows.push_back(bytes.data() + t * 131);
    word_rows.push_back(words.data() + t * 131);
  }
  // With one tap only -300 applies, so the weighted sum is zero or negative. Four taps add up to
  // 5300 and all seven to 4801, which mixes signs within one sum.
  const std::vector<int32_t> weights = {-300, 1500, 2900, 1200, -700, 200, 1};
  int targets_run = 0;
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    // Limits Highway's dispatch to this one target, so the SumRows calls below run its code and
    // not the best one available.
    hwy::SetSupportedTargetsForTest(target);
    ++targets_run;
    for (int taps : {1, 4, 7}) {
      // A length of 1 is shorter than a vector, 15 is one short of sixteen lanes, and 131 leaves 3
      // over after eight groups of sixteen, so leftover elements are compared as well.
      for (int length : {1, 15, 131}) {
        for (int shift : {0, 4}) {
          std::vector<int32_t> vector_out(length), scalar_out(length);
          kp::ipp::SumRows8(byte_rows.data(), weights.data(), taps, length, shift, 40000, vector_out.data());
          kp::ipp::SumRows8Scalar(byte_rows.data(), weights.data(), taps, 0, length, shift, 40000, scalar_out.data());
          EXPECT_EQ(vector_out, scalar_out) << hwy::TargetName(target) << " 8-bit taps " << taps;
          kp::ipp::SumRows16(word_rows.data(), weights.data(), taps, length, shift, 40000, vector_out.data());
          kp::ipp::SumRows16Scalar(word_rows.data(), weights.data(), taps, 0, length, shift, 40000, scalar_out.data());
          EXPECT_EQ(vector_out, scalar_out) << hwy::TargetName(target) << " 16-bit taps " << taps;
        }
      }
    }
  }
  // Zero lifts the restriction. Without it, later tests in this process would keep running on the
  // last target of the loop.
  hwy::SetSupportedTargetsForTest(0);
  // An empty target list would otherwise pass without a single comparison.
  EXPECT_GT(targets_run, 0);
}

// An interleaved 8-bit image whose rows are padded to a multiple of 4 bytes. Loops over bytes
// therefore also meet padding, which tests must skip or allow for.
struct Picture {
  int width;
  int height;
  int channels;
  int step;
  std::vector<uint8_t> bytes;

  // For 37 pixels of 3 channels, (111 + 3) / 4 * 4 gives a step of 112, one byte of it padding.
  // The initializer of bytes reads step, so step must stay declared before bytes.
  Picture(int w, int h, int c, uint8_t fill = 0)
      : width(w), height(h), channels(c), step((w * c + 3) / 4 * 4), bytes(static_cast<size_t>(step) * h, fill) {}
  uint8_t& At(int x, int y, int c) { return bytes[static_cast<size_t>(y) * step + x * channels + c]; }
};

// Asks for the work buffer size for the same regions and mode, allocates it, then picks the three-
// or one-channel call by the source's channels. Both shifts are 0. The size check is an EXPECT
// because ASSERT cannot be used in a function that returns a value.
IppStatus Resize(const Picture& source, Picture& target, IppiRect target_roi, double fx, double fy, int mode,
                 IppiRect source_roi = {0, 0, 0, 0}) {
  // A region of zero width stands for the whole source, so an empty region cannot be tested
  // through this helper.
  if (source_roi.width == 0) source_roi = {0, 0, source.width, source.height};
  int size = 0;
  EXPECT_EQ(ippiResizeGetBufSize(source_roi, target_roi, source.channels, mode, &size), ippStsNoErr);
  std::vector<Ipp8u> buffer(static_cast<size_t>(size));
  const auto call = source.channels == 3 ? ippiResizeSqrPixel_8u_C3R : ippiResizeSqrPixel_8u_C1R;
  return call(source.bytes.data(), {source.width, source.height}, source.step, source_roi, target.bytes.data(),
              target.step, target_roi, fx, fy, 0, 0, mode, buffer.data());
}

// Fills padding bytes with noise too, so two pictures may agree in their pixels and still differ
// in bytes. The fixed seed makes runs repeatable.
Picture Noise(int w, int h, int c, unsigned seed) {
  Picture p(w, h, c);
  std::mt19937 random(seed);
  for (auto& b : p.bytes) b = static_cast<uint8_t>(random());
  return p;
}

TEST(ResizeSqrPixel, IdentityIsExactForEveryInterpolation) {
  const Picture source = Noise(37, 23, 3, 1);
  for (int mode : {IPPI_INTER_NN, IPPI_INTER_LINEAR, IPPI_INTER_CUBIC, IPPI_INTER_SUPER}) {
    Picture target(37, 23, 3);
    ASSERT_EQ(Resize(source, target, {0, 0, 37, 23}, 1.0, 1.0, mode), ippStsNoErr) << mode;
    for (size_t i = 0; i < source.bytes.size(); ++i) {
      // Only the first 111 of a row's 112 bytes are pixels. The last is random in the source and
      // zero in the target, so comparing it would fail.
      if (i % source.step < 37 * 3) {
        ASSERT_EQ(target.bytes[i], source.bytes[i]) << mode << " at " << i;
      }
    }
  }
}

// Whole-block reductions give each block's mean, rounded once, as a plain sum computes it.
TEST(ResizeSqrPixel, IntegerSupersamplingIsTheRoundedBlockMean) {
  for (const auto& [kx, ky] : {std::pair{2, 2}, {3, 3}, {4, 1}, {5, 7}}) {
    // The source is an exact multiple of the 9x6 target, so each target pixel covers one whole
    // block. The 4x1 case shrinks the width only.
    const Picture source = Noise(kx * 9, ky * 6, 3, 2);
    Picture target(9, 6, 3);
    ASSERT_EQ(Resize(source, target, {0, 0, 9, 6}, 1.0 / kx, 1.0 / ky, IPPI_INTER_SUPER), ippStsNoErr);
    Picture expected(9, 6, 3);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 9; ++x) {
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int j = 0; j < ky; ++j) {
            // At has no const form, hence the cast; the source is only read here.
            for (int i = 0; i < kx; ++i) sum += const_cast<Picture&>(source).At(x * kx + i, y * ky + j, c);
          }
          // Adding half the block area before dividing rounds to nearest. For a 3x3 block, a sum
          // of 13 gives 17 / 9 = 1 and 14 gives 18 / 9 = 2.
          expected.At(x, y, c) = static_cast<uint8_t>((sum + kx * ky / 2) / (kx * ky));
        }
      }
    }
    // This compares padding as well. Both pictures start at zero, so the one spare byte in each
    // 28-byte row must also be left unwritten.
    EXPECT_EQ(target.bytes, expected.bytes) << kx << "x" << ky;
  }
}

// A flat picture stays flat at every factor and interpolation, the cubic's lobes included.
TEST(ResizeSqrPixel, FlatPictureStaysFlat) {
  const Picture source(40, 30, 1, 200);
  for (int mode : {IPPI_INTER_NN, IPPI_INTER_LINEAR, IPPI_INTER_CUBIC, IPPI_INTER_SUPER}) {
    for (const double f : {0.13, 0.5, 0.77, 1.9, 3.0}) {
      // Truncates, so 0.13 turns 40x30 into 5x3; the lower bound of 1 keeps a small factor from
      // giving an empty target.
      const int w = std::max(1, static_cast<int>(40 * f));
      const int h = std::max(1, static_cast<int>(30 * f));
      Picture target(w, h, 1);
      ASSERT_EQ(Resize(source, target, {0, 0, w, h}, f, f, mode), ippStsNoErr);
      // Zero is accepted because the loop also visits row padding, for example 3 bytes per row at
      // width 5. The check after it requires 200 in the last corner pixel.
      for (uint8_t b : target.bytes) ASSERT_TRUE(b == 200 || b == 0) << mode << " " << f;
      EXPECT_EQ(target.At(w - 1, h - 1, 0), 200);
    }
  }
}

// Only the destination region is written, and only the source region is read.
TEST(ResizeSqrPixel, RegionsLimitWritesAndReads) {
  Picture source(20, 20, 1, 10);
  // The source region ends at column 11. Mixing column 15 into a result would move it away from
  // the flat 10.
  for (int y = 0; y < 20; ++y) source.At(15, y, 0) = 250;  // outside the source region below
  Picture target(20, 20, 1, 77);
  ASSERT_EQ(Resize(source, target, {2, 3, 10, 8}, 1.0, 1.0, IPPI_INTER_CUBIC, {0, 0, 12, 20}), ippStsNoErr);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      // The target region starts at (2, 3) and is 10x8, so it covers columns 2 to 11 and rows 3 to
      // 10. Pixels around it must keep their fill of 77.
      const bool inside = x >= 2 && x < 12 && y >= 3 && y < 11;
      EXPECT_EQ(target.At(x, y, 0), inside ? 10 : 77) << x << "," << y;
    }
  }
}

TEST(ResizeSqrPixel, RefusesBadArguments) {
  const Picture source = Noise(8, 8, 1, 3);
  Picture target(8, 8, 1);
  std::vector<Ipp8u> buffer(4096);
  // One refused call and its expected status. The name is printed on failure, since the cases
  // share one check.
  struct Case {
    const char* name;
    IppiSize size;
    int source_step;
    IppiRect source_roi;
    IppiRect target_roi;
    double factor;
    int mode;
    Ipp8u* buffer;
    IppStatus expected;
  };
  // The rows vary a plain 8x8 call at factor 1. A step of 7 cannot hold 8 pixels, a target region
  // at x 4 ends at 12 in rows of 8 bytes, and a source region at x 9 begins beyond the picture.
  const Case cases[] = {
      {"null buffer", {8, 8}, 8, {0, 0, 8, 8}, {0, 0, 8, 8}, 1, IPPI_INTER_NN, nullptr, ippStsNullPtrErr},
      {"empty size", {0, 8}, 8, {0, 0, 8, 8}, {0, 0, 8, 8}, 1, IPPI_INTER_NN, buffer.data(), ippStsSizeErr},
      {"short step", {8, 8}, 7, {0, 0, 8, 8}, {0, 0, 8, 8}, 1, IPPI_INTER_NN, buffer.data(), ippStsStepErr},
      {"target past step", {8, 8}, 8, {0, 0, 8, 8}, {4, 0, 8, 8}, 1, IPPI_INTER_NN, buffer.data(), ippStsStepErr},
      {"negative target", {8, 8}, 8, {0, 0, 8, 8}, {-1, 0, 4, 4}, 1, IPPI_INTER_NN, buffer.data(), ippStsSizeErr},
      {"source region off", {8, 8}, 8, {9, 0, 8, 8}, {0, 0, 8, 8}, 1, IPPI_INTER_NN, buffer.data(), ippStsSizeErr},
      {"zero factor", {8, 8}, 8, {0, 0, 8, 8}, {0, 0, 8, 8}, 0, IPPI_INTER_NN, buffer.data(), ippStsResizeFactorErr},
      {"unknown mode", {8, 8}, 8, {0, 0, 8, 8}, {0, 0, 8, 8}, 1, 3, buffer.data(), ippStsInterpolationErr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ippiResizeSqrPixel_8u_C1R(source.bytes.data(), c.size, c.source_step, c.source_roi, target.bytes.data(),
                                        target.step, c.target_roi, c.factor, c.factor, 0, 0, c.mode, c.buffer),
              c.expected)
        << c.name;
  }
}

TEST(ImageMemory, RowsAreAlignedAndPadded) {
  int step = 0;
  Ipp8u* block = ippiMalloc_8u_C1(33, 3, &step);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
  // 33 bytes round up to the next multiple of 32, which is 64.
  EXPECT_EQ(step, 64);
  ippiFree(block);
  // A width of zero must give null, not an empty block.
  EXPECT_EQ(ippiMalloc_32f_C1(0, 3, &step), nullptr);
  ippiFree(nullptr);
}

}  // namespace

namespace {

// ImageMagick's linear (triangle) resize of a grey picture to the size, without its own
// scaling of the filter's support beyond what the reduction asks.
std::vector<uint8_t> ImageMagickResize(const std::vector<uint8_t>& pixels, int width, int height, int to_width,
                                       int to_height) {
  const std::string folder = testing::TempDir();
  const std::string in = folder + "/resize_in.gray", out = folder + "/resize_out.gray";
  FILE* file = std::fopen(in.c_str(), "wb");
  std::fwrite(pixels.data(), 1, pixels.size(), file);
  std::fclose(file);
  // Raw grey files have no header, so size and depth must be given on the command line. The
  // exclamation mark forces the exact size; otherwise the aspect ratio would be kept and 768x96
  // fitted to 1000x130 would come out as 1000x125.
  const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                              " -depth 8 gray:" + in + " -filter Triangle -resize " + std::to_string(to_width) +
                              "x" + std::to_string(to_height) + "! -depth 8 gray:" + out;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<uint8_t> result(static_cast<size_t>(to_width) * to_height);
  file = std::fopen(out.c_str(), "rb");
  // Without an output file the result is empty, and the caller's size check then stops the test.
  if (!file) return {};
  EXPECT_EQ(std::fread(result.data(), 1, result.size(), file), result.size());
  std::fclose(file);
  return result;
}

// The disc encoder's planes (768 columns to 720, and to 360 by half the rows) and a growth
// agree with ImageMagick's triangle filter within one step everywhere.
TEST(Resize, LinearMatchesImageMagicksTriangleWithinOneStep) {
  const int width = 768, height = 96;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  std::mt19937 random(11);
  // A ramp across the row, 3 more per row, plus noise of 0 to 23. The mask wraps values past 255,
  // so 255 + 5 becomes 4, which puts sharp edges into the smooth ramp.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>((x * 255 / (width - 1) + y * 3 + static_cast<int>(random() % 24)) & 0xFF);
  // The first pair changes only the width, by 0.9375. The second shrinks by 0.46875 and 0.5, and
  // the third grows by about 1.30 and 1.35, so the two axes have different factors in all three.
  for (const auto& [to_width, to_height] : {std::pair{720, 96}, std::pair{360, 48}, std::pair{1000, 130}}) {
    std::vector<uint8_t> ours(static_cast<size_t>(to_width) * to_height);
    ASSERT_EQ(ippiResize_8u_C1R(pixels.data(), IppiSize{width, height}, width, IppiRect{0, 0, width, height},
                                ours.data(), to_width, IppiSize{to_width, to_height},
                                static_cast<double>(to_width) / width, static_cast<double>(to_height) / height,
                                IPPI_INTER_LINEAR),
              ippStsNoErr);
    const std::vector<uint8_t> reference = ImageMagickResize(pixels, width, height, to_width, to_height);
    // Must come before the loop, which indexes the reference by our size; an empty reference would
    // be read out of bounds.
    ASSERT_EQ(reference.size(), ours.size());
    int worst = 0;
    // Both bytes are promoted to int before subtracting, so the difference can be negative and abs
    // gives the true distance.
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - reference[i]));
    EXPECT_LE(worst, 1) << to_width << "x" << to_height;
  }
}

}  // namespace
