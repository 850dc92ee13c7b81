// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/region.h"
#include "platform/gdi/tests/dc_test_support.h"

namespace {

using kelvo::test::DibCanvas;
using kelvo::test::InfoHeader;
using kelvo::test::MakeCanvas;
using kelvo::test::MakeCanvas32;
using kelvo::test::PackedDib;

// Channel 0 is the lowest byte, so in 0x80402010 channel 0 is 0x10 and channel 3, the alpha, is
// 0x80.
uint32_t Channel(uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }

// x / 255 rounded to the nearest integer, in floating point.
uint32_t RoundDiv255(double x) { return static_cast<uint32_t>(std::floor(x / 255.0 + 0.5)); }

// Adds both products before rounding once, and treats alpha like any other channel. Source 255
// over destination 51 at alpha 128 gives (32640 + 6477) / 255 = 153.4, so 153.
uint32_t ConstantBlend(uint32_t s, uint32_t d, uint32_t alpha) {
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    out |= RoundDiv255(double(Channel(s, c)) * alpha + double(Channel(d, c)) * (255 - alpha)) << (8 * c);
  }
  return out;
}

// Rounds each product on its own, unlike ConstantBlend, so the two can differ by one. The source's
// alpha is scaled by the constant first and what remains of 255 weighs the destination.
uint32_t PremultipliedBlend(uint32_t s, uint32_t d, uint32_t alpha) {
  const uint32_t source_alpha = RoundDiv255(double(Channel(s, 3)) * alpha);
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const uint32_t value = RoundDiv255(double(Channel(s, c)) * alpha) +
                           RoundDiv255(double(Channel(d, c)) * (255 - source_alpha));
    // The cap keeps a sum above 255 from carrying into the next channel.
    out |= std::min<uint32_t>(value, 255) << (8 * c);
  }
  return out;
}

// No colour channel exceeds its alpha, as premultiplied pixels require. Entry i is blended over
// entry i of kDests, so both lists need the six entries that the canvases are wide.
const std::vector<uint32_t> kSources{0x00000000, 0xFFFFFFFF, 0x80402010, 0x7F7F7F7F, 0x01010101, 0xC0C08040};
const std::vector<uint32_t> kDests{0xFF336699, 0x00000000, 0xFFFFFFFF, 0x12345678, 0x80808080, 0x00FF00FF};

TEST(AlphaBlend, ConstantAlphaMixesEveryChannel) {
  auto source = MakeCanvas32(6, 1);
  std::copy(kSources.begin(), kSources.end(), source.Pixels32());
  // The ends 0 and 255 must give the plain destination and source; 1 and 254 lie next to them,
  // where a rounding error shows.
  for (const uint32_t alpha : {0u, 1u, 77u, 128u, 254u, 255u}) {
    auto dest = MakeCanvas32(6, 1);
    std::copy(kDests.begin(), kDests.end(), dest.Pixels32());
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
    ASSERT_TRUE(AlphaBlend(dest.dc.get(), 0, 0, 6, 1, source.dc.get(), 0, 0, 6, 1, blend));
    for (size_t i = 0; i < kSources.size(); ++i) {
      EXPECT_EQ(dest.Pixels32()[i], ConstantBlend(kSources[i], kDests[i], alpha)) << alpha << " pixel " << i;
    }
  }
}

TEST(AlphaBlend, PremultipliedSourceAlphaCoversTheDestination) {
  auto source = MakeCanvas32(6, 1);
  std::copy(kSources.begin(), kSources.end(), source.Pixels32());
  // At 3 the scaled alpha is tiny: 0x80 becomes 384 / 255 = 1.5, rounded to 2.
  for (const uint32_t alpha : {255u, 128u, 3u}) {
    auto dest = MakeCanvas32(6, 1);
    std::copy(kDests.begin(), kDests.end(), dest.Pixels32());
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dest.dc.get(), 0, 0, 6, 1, source.dc.get(), 0, 0, 6, 1, blend));
    for (size_t i = 0; i < kSources.size(); ++i) {
      EXPECT_EQ(dest.Pixels32()[i], PremultipliedBlend(kSources[i], kDests[i], alpha)) << alpha << " pixel " << i;
    }
  }
}

TEST(AlphaBlend, BlendsOntoOtherFormatsThroughTheirColours) {
  auto source = MakeCanvas32(1, 1, 0x80804020);  // premultiplied, half covered
  const DibCanvas dest = MakeCanvas(PackedDib(InfoHeader(1, 1, 24)));
  std::memcpy(dest.bits, "\x10\x20\x30", 3);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(dest.dc.get(), 0, 0, 1, 1, source.dc.get(), 0, 0, 1, 1, blend));
  const auto* bytes = static_cast<const BYTE*>(dest.bits);
  // The source alpha is 0x80, so the destination keeps 255 - 128 = 127 parts. Blue is 32 +
  // round(16 * 127 / 255) = 32 + 8 = 40.
  EXPECT_EQ(bytes[0], 0x20 + RoundDiv255(0x10 * 127.0));
  EXPECT_EQ(bytes[1], 0x40 + RoundDiv255(0x20 * 127.0));
  EXPECT_EQ(bytes[2], 0x80 + RoundDiv255(0x30 * 127.0));
}

TEST(AlphaBlend, StretchesByNearestPixelAndHonoursTheClip) {
  auto source = MakeCanvas32(2, 1);
  source.Pixels32()[0] = 0xFF0000FF;
  source.Pixels32()[1] = 0xFF00FF00;
  auto dest = MakeCanvas32(4, 1, 0xFF000000);
  // Pixel 3 would take the second source pixel, but the clip keeps it black. Pixels 0 and 1 take
  // the first source pixel and pixel 2 the second.
  ExcludeClipRect(dest.dc.get(), 3, 0, 4, 1);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(dest.dc.get(), 0, 0, 4, 1, source.dc.get(), 0, 0, 2, 1, blend));
  EXPECT_EQ(dest.Pixels32()[0], 0xFF0000FFu);
  EXPECT_EQ(dest.Pixels32()[1], 0xFF0000FFu);
  EXPECT_EQ(dest.Pixels32()[2], 0xFF00FF00u);
  EXPECT_EQ(dest.Pixels32()[3], 0xFF000000u);
}

TEST(AlphaBlend, RefusesInvalidRequests) {
  auto source = MakeCanvas32(4, 4);
  auto dest = MakeCanvas32(4, 4);
  const DibCanvas rgb24 = MakeCanvas(PackedDib(InfoHeader(4, 4, 24)));
  const BLENDFUNCTION per_pixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BLENDFUNCTION constant{AC_SRC_OVER, 0, 128, 0};
  EXPECT_FALSE(AlphaBlend(dest.dc.get(), 0, 0, 4, 4, source.dc.get(), 1, 0, 4, 4, constant));  // past the source
  EXPECT_FALSE(AlphaBlend(dest.dc.get(), 0, 0, -4, 4, source.dc.get(), 0, 0, 4, 4, constant));
  // A 24-bit source has no alpha to blend by. The same source is accepted below with a constant
  // alpha.
  EXPECT_FALSE(AlphaBlend(dest.dc.get(), 0, 0, 4, 4, rgb24.dc.get(), 0, 0, 4, 4, per_pixel));
  EXPECT_FALSE(AlphaBlend(dest.dc.get(), 0, 0, 2, 2, dest.dc.get(), 1, 1, 2, 2, constant));  // overlap
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(AlphaBlend(dest.dc.get(), 0, 0, 4, 4, rgb24.dc.get(), 0, 0, 4, 4, constant));
  // Within one bitmap the squares (0, 0) to (2, 2) and (2, 2) to (4, 4) meet at a corner but share
  // no pixel, so this is allowed.
  EXPECT_TRUE(AlphaBlend(dest.dc.get(), 0, 0, 2, 2, dest.dc.get(), 2, 2, 2, 2, constant));
}

}  // namespace
