// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/codec_pixel_order.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <vector>

namespace {

// Every vector target this processor runs gives the scalar row's bytes, from one row into
// another and in place, for rows of every length around the vector widths (whole vectors and
// the rest), writing nothing past the row.
TEST(CodecPixelOrder, EveryTargetMatchesTheScalarRowApartAndInPlace) {
  std::vector<uint8_t> in(3 * 200 + 8);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 37 + 11);
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    for (int64_t pixels = 0; pixels <= 200; ++pixels) {
      std::vector<uint8_t> expected(in.size(), 0xEE), apart(in.size(), 0xEE);
      KimSwapFirstAndThirdScalar(in.data(), expected.data(), pixels);
      KimSwapFirstAndThird(in.data(), apart.data(), pixels);
      ASSERT_EQ(apart, expected) << hwy::TargetName(target) << ", " << pixels << " pixels apart";
      std::vector<uint8_t> in_place = in;
      KimSwapFirstAndThird(in_place.data(), in_place.data(), pixels);
      std::copy(in.begin() + 3 * pixels, in.end(), expected.begin() + 3 * pixels);
      ASSERT_EQ(in_place, expected) << hwy::TargetName(target) << ", " << pixels << " pixels in place";
    }
  }
  hwy::SetSupportedTargetsForTest(0);
  const uint8_t pixel[3] = {0x30, 0x20, 0x10};
  uint8_t swapped[3] = {};
  KimSwapFirstAndThirdScalar(pixel, swapped, 1);
  EXPECT_EQ((std::vector<uint8_t>(swapped, swapped + 3)), (std::vector<uint8_t>{0x10, 0x20, 0x30}));
}

}  // namespace
