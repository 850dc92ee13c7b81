// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "platform/ipp/ippi_colour_models.h"

namespace {

TEST(IppiColorTwist, EachChannelIsItsRowOfTheMatrixRoundedAndSaturated) {
  // Channel 0 from the sum of all three, channel 1 negated plus an offset, channel 2 halved.
  const Ipp32f twist[3][4] = {{1, 1, 1, 0}, {0, -1, 0, 300}, {0, 0, 0.5f, 0.25f}};
  std::vector<Ipp8u> pixels = {10, 20, 31, 200, 10, 255, 0, 0, 0};
  ASSERT_EQ(ippiColorTwist32f_8u_C3R(pixels.data(), 9, pixels.data(), 9, {3, 1}, twist), ippStsNoErr);
  EXPECT_EQ(pixels, (std::vector<Ipp8u>{61, 255, 16, 255, 255, 128, 0, 255, 0}));
  std::vector<Ipp16u> deep = {1000, 2000, 3001};
  std::vector<Ipp16u> out(3);
  ASSERT_EQ(ippiColorTwist32f_16u_C3R(deep.data(), 6, out.data(), 6, {1, 1}, twist), ippStsNoErr);
  EXPECT_EQ(out, (std::vector<Ipp16u>{6001, 0, 1501}));
  EXPECT_EQ(ippiColorTwist32f_8u_C3R(pixels.data(), 8, pixels.data(), 9, {3, 1}, twist), ippStsStepErr);
  EXPECT_EQ(ippiColorTwist32f_8u_C3R(pixels.data(), 9, pixels.data(), 9, {3, 1}, nullptr), ippStsNullPtrErr);
}

}  // namespace
