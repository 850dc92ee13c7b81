// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_blowouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(BlowOuts, MarkClippedAndDarkPixels) {
  struct Case { uint8_t b, g, r; int decolorize, shadows, channels; uint8_t out[3]; };
  for (const Case& c : {Case{1, 1, 1, 0, 1, 0, {200, 255, 150}}, Case{253, 254, 255, 1, 1, 1, {0, 255, 255}},
                        Case{250, 250, 251, 0, 0, 0, {180, 255, 255}}, Case{10, 253, 10, 0, 0, 1, {0, 255, 0}},
                        Case{10, 253, 10, 1, 0, 0, {152, 152, 152}}, Case{90, 60, 30, 0, 0, 0, {90, 60, 30}}}) {
    uint8_t pixel[3] = {c.b, c.g, c.r};
    KIMDetectBlowOuts_24BGR(1, 1, pixel, 3, pixel, 3, c.decolorize, c.shadows, c.channels);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 3), std::vector<uint8_t>(c.out, c.out + 3))
        << int(c.b) << "," << int(c.g) << "," << int(c.r);
  }
  uint16_t wide[3] = {65000, 65000, 65000};
  KIMDetectBlowOuts_48BGR(1, 1, reinterpret_cast<BYTE*>(wide), 6, reinterpret_cast<BYTE*>(wide), 6, 0, 0, 0);
  EXPECT_EQ(std::vector<uint16_t>(wide, wide + 3), (std::vector<uint16_t>{0, 65535, 65535}));
}

}  // namespace
