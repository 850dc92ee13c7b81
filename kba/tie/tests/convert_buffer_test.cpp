// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/convert_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The documented rules written out once more, in wider arithmetic where that is exact.
int GreyModel(int r, int g, int b) { return static_cast<int>((int64_t{r} * 9798 + int64_t{g} * 19234 + int64_t{b} * 3736) >> 15); }
// Adds the weighted channels in the order red, green, blue, because the tests compare floats for
// equality and another order could round differently. The volatile total is stored and reloaded as
// a float between the steps, so extra precision is not carried into the next addition.
float FloatGreyModel(float r, float g, float b) {
  volatile float sum = r * 0.299f;
  sum = sum + g * 0.587f;
  return sum + b * 0.114f;
}
// Multiplies in float first, so the product is rounded as a float before the work in double.
// Whatever rounds below 0 or above maximum becomes maximum, so -0.1f with 255 gives 255 but
// -0.001f gives 0. The argument must not be NaN, which would pass both comparisons and reach the
// cast.
int FloatToIntModel(float x, int maximum) {
  const double scaled = static_cast<double>(x * static_cast<float>(maximum));
  double rounded = std::floor(scaled + 0.5);
  // floor(x + 0.5) sends ties up, so 2.5 becomes 3 and this steps back to the even 2; 127.5
  // becomes 128, which is even already and stays.
  if (rounded - scaled == 0.5 && std::fmod(rounded, 2.0) != 0.0) rounded -= 1.0;  // ties to even
  return rounded < 0 || rounded > maximum ? maximum : static_cast<int>(rounded);
}

// Converts one pixel and returns it, so the target format must fit in one T. With a single row the
// strides of 64 do not matter, and initial comes back if nothing is written.
template <typename T>
T Convert1(TIEImageBufferType from, const void* pixel, TIEImageBufferType to, T initial = T{}) {
  T out = initial;
  ConvertBuffer(const_cast<void*>(pixel), 64, from, &out, 64, to, 1, 1);
  return out;
}

TEST(ConvertBuffer, DocumentedPixels) {
  const uint8_t bgr8[3] = {50, 100, 200};
  EXPECT_EQ(Convert1<uint8_t>(TIEImageBufferType_BGR8, bgr8, TIEImageBufferType_Gray8), 124);
  // The 16-bit grey comes from the 8-bit one: 124 * 257 = 31868.
  EXPECT_EQ(Convert1<uint16_t>(TIEImageBufferType_BGR8, bgr8, TIEImageBufferType_Gray16), 31868);
  const uint16_t red16[3] = {0, 0, 65535};
  EXPECT_EQ(Convert1<uint8_t>(TIEImageBufferType_BGR16, red16, TIEImageBufferType_Gray8), 76);
  // (65535 * 9798) >> 15 = 19595, whose high byte is the 76 above.
  EXPECT_EQ(Convert1<uint16_t>(TIEImageBufferType_BGR16, red16, TIEImageBufferType_Gray16), 19595);
  const uint8_t blue8[3] = {255, 0, 0}, red8[3] = {0, 0, 255};
  EXPECT_EQ(Convert1<float>(TIEImageBufferType_BGR8, blue8, TIEImageBufferType_GrayF), 0.114f);
  EXPECT_EQ(Convert1<float>(TIEImageBufferType_BGR8, red8, TIEImageBufferType_GrayF), 0.299f);
  struct FloatCase { float value; int to8; int to16; };
  // NaN goes to the maximum, as values out of range do.
  for (const FloatCase c : {FloatCase{0.5f, 128, 32768}, FloatCase{1.2f, 255, 65535},
                            FloatCase{-0.1f, 255, 65535}, FloatCase{-0.001f, 0, 65535},
                            FloatCase{NAN, 255, 65535}}) {
    EXPECT_EQ(Convert1<uint8_t>(TIEImageBufferType_GrayF, &c.value, TIEImageBufferType_Gray8), c.to8) << c.value;
    EXPECT_EQ(Convert1<uint16_t>(TIEImageBufferType_GrayF, &c.value, TIEImageBufferType_Gray16), c.to16) << c.value;
  }
  // The low byte is dropped; rounding would have given 0x13.
  const uint16_t grey16 = 0x12FF;
  EXPECT_EQ(Convert1<uint8_t>(TIEImageBufferType_Gray16, &grey16, TIEImageBufferType_Gray8), 0x12);
}

TEST(ConvertBuffer, SpareFloatIsNeverReadNorWritten) {
  const float rgba[4] = {1.0f, 0.0f, 0.0f, 7.0f};
  uint8_t bgr[3] = {};
  ConvertBuffer(const_cast<float*>(rgba), 16, TIEImageBufferType_RGBAF, bgr, 3, TIEImageBufferType_BGR8, 1, 1);
  EXPECT_EQ(bgr[0], 0);
  EXPECT_EQ(bgr[1], 0);
  EXPECT_EQ(bgr[2], 255);
  // The marker 3.0f in the fourth float must survive each conversion into this pixel.
  float back[4] = {9, 9, 9, 3.0f};
  ConvertBuffer(bgr, 3, TIEImageBufferType_BGR8, back, 16, TIEImageBufferType_RGBAF, 1, 1);
  EXPECT_EQ(back[0], 1.0f);
  EXPECT_EQ(back[1], 0.0f);
  EXPECT_EQ(back[2], 0.0f);
  EXPECT_EQ(back[3], 3.0f);
  const float grey = 0.25f;
  ConvertBuffer(const_cast<float*>(&grey), 4, TIEImageBufferType_GrayF, back, 16, TIEImageBufferType_RGBAF, 1, 1);
  EXPECT_EQ(back[0], 0.25f);
  EXPECT_EQ(back[2], 0.25f);
  EXPECT_EQ(back[3], 3.0f);
}

TEST(ConvertBuffer, ConvertsNothingForEqualOrUnknownTypesOrEmptyRectangles) {
  // Source and destination start with different values, so a copied byte would show. Equal types
  // convert nothing, not even as a plain copy, and a negative height counts as empty.
  std::vector<uint8_t> source(300, 77), destination(300, 5);
  ConvertBuffer(source.data(), 30, TIEImageBufferType_BGR8, destination.data(), 30, TIEImageBufferType_BGR8, 10, 10);
  ConvertBuffer(source.data(), 30, TIEImageBufferType_BGR8, destination.data(), 30,
                static_cast<TIEImageBufferType>(0x802), 10, 10);
  ConvertBuffer(source.data(), 30, TIEImageBufferType_BGR8, destination.data(), 30, TIEImageBufferType_Gray8, 0, 10);
  ConvertBuffer(source.data(), 30, TIEImageBufferType_BGR8, destination.data(), 30, TIEImageBufferType_Gray8, 10, -1);
  for (uint8_t byte : destination) ASSERT_EQ(byte, 5);
}

// Every 8-bit colour, one blue value per 256 × 256 buffer, into each other format, against
// the rules; the bottom-up destination (negative stride) checks the row addressing too.
TEST(ConvertBuffer, EveryEightBitColourMatchesTheRules) {
  std::vector<uint8_t> source(256 * 256 * 3);
  std::vector<uint8_t> grey8(256 * 256);
  std::vector<uint16_t> grey16(256 * 256), bgr16(256 * 256 * 3);
  // -1.0f marks the spare fourth float, which must be unchanged after all 256 rounds.
  std::vector<float> greyF(256 * 256), rgbaF(256 * 256 * 4, -1.0f);
  for (int blue = 0; blue < 256; ++blue) {
    for (int i = 0; i < 256 * 256; ++i) {
      source[i * 3] = static_cast<uint8_t>(blue);
      // Column is green and row is red, so with the outer blue loop the buffers see all 256 * 256
      // * 256 colours.
      source[i * 3 + 1] = static_cast<uint8_t>(i & 0xFF);
      source[i * 3 + 2] = static_cast<uint8_t>(i >> 8);
    }
    // The pointer names the last row and the stride of -256 steps back, so source row 0 lands in
    // row 255, which is why the check reads row 255 - y.
    ConvertBuffer(source.data(), 768, TIEImageBufferType_BGR8, grey8.data() + 255 * 256, -256,
                  TIEImageBufferType_Gray8, 256, 256);
    // Strides count bytes whatever the element type: 256 pixels of two bytes are 512.
    ConvertBuffer(source.data(), 768, TIEImageBufferType_BGR8, grey16.data(), 512, TIEImageBufferType_Gray16, 256, 256);
    ConvertBuffer(source.data(), 768, TIEImageBufferType_BGR8, bgr16.data(), 1536, TIEImageBufferType_BGR16, 256, 256);
    ConvertBuffer(source.data(), 768, TIEImageBufferType_BGR8, greyF.data(), 1024, TIEImageBufferType_GrayF, 256, 256);
    ConvertBuffer(source.data(), 768, TIEImageBufferType_BGR8, rgbaF.data(), 4096, TIEImageBufferType_RGBAF, 256, 256);
    for (int i = 0; i < 256 * 256; ++i) {
      const int r = i >> 8, g = i & 0xFF, b = blue;
      const int y = i >> 8, x = i & 0xFF;
      const int grey = GreyModel(r, g, b);
      ASSERT_EQ(grey8[(255 - y) * 256 + x], grey) << r << " " << g << " " << b;
      ASSERT_EQ(grey16[i], grey * 257);
      ASSERT_EQ(bgr16[i * 3], b * 257);
      ASSERT_EQ(bgr16[i * 3 + 2], r * 257);
      ASSERT_EQ(greyF[i], FloatGreyModel(r / 255.0f, g / 255.0f, b / 255.0f)) << r << " " << g << " " << b;
      ASSERT_EQ(rgbaF[i * 4], r / 255.0f);
      ASSERT_EQ(rgbaF[i * 4 + 2], b / 255.0f);
      ASSERT_EQ(rgbaF[i * 4 + 3], -1.0f);
    }
  }
}

// Every grey value of 8 and 16 bits and a sweep of floats, through every destination.
TEST(ConvertBuffer, EveryGreyValueMatchesTheRules) {
  std::vector<uint16_t> values16(65536);
  for (int v = 0; v < 65536; ++v) values16[v] = static_cast<uint16_t>(v);
  // Sized for the widest use in this test: three bytes per pixel for BGR8 and four floats for
  // RGBAF.
  std::vector<uint8_t> to8(65536 * 3);
  std::vector<float> toF(65536 * 4, 0.0f);
  // All values sit in one row, so there is no next row to step to and a stride of 0 will do.
  ConvertBuffer(values16.data(), 0, TIEImageBufferType_Gray16, to8.data(), 0, TIEImageBufferType_Gray8, 65536, 1);
  for (int v = 0; v < 65536; ++v) ASSERT_EQ(to8[v], v >> 8);
  ConvertBuffer(values16.data(), 0, TIEImageBufferType_Gray16, toF.data(), 0, TIEImageBufferType_RGBAF, 65536, 1);
  for (int v = 0; v < 65536; ++v) ASSERT_EQ(toF[v * 4 + 1], v / 65535.0f);

  // 8-bit grey through floats and 16 bits comes back unchanged.
  std::vector<uint8_t> bytes(256), back(256);
  std::vector<uint16_t> words(256 * 3);
  for (int v = 0; v < 256; ++v) bytes[v] = static_cast<uint8_t>(v);
  ConvertBuffer(bytes.data(), 0, TIEImageBufferType_Gray8, toF.data(), 0, TIEImageBufferType_GrayF, 256, 1);
  ConvertBuffer(toF.data(), 0, TIEImageBufferType_GrayF, back.data(), 0, TIEImageBufferType_Gray8, 256, 1);
  EXPECT_EQ(back, bytes);
  // v becomes v * 257 in each channel, and because the weights add up to 32768 the grey is v * 257
  // again, whose high byte is v.
  ConvertBuffer(bytes.data(), 0, TIEImageBufferType_Gray8, words.data(), 0, TIEImageBufferType_BGR16, 256, 1);
  ConvertBuffer(words.data(), 0, TIEImageBufferType_BGR16, back.data(), 0, TIEImageBufferType_Gray8, 256, 1);
  EXPECT_EQ(back, bytes);

  std::vector<float> sweep(4001);
  // Runs from -0.5 to 1.5 in steps of 1/2000, so it meets negative values, zero at i = 1000, the
  // tie at 0.5 and values above 1.
  for (int i = 0; i <= 4000; ++i) sweep[i] = -0.5f + i / 2000.0f;
  std::vector<uint16_t> bgr(4001 * 3);
  ConvertBuffer(sweep.data(), 0, TIEImageBufferType_GrayF, bgr.data(), 0, TIEImageBufferType_BGR16, 4001, 1);
  ConvertBuffer(sweep.data(), 0, TIEImageBufferType_GrayF, to8.data(), 0, TIEImageBufferType_BGR8, 4001, 1);
  for (int i = 0; i <= 4000; ++i) {
    ASSERT_EQ(bgr[i * 3 + 1], FloatToIntModel(sweep[i], 65535)) << sweep[i];
    ASSERT_EQ(to8[i * 3 + 2], FloatToIntModel(sweep[i], 255)) << sweep[i];
  }
}

}  // namespace
