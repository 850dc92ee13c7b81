// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "platform/ipp/ippi_border.h"

namespace {

TEST(IppiCopyReplicateBorder, EveryBorderPixelTakesTheNearestRegionPixel) {
  // A 2 × 2 region of three channels at (1, 2) of a 5 × 5 whole.
  constexpr int kWhole = 5;
  std::vector<Ipp16u> image(kWhole * kWhole * 3, 0);
  const auto at = [&](int x, int y, int c) -> Ipp16u& { return image[(y * kWhole + x) * 3 + c]; };
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      for (int c = 0; c < 3; ++c) at(1 + x, 2 + y, c) = static_cast<Ipp16u>(1000 * c + 10 * y + x + 1);
    }
  }
  ASSERT_EQ(ippiCopyReplicateBorder_16u_C3IR(&at(1, 2, 0), kWhole * 6, {2, 2}, {kWhole, kWhole}, 2, 1), ippStsNoErr);
  for (int y = 0; y < kWhole; ++y) {
    for (int x = 0; x < kWhole; ++x) {
      const int ry = std::clamp(y - 2, 0, 1), rx = std::clamp(x - 1, 0, 1);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(at(x, y, c), 1000 * c + 10 * ry + rx + 1) << x << "," << y;
    }
  }
}

TEST(IppiCopyReplicateBorder, RefusesRegionsThatDoNotFit) {
  std::vector<Ipp8u> image(16, 7);
  struct Case { Ipp8u* region; int step; IppiSize inner; IppiSize whole; int top; int left; IppStatus status; };
  for (const Case c : {Case{nullptr, 4, {2, 2}, {4, 4}, 1, 1, ippStsNullPtrErr},
                       Case{image.data() + 5, 4, {0, 2}, {4, 4}, 1, 1, ippStsSizeErr},
                       Case{image.data() + 5, 4, {2, 2}, {4, 4}, 3, 1, ippStsSizeErr},
                       Case{image.data() + 5, 4, {2, 2}, {4, 4}, 1, -1, ippStsSizeErr},
                       Case{image.data() + 5, 3, {2, 2}, {4, 4}, 1, 1, ippStsStepErr}}) {
    EXPECT_EQ(ippiCopyReplicateBorder_8u_C1IR(c.region, c.step, c.inner, c.whole, c.top, c.left), c.status);
  }
  EXPECT_EQ(image, std::vector<Ipp8u>(16, 7));
}

}  // namespace
