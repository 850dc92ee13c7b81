// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks a colour that is held at once as grey and as colour with alpha, in 8-bit, 16-bit and
// float form. Each setter takes one form and must fill the others, and the type of the arguments
// picks the overload, which is why the integer literals are typed. The colour also carries
// pointers to its own fields, so ExpectPointersInto runs on a default colour and on copies, where
// a plain memberwise copy would still point into the source.
void ExpectPointersInto(const STIEColor& c) {
  EXPECT_EQ(c.pGray8, &c.gray8);
  EXPECT_EQ(c.pGrayAlpha8, &c.gray8);
  EXPECT_EQ(c.pBGR8, c.bgra8);
  EXPECT_EQ(c.pBGRA8, c.bgra8);
  EXPECT_EQ(c.pGray16, &c.gray16);
  EXPECT_EQ(c.pGrayAlpha16, &c.gray16);
  EXPECT_EQ(c.pBGR16, c.bgra16);
  EXPECT_EQ(c.pBGRA16, c.bgra16);
  EXPECT_EQ(c.pGrayF, &c.grayF);
  EXPECT_EQ(c.pGrayAlphaF, &c.grayF);
  EXPECT_EQ(c.pRGBAF, c.rgbaF);
}

TEST(TIEColor, DefaultIsZeroEverywhere) {
  const STIEColor c;
  ExpectPointersInto(c);
  EXPECT_EQ(c.gray8 | c.alpha8 | c.bgra8[0] | c.bgra8[1] | c.bgra8[2] | c.bgra8[3], 0);
  EXPECT_EQ(c.gray16 | c.alpha16 | c.bgra16[0] | c.bgra16[1] | c.bgra16[2] | c.bgra16[3], 0);
  EXPECT_EQ(c.grayF, 0.0f);
  EXPECT_EQ(c.alphaF, 0.0f);
  for (float v : c.rgbaF) EXPECT_EQ(v, 0.0f);
}

TEST(TIEColor, EightBitSetters) {
  STIEColor c(uint8_t{200}, uint8_t{100}, uint8_t{50}, uint8_t{255});
  // Grey is (200 * 9798 + 100 * 19234 + 50 * 3736) >> 15 = 124, and the 16-bit grey widens that
  // truncated value by 257.
  EXPECT_EQ(c.gray8, 124);
  EXPECT_EQ(c.gray16, 124 * 257);
  EXPECT_EQ(c.grayF, 124.0f / 255.0f);
  EXPECT_EQ((std::array{c.bgra8[0], c.bgra8[1], c.bgra8[2], c.bgra8[3]}), (std::array<uint8_t, 4>{50, 100, 200, 255}));
  EXPECT_EQ((std::array{c.bgra16[0], c.bgra16[1], c.bgra16[2], c.bgra16[3]}),
            (std::array<uint16_t, 4>{12850, 25700, 51400, 65535}));
  EXPECT_EQ(c.rgbaF[0], 200.0f / 255.0f);
  EXPECT_EQ(c.alpha8, 255);
  EXPECT_EQ(c.alpha16, 65535);

  // The three weights add up to 32768, so white gives exactly 255 and loses nothing to the shift.
  c.Set(uint8_t{255}, uint8_t{255}, uint8_t{255}, uint8_t{255});
  EXPECT_EQ(c.gray8, 255);
  EXPECT_EQ(c.gray16, 65535);
  EXPECT_EQ(c.grayF, 1.0f);

  // Red is the low byte of a COLORREF, and the top byte 0xEE is ignored because alpha is the
  // second argument.
  c.Set(COLORREF{0xEE336699}, uint8_t{128});
  EXPECT_EQ(c.bgra8[2], 0x99);
  EXPECT_EQ(c.bgra8[1], 0x66);
  EXPECT_EQ(c.bgra8[0], 0x33);
  EXPECT_EQ(c.alpha8, 128);
  EXPECT_EQ(c.alphaF, 128.0f / 255.0f);

  c.Set(uint8_t{77}, uint8_t{9});
  EXPECT_EQ(c.bgra8[0] + c.bgra8[1] + c.bgra8[2], 3 * 77);
  EXPECT_EQ(c.bgra8[3], 9);
  EXPECT_EQ(c.alpha16, 9 * 257);
  EXPECT_EQ(c.rgbaF[2], 77.0f / 255.0f);
}

TEST(TIEColor, SixteenBitSetters) {
  STIEColor c(uint16_t{0x1234}, uint16_t{0xABCD});
  // Narrowing to 8 bits keeps the high byte and does not round.
  EXPECT_EQ(c.gray8, 0x12);
  EXPECT_EQ(c.alpha8, 0xAB);
  EXPECT_EQ(c.bgra8[3], 0xAB);
  EXPECT_EQ(c.alpha16, 0xABCD);
  EXPECT_EQ(c.bgra16[3], 0xABCD);
  EXPECT_EQ(c.grayF, 0x1234 / 65535.0f);

  c.Set(uint16_t{65535}, uint16_t{0}, uint16_t{0}, uint16_t{65535});
  EXPECT_EQ(c.rgbaF[0], 1.0f);
  EXPECT_EQ(c.rgbaF[1], 0.0f);
  EXPECT_EQ(c.rgbaF[2], 0.0f);
  EXPECT_EQ(c.rgbaF[3], 1.0f);
  EXPECT_EQ((std::array{c.bgra8[0], c.bgra8[1], c.bgra8[2], c.bgra8[3]}), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(c.gray16, (65535 * 9798) >> 15);
  EXPECT_EQ(c.gray8, c.gray16 >> 8);
}

TEST(TIEColor, FloatSettersRoundTiesToEvenAndSaturate) {
  struct Case {
    float grey;
    int gray8;
    int gray16;
  };
  // 127.5 and 32767.5 both round to the even neighbour. A rounded result out of range on either
  // side becomes the maximum, so -0.1 gives 255, while -0.001 * 255 = -0.255 rounds to 0 first and
  // stays 0.
  for (const Case k : {Case{0.5f, 128, 32768}, Case{1.5f, 255, 65535}, Case{-0.1f, 255, 65535},
                       Case{-0.001f, 0, 65535}, Case{1.0f, 255, 65535}, Case{0.0f, 0, 0}}) {
    const STIEColor c(k.grey, 1.0f);
    EXPECT_EQ(c.gray8, k.gray8) << k.grey;
    EXPECT_EQ(c.bgra8[1], k.gray8) << k.grey;
    EXPECT_EQ(c.gray16, k.gray16) << k.grey;
    EXPECT_EQ(c.grayF, k.grey);  // stored unclamped
    EXPECT_EQ(c.alpha8, 255);
  }
  const STIEColor c(1.0f, 0.0f, 0.0f, 0.5f);
  EXPECT_EQ(c.grayF, 0.299f);
  EXPECT_EQ(c.gray8, 76);  // 76.245 rounded
  EXPECT_EQ(c.bgra8[2], 255);
  EXPECT_EQ(c.alpha8, 128);
  EXPECT_EQ(c.alpha16, 32768);
}

TEST(TIEColor, CopiesValuesAndKeepsItsOwnPointers) {
  STIEColor a(uint8_t{10}, uint8_t{20}, uint8_t{30}, uint8_t{40});
  STIEColor b(a);
  STIEColor c;
  c = a;
  // Changing the source after copying shows that the copies hold their own values.
  a.Set(uint8_t{99}, uint8_t{99});
  for (const STIEColor* copy : {&b, &c}) {
    ExpectPointersInto(*copy);
    EXPECT_EQ(copy->bgra8[0], 30);
    EXPECT_EQ(copy->alpha8, 40);
    EXPECT_EQ(copy->alpha16, 40 * 257);
    EXPECT_EQ(copy->rgbaF[0], 10.0f / 255.0f);
    EXPECT_EQ(*copy->pBGR8, 30);
  }
}

}  // namespace
