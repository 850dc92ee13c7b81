// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/buffer_operations.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(BufferOp, SetCReadsTheColourInTheBuffersFormat) {
  const STIEColor colour(uint8_t{200}, uint8_t{100}, uint8_t{50}, uint8_t{255});
  std::vector<uint8_t> bgr(2 * 2 * 3);
  BufferOp_SetC(colour, bgr.data(), 6, 2, 2, TIEImageBufferType_BGR8);
  EXPECT_EQ(bgr, (std::vector<uint8_t>{50, 100, 200, 50, 100, 200, 50, 100, 200, 50, 100, 200}));
  std::vector<uint16_t> grey(3);
  BufferOp_SetC(colour, grey.data(), 6, 3, 1, TIEImageBufferType_Gray16);
  EXPECT_EQ(grey, (std::vector<uint16_t>{124 * 257, 124 * 257, 124 * 257}));
  std::vector<float> rgba(4, -1.0f);
  BufferOp_SetC(colour, rgba.data(), 16, 1, 1, TIEImageBufferType_RGBAF);
  EXPECT_EQ(rgba[0], 200.0f / 255.0f);
  EXPECT_EQ(rgba[3], 1.0f);
}

TEST(BufferOp, MirrorFlags) {
  const std::vector<uint16_t> source = {1, 2, 3, 4, 5, 6};  // 3 × 2 grey
  struct Case { int left_right; int top_bottom; std::vector<uint16_t> expected; };
  for (const Case& c : {Case{0, 0, {1, 2, 3, 4, 5, 6}}, Case{1, 0, {3, 2, 1, 6, 5, 4}},
                        Case{0, 7, {4, 5, 6, 1, 2, 3}}, Case{-1, 1, {6, 5, 4, 3, 2, 1}}}) {
    std::vector<uint16_t> target(6);
    BufferOp_Mirror(source.data(), 6, target.data(), 6, 3, 2, TIEImageBufferType_Gray16, c.left_right, c.top_bottom);
    EXPECT_EQ(target, c.expected) << c.left_right << " " << c.top_bottom;
  }
}

TEST(BufferOp, PremultiplyAndDemultiplyDocumentedValues) {
  struct Case { TIEImageBufferType type; uint32_t value; uint32_t alpha; uint32_t premultiplied; uint32_t demultiplied; };
  for (const Case c : {Case{TIEImageBufferType_Gray8, 200, 128, 100, 255}, Case{TIEImageBufferType_Gray8, 100, 128, 50, 199},
                       Case{TIEImageBufferType_Gray8, 60, 50, 12, 255}, Case{TIEImageBufferType_Gray8, 60, 0, 0, 0},
                       Case{TIEImageBufferType_Gray16, 65535, 32768, 32768, 65535},
                       Case{TIEImageBufferType_Gray16, 40000, 30000, 18310, 65535},
                       Case{TIEImageBufferType_Gray16, 1000, 0, 0, 0}}) {
    const bool bytes = c.type == TIEImageBufferType_Gray8;
    uint16_t value16 = static_cast<uint16_t>(c.value), alpha16 = static_cast<uint16_t>(c.alpha);
    uint8_t value8 = static_cast<uint8_t>(c.value), alpha8 = static_cast<uint8_t>(c.alpha);
    void* value = bytes ? static_cast<void*>(&value8) : &value16;
    const void* alpha = bytes ? static_cast<void*>(&alpha8) : &alpha16;
    BufferOp_Premultiply(value, 4, alpha, 4, 1, 1, c.type);
    EXPECT_EQ(bytes ? value8 : value16, c.premultiplied) << c.value << " " << c.alpha;
    value8 = static_cast<uint8_t>(c.value);
    value16 = static_cast<uint16_t>(c.value);
    BufferOp_Demultiply(value, 4, alpha, 4, 1, 1, c.type);
    EXPECT_EQ(bytes ? value8 : value16, c.demultiplied) << c.value << " " << c.alpha;
  }
}

TEST(BufferOp, CopyVariantsWriteAlphaAndKeepTheSpareFloat) {
  const uint8_t image[3] = {200, 100, 50};
  const uint8_t alpha = 128;
  uint8_t out[3] = {}, out_alpha = 7;
  BufferOp_PremultiplyCopy(image, 3, &alpha, 1, out, 3, nullptr, 1, 1, 1, TIEImageBufferType_BGR8);
  EXPECT_EQ(out[0], 100);
  EXPECT_EQ(out[2], 25);
  EXPECT_EQ(out_alpha, 7);
  BufferOp_PremultiplyCopy(image, 3, &alpha, 1, out, 3, &out_alpha, 1, 1, 1, TIEImageBufferType_BGR8);
  EXPECT_EQ(out_alpha, 128);

  const float rgba[8] = {0.5f, 0.25f, 1.0f, 9.0f, 0.5f, 0.5f, 0.5f, 9.0f};
  const float alphas[2] = {0.5f, 0.0f};
  float result[8] = {0, 0, 0, 3.0f, 0, 0, 0, 3.0f}, result_alpha[2] = {-1, -1};
  BufferOp_PremultiplyCopy(rgba, 32, alphas, 8, result, 32, nullptr, 8, 2, 1, TIEImageBufferType_RGBAF);
  EXPECT_EQ(result[0], 0.25f);
  EXPECT_EQ(result[2], 0.5f);
  EXPECT_EQ(result[3], 3.0f);
  BufferOp_DemultiplyCopy(rgba, 32, alphas, 8, result, 32, result_alpha, 8, 2, 1, TIEImageBufferType_RGBAF);
  EXPECT_EQ(result[0], 1.0f);
  EXPECT_EQ(result[1], 0.5f);
  EXPECT_EQ(result[4], 0.0f);  // alpha 0 gives 0
  EXPECT_EQ(result[7], 3.0f);
  EXPECT_EQ(result_alpha[0], 0.5f);
  EXPECT_EQ(result_alpha[1], 0.0f);
  float in_place[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  BufferOp_Demultiply(in_place, 16, alphas, 8, 1, 1, TIEImageBufferType_RGBAF);  // float formats stay
  EXPECT_EQ(in_place[0], 0.5f);
}

// Every 8-bit value and alpha: premultiplication rounds the product, demultiplication the
// quotient (capped), both from the integer formulas.
TEST(BufferOp, EveryEightBitPairAgainstIntegerFormulas) {
  std::vector<uint8_t> values(256 * 256), alphas(256 * 256), products(256 * 256), quotients(256 * 256);
  for (int i = 0; i < 256 * 256; ++i) {
    values[i] = static_cast<uint8_t>(i & 0xFF);
    alphas[i] = static_cast<uint8_t>(i >> 8);
  }
  BufferOp_PremultiplyCopy(values.data(), 256, alphas.data(), 256, products.data(), 256, nullptr, 0, 256, 256,
                           TIEImageBufferType_Gray8);
  BufferOp_DemultiplyCopy(values.data(), 256, alphas.data(), 256, quotients.data(), 256, products.data(), 256, 256,
                          256, TIEImageBufferType_Gray8);
  EXPECT_EQ(products, alphas);  // the destination alpha is a copy
  std::vector<uint8_t> premultiplied(values);
  BufferOp_Premultiply(premultiplied.data(), 256, alphas.data(), 256, 256, 256, TIEImageBufferType_Gray8);
  for (int i = 0; i < 256 * 256; ++i) {
    const int v = values[i], a = alphas[i];
    ASSERT_EQ(premultiplied[i], (v * a * 2 + 255) / 510) << v << " " << a;
    if (a == 0) ASSERT_EQ(quotients[i], 0);
    else ASSERT_LE(std::abs(quotients[i] - std::min(255.0, 255.0 * v / a)), 0.5 + 1e-3) << v << " " << a;
  }
}

TEST(BufferOp, CountHistogramData) {
  const uint8_t pixels[6] = {10, 20, 30, 0, 0, 255};
  SHistogramData histogram{};
  BufferOp_CountHistogramData(pixels, 6, nullptr, 0, nullptr, 0, 2, 1, TIEImageBufferType_BGR8, histogram, 0);
  EXPECT_EQ(histogram.pixelCount, 2);
  EXPECT_EQ(histogram.blue[10], 1.0);
  EXPECT_EQ(histogram.blue[0], 1.0);
  EXPECT_EQ(histogram.green[20], 1.0);
  EXPECT_EQ(histogram.red[30], 1.0);
  EXPECT_EQ(histogram.red[255], 1.0);
  EXPECT_EQ(histogram.luminance[21], 1.0);
  EXPECT_EQ(histogram.luminance[76], 1.0);

  const uint8_t mask[2] = {0, 200};
  SHistogramData masked{};
  BufferOp_CountHistogramData(pixels, 6, nullptr, 0, mask, 2, 2, 1, TIEImageBufferType_BGR8, masked, 0);
  EXPECT_EQ(masked.pixelCount, 1);
  EXPECT_EQ(masked.red[255], 1.0);
  EXPECT_EQ(masked.red[30], 0.0);

  // 16-bit grey by its high byte; alpha 0 is skipped; demultiplied values are counted.
  const uint16_t grey[3] = {0x12FF, 0x4000, 0x8000};
  const uint16_t alpha[3] = {65535, 0, 32768};
  SHistogramData words{};
  BufferOp_CountHistogramData(grey, 6, alpha, 6, nullptr, 0, 3, 1, TIEImageBufferType_Gray16, words, 1);
  EXPECT_EQ(words.pixelCount, 2);
  EXPECT_EQ(words.luminance[0x12], 1.0);
  EXPECT_EQ(words.luminance[0xFF], 1.0);  // 0x8000 / 0.5 saturates at 65535
  SHistogramData floats{};
  const float value = 0.5f;
  BufferOp_CountHistogramData(&value, 4, nullptr, 0, nullptr, 0, 1, 1, TIEImageBufferType_GrayF, floats, 0);
  EXPECT_EQ(floats.pixelCount, 0);
}

// Counts of a random colour image under a mask (bytes below 128 leave a pixel out), and of a grey
// one under an alpha (0 leaves it out), as OpenCV's histogram counts the same pixels.
TEST(BufferOp, HistogramCountsAgreeWithOpenCv) {
  constexpr int kWidth = 97, kHeight = 61;
  cv::RNG random(37);
  cv::Mat colour(kHeight, kWidth, CV_8UC3), grey(kHeight, kWidth, CV_8UC1), mask(kHeight, kWidth, CV_8UC1);
  random.fill(colour, cv::RNG::UNIFORM, 0, 256);
  random.fill(grey, cv::RNG::UNIFORM, 0, 256);
  random.fill(mask, cv::RNG::UNIFORM, 0, 3);
  mask *= 100;  // 0, 100 or 200
  cv::Mat selected;
  cv::threshold(mask, selected, 127, 255, cv::THRESH_BINARY);
  const auto counts = [](const cv::Mat& image, int channel, const cv::Mat& where) {
    cv::Mat histogram;
    const int bins = 256;
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::calcHist(&image, 1, &channel, where, histogram, 1, &bins, ranges);
    return histogram;
  };
  SHistogramData data{};
  BufferOp_CountHistogramData(colour.data, static_cast<int>(colour.step), nullptr, 0, mask.data,
                              static_cast<int>(mask.step), kWidth, kHeight, TIEImageBufferType_BGR8, data, 0);
  EXPECT_EQ(data.pixelCount, cv::countNonZero(selected));
  const double* channels[3] = {data.blue, data.green, data.red};
  for (int c = 0; c < 3; ++c) {
    const cv::Mat expected = counts(colour, c, selected);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(channels[c][v], expected.at<float>(v)) << c << " " << v;
  }
  SHistogramData grey_data{};
  BufferOp_CountHistogramData(grey.data, static_cast<int>(grey.step), mask.data, static_cast<int>(mask.step),
                              nullptr, 0, kWidth, kHeight, TIEImageBufferType_Gray8, grey_data, 0);
  const cv::Mat expected = counts(grey, 0, mask);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(grey_data.luminance[v], expected.at<float>(v)) << v;
}

TEST(BufferOp, MulByStrideDirection) {
  // Top-down through the image primitive, bottom-up through the product table: the same products.
  std::vector<uint8_t> source = {255, 100, 0, 17}, target = {128, 100, 200, 255};
  std::vector<uint8_t> flipped = target;
  BufferOp_Mul(source.data(), 2, target.data(), 2, 2, 2, TIEImageBufferType_Gray8);
  EXPECT_EQ(target, (std::vector<uint8_t>{128, 39, 0, 17}));
  BufferOp_Mul(source.data() + 2, -2, flipped.data() + 2, -2, 2, 2, TIEImageBufferType_Gray8);
  EXPECT_EQ(flipped, (std::vector<uint8_t>{128, 39, 0, 17}));
  std::vector<uint16_t> words = {65535, 40000}, factors = {32768, 65534};
  BufferOp_Mul(factors.data() + 1, -2, words.data() + 1, -2, 1, 2, TIEImageBufferType_Gray16);
  EXPECT_EQ(words, (std::vector<uint16_t>{32768, 39999}));  // truncated
  std::vector<float> floats = {0.5f}, float_factors = {0.25f};
  BufferOp_Mul(float_factors.data(), 4, floats.data(), 4, 1, 1, TIEImageBufferType_GrayF);
  EXPECT_EQ(floats[0], 0.125f);
  std::vector<uint8_t> colour = {1, 2, 3};
  BufferOp_Mul(colour.data(), 3, colour.data(), 3, 1, 1, TIEImageBufferType_BGR8);
  EXPECT_EQ(colour, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(BufferOp, NotInvertsIntegerFormats) {
  std::vector<uint16_t> words = {0x1234, 0xFFFF, 0};
  BufferOp_Not(words.data(), 6, 3, 1, TIEImageBufferType_Gray16);
  EXPECT_EQ(words, (std::vector<uint16_t>{0xEDCB, 0, 0xFFFF}));
  std::vector<uint16_t> copy(3);
  BufferOp_NotCopy(words.data(), 6, copy.data(), 6, 1, 1, TIEImageBufferType_BGR16);
  EXPECT_EQ(copy, (std::vector<uint16_t>{0x1234, 0xFFFF, 0}));
  float value = 0.5f;
  BufferOp_Not(&value, 4, 1, 1, TIEImageBufferType_GrayF);
  EXPECT_EQ(value, 0.5f);
}

TEST(BufferOp, IsMonotone) {
  STIEColor colour;
  const uint16_t same[4] = {700, 700, 700, 700};
  EXPECT_EQ(BufferOp_IsMonotone(same, 2, 2, 4, TIEImageBufferType_Gray16, colour), 1);
  EXPECT_EQ(colour.gray16, 700);
  EXPECT_EQ(colour.alpha16, 65535);
  const uint8_t differ[4] = {5, 5, 5, 6};
  EXPECT_EQ(BufferOp_IsMonotone(differ, 2, 2, 2, TIEImageBufferType_Gray8, colour), 0);
  // Only the rectangle counts: the byte beyond each row is not part of it.
  EXPECT_EQ(BufferOp_IsMonotone(differ, 1, 2, 2, TIEImageBufferType_Gray8, colour), 1);
  const float nans[2] = {NAN, NAN};
  EXPECT_EQ(BufferOp_IsMonotone(nans, 2, 1, 8, TIEImageBufferType_GrayF, colour), 0);

  STIEColor untouched(uint8_t{1}, uint8_t{2});
  const uint8_t bgr[3] = {9, 9, 9};
  EXPECT_EQ(BufferOp_IsMonotone(bgr, 1, 1, 3, TIEImageBufferType_BGR8, untouched), 0);
  EXPECT_EQ(untouched.gray8, 1);
  EXPECT_EQ(BufferOp_IsMonotone(nullptr, 0, 4, 4, TIEImageBufferType_Gray8, untouched), 0);  // never read
  EXPECT_EQ(untouched.gray8, 1);
}

}  // namespace

namespace {

TEST(BufferOp, ArithmeticReadsTheColourLikeFills) {
  const STIEColor colour(uint8_t{200}, uint8_t{100}, uint8_t{50}, uint8_t{128});
  std::vector<uint8_t> bgr = {100, 100, 100};
  BufferOp_AddC(colour, bgr.data(), 3, 1, 1, TIEImageBufferType_BGR8);
  EXPECT_EQ(bgr, (std::vector<uint8_t>{150, 200, 255}));
  BufferOp_SubC(colour, bgr.data(), 3, 1, 1, TIEImageBufferType_BGR8);
  EXPECT_EQ(bgr, (std::vector<uint8_t>{100, 100, 55}));
  std::vector<float> rgba = {1.0f, 1.0f, 1.0f, 1.0f};
  BufferOp_MulC(colour, rgba.data(), 16, 1, 1, TIEImageBufferType_RGBAF);
  EXPECT_EQ(rgba[0], 200.0f / 255.0f);
  EXPECT_EQ(rgba[3], 128.0f / 255.0f);  // the alpha goes to the spare channel

  std::vector<uint16_t> words = {1000, 65000}, addend = {500, 1000};
  BufferOp_Add(addend.data(), 4, words.data(), 4, 2, 1, TIEImageBufferType_Gray16);
  EXPECT_EQ(words, (std::vector<uint16_t>{1500, 65535}));
  BufferOp_Sub(words.data(), 4, addend.data(), 4, 2, 1, TIEImageBufferType_Gray16);
  EXPECT_EQ(addend, (std::vector<uint16_t>{0, 0}));
}

}  // namespace
