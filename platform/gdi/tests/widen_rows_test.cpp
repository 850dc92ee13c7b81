// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/widen_rows.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <vector>

namespace {

// Every vector target this processor runs gives the scalar row's pixels, for rows of every
// length around the vector widths (vector parts and tails), writing nothing past the row.
TEST(WidenRows, EveryTargetMatchesTheScalarRow) {
  std::vector<uint8_t> in(3 * 200);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 37 + 11);
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    for (size_t count = 0; count <= 160; ++count) {
      std::vector<uint8_t> expected(4 * count + 8, 0xEE), got(4 * count + 8, 0xEE);
      kp::gdi::WidenBgrRowScalar(in.data(), expected.data(), count);
      kp::gdi::WidenBgrRow(in.data(), got.data(), count);
      ASSERT_EQ(got, expected) << hwy::TargetName(target) << ", " << count << " pixels";
    }
  }
  hwy::SetSupportedTargetsForTest(0);
  const uint8_t pixel[3] = {0x30, 0x20, 0x10};
  uint8_t wide[4] = {1, 1, 1, 1};
  kp::gdi::WidenBgrRowScalar(pixel, wide, 1);
  EXPECT_EQ((std::vector<uint8_t>(wide, wide + 4)), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0}));
}

}  // namespace
