// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "platform/ipp/ippi.h"
#include "platform/ipp/ippi_arithmetic.h"

namespace {

TEST(IppiArithmetic, IntegerFormsSaturate) {
  struct Case { const char* name; IppStatus (*op)(const Ipp8u*, int, Ipp8u*, int, IppiSize, int); std::vector<Ipp8u> expected; };
  const std::vector<Ipp8u> source = {10, 200, 0, 255};
  for (const Case& c : {Case{"add", ippiAdd_8u_C1IRSfs, {110, 255, 7, 255}}, Case{"sub", ippiSub_8u_C1IRSfs, {90, 0, 7, 0}}}) {
    std::vector<Ipp8u> target = {100, 100, 7, 0};
    ASSERT_EQ(c.op(source.data(), 2, target.data(), 2, {2, 2}, 0), ippStsNoErr) << c.name;
    EXPECT_EQ(target, c.expected) << c.name;
  }
  std::vector<Ipp16u> words = {60000, 100, 5, 65535, 0, 1};
  const Ipp16u add[3] = {6000, 6000, 6000}, factor[3] = {2, 2, 0};
  ASSERT_EQ(ippiAddC_16u_C3IRSfs(add, words.data(), 12, {2, 1}, 0), ippStsNoErr);
  EXPECT_EQ(words, (std::vector<Ipp16u>{65535, 6100, 6005, 65535, 6000, 6001}));
  ASSERT_EQ(ippiMulC_16u_C3IRSfs(factor, words.data(), 12, {2, 1}, 0), ippStsNoErr);
  EXPECT_EQ(words, (std::vector<Ipp16u>{65535, 12200, 0, 65535, 12000, 0}));
  std::vector<Ipp8u> bytes = {5, 50};
  ASSERT_EQ(ippiSubC_8u_C1IRSfs(20, bytes.data(), 2, {2, 1}, 0), ippStsNoErr);
  EXPECT_EQ(bytes, (std::vector<Ipp8u>{0, 30}));
}

TEST(IppiArithmetic, FloatFormsNeitherRoundNorSaturateAndC4TakesAllChannels) {
  std::vector<Ipp32f> pixels = {0.5f, 1.0f, -2.0f, 3.0f};
  const Ipp32f constants[4] = {1.0f, 0.5f, 0.25f, 2.0f};
  ASSERT_EQ(ippiMulC_32f_C4IR(constants, pixels.data(), 16, {1, 1}), ippStsNoErr);
  EXPECT_EQ(pixels, (std::vector<Ipp32f>{0.5f, 0.5f, -0.5f, 6.0f}));
  const std::vector<Ipp32f> other = {1.0f, 1.0f, 1.0f, 1.0f};
  ASSERT_EQ(ippiAdd_32f_C4IR(other.data(), 16, pixels.data(), 16, {1, 1}), ippStsNoErr);
  EXPECT_EQ(pixels, (std::vector<Ipp32f>{1.5f, 1.5f, 0.5f, 7.0f}));
  ASSERT_EQ(ippiMul_32f_C1IR(other.data(), 16, pixels.data(), 16, {4, 1}), ippStsNoErr);
  ASSERT_EQ(ippiSubC_32f_C1IR(2.0f, pixels.data(), 16, {1, 1}), ippStsNoErr);
  EXPECT_EQ(pixels[0], -0.5f);
}

TEST(IppiArithmetic, RefusesWithoutWriting) {
  std::vector<Ipp8u> target = {1, 2, 3, 4};
  const std::vector<Ipp8u> source = {1, 1, 1, 1};
  struct Case { const Ipp8u* source; int source_step; Ipp8u* target; int step; IppiSize size; int scale; IppStatus status; };
  for (const Case& c : {Case{nullptr, 2, target.data(), 2, {2, 2}, 0, ippStsNullPtrErr},
                        Case{source.data(), 2, target.data(), 2, {0, 2}, 0, ippStsSizeErr},
                        Case{source.data(), 1, target.data(), 2, {2, 2}, 0, ippStsStepErr},
                        Case{source.data(), 0, target.data(), 2, {2, 2}, 0, ippStsStepErr},
                        Case{source.data(), 2, target.data() + 2, -2, {2, 2}, 0, ippStsStepErr},
                        Case{source.data(), 2, target.data(), 2, {2, 2}, 1, ippStsBadArgErr}}) {
    EXPECT_EQ(ippiAdd_8u_C1IRSfs(c.source, c.source_step, c.target, c.step, c.size, c.scale), c.status);
  }
  EXPECT_EQ(target, (std::vector<Ipp8u>{1, 2, 3, 4}));
}

// In place, scaled by full scale and rounded to nearest; a step of 0 is refused.
TEST(IppiArithmetic, MulScaleInPlaceTreatsFullScaleAsOne) {
  std::vector<Ipp8u> target = {255, 128, 200, 3};
  const std::vector<Ipp8u> factor = {255, 255, 128, 0};
  ASSERT_EQ(ippiMulScale_8u_C1IR(factor.data(), 2, target.data(), 2, {2, 2}), ippStsNoErr);
  EXPECT_EQ(target, (std::vector<Ipp8u>{255, 128, 100, 0}));
  std::vector<Ipp16u> words = {65535, 40000};
  const std::vector<Ipp16u> half = {32768, 65535};
  ASSERT_EQ(ippiMulScale_16u_C1IR(half.data(), 4, words.data(), 4, {2, 1}), ippStsNoErr);
  EXPECT_EQ(words, (std::vector<Ipp16u>{32768, 40000}));
  EXPECT_EQ(ippiMulScale_8u_C1IR(factor.data(), 0, target.data(), 2, {2, 2}), ippStsStepErr);
}

}  // namespace
