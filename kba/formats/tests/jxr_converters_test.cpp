// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG XR macroblock converters on hand-made blocks: partial blocks at the right and
// bottom edges, the value rules at their limits, and a stop asked by the progress callback.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "kba/formats/jxr_converters.h"
#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"
#include "tests/support/started_library.h"

namespace {

// Feeds hand-made words and rows straight to the converters, without decoding a codestream, and
// reads the results back from image memory. Context builds a decode context around real images:
// its refs own them while the plane holds bare handles, so a Context must outlive the conversion
// that uses it. Two tests convert single blocks of 256 pixels with JxrConvertImageBlock, and the
// last sends a whole picture through JxrConvertRows.
class JxrConverters : public StartedLibrary {};

// Float samples travel as raw bit patterns in 32-bit words: 0.5f goes in as 0x3F000000, not as a
// converted integer.
uint32_t FloatWord(float value) { return std::bit_cast<uint32_t>(value); }

uint16_t Sample16(HIMAGE image, int x, int y_from_top, int index) {
  const BYTE* p = KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y_from_top) * KIMGetScanBytes(image);
  const int pixel = KIMbpp(image) / 8;
  // Samples are little-endian and two bytes apart: at 48 bits a pixel, x = 1 with index = 2 reads
  // bytes 10 and 11 of the scan line.
  return static_cast<uint16_t>(p[x * pixel + 2 * index] | p[x * pixel + 2 * index + 1] << 8);
}

struct Context {
  tagJXRDecodeContext plane;
  KimImageRef image;
  KimImageRef alpha;
  Context(int width, int height, int depth, int alpha_depth, int channels, bool interleaved) {
    image.Reset(KimCreateImageEx(width, height, depth, 1, 0));
    if (alpha_depth) alpha.Reset(KimCreateImageEx(width, height, alpha_depth, 1, 0));
    plane.width = width;
    plane.height = height;
    plane.image = image.Get();
    plane.alpha = alpha.Get();
    plane.channels = channels;
    plane.alphaInterleaved = interleaved;
    // Rounds up so that partial blocks count: 17 x 17 gives 2 * 2 = 4 blocks, 1024 x 1024 gives 64
    // * 64 = 4096.
    plane.blocksTotal = ((width + 15) / 16) * ((height + 15) / 16);
  }
};

TEST_F(JxrConverters, EdgeBlocksWriteOnlyTheirPixels) {
  Context context(17, 17, 8, 0, 1, false);
  const std::vector<uint32_t> words(256, 200);
  // Block (1, 1) covers just pixel (16, 16) here, although all 256 words hold 200. The pixels to
  // its left and above it belong to other blocks and must stay 0.
  ASSERT_EQ(JxrConvertImageBlock(context.plane, *JxrFindPixelFormat(0x08), 1, 1, words.data()), 0);
  const BYTE* bits = KIMGetBits(context.image.Get());
  const int stride = KIMGetScanBytes(context.image.Get());
  // Row 16 from the top is the bottom scan line.
  EXPECT_EQ(bits[16], 200);
  EXPECT_EQ(bits[15], 0);
  EXPECT_EQ(bits[stride + 16], 0);
}

TEST_F(JxrConverters, ValueRulesAtTheirLimits) {
  struct Case {
    const char* name;
    uint8_t format;
    std::vector<uint32_t> pixel;  // the words of the first pixel
    int channels;
    bool interleaved;
    std::vector<int> expected;    // blue, green, red (or the grey sample), then alpha
  };
  // In fixed point 8192 is 1.0, and results clamp to 0..65535. An RGBE mantissa of 1 at exponent
  // 136 is exactly 1.0. Premultiplied colours are divided by alpha: 0.25 / 0.5 = 0.5, and 32767.5
  // rounds to 32768; alpha 0 gives 0. Half 0x3800 is 0.5 in red, so it comes out last.
  const Case cases[] = {
      {"fixed 1.0", 0x13, {8192}, 1, false, {65535}},
      {"fixed -1", 0x13, {static_cast<uint32_t>(-1)}, 1, false, {0}},
      {"fixed 2.0", 0x13, {16384}, 1, false, {65535}},
      {"RGBE exponent 0", 0x3D, {1, 1, 1, 0}, 4, false, {0, 0, 0}},
      {"RGBE exponent 136", 0x3D, {1, 0, 1, 136}, 4, false, {65535, 0, 65535}},
      {"premultiplied float, alpha 0", 0x1A, {FloatWord(0.25f), FloatWord(0.25f), FloatWord(0.25f), FloatWord(0)}, 4,
       true, {0, 0, 0, 0}},
      {"premultiplied float, alpha 0.5", 0x1A,
       {FloatWord(0.25f), FloatWord(0.25f), FloatWord(0.25f), FloatWord(0.5f)}, 4, true, {32768, 32768, 32768, 32768}},
      {"half 0.5", 0x3B, {0x3800, 0x3C00, 0}, 3, false, {0, 65535, 32768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JxrPixelFormat& format = *JxrFindPixelFormat(c.format);
    Context context(1, 1, format.mainDepth, c.interleaved ? format.alphaDepth : 0, c.channels, c.interleaved);
    std::vector<uint32_t> words(256 * c.channels);
    std::copy(c.pixel.begin(), c.pixel.end(), words.begin());
    ASSERT_EQ(JxrConvertImageBlock(context.plane, format, 0, 0, words.data()), 0);
    const size_t colours = format.mainDepth == 16 ? 1 : 3;
    for (size_t i = 0; i < colours; ++i) EXPECT_EQ(Sample16(context.image.Get(), 0, 0, static_cast<int>(i)), c.expected[i]);
    // A case that expects alpha must be interleaved, since the Context above gets an alpha image
    // only then.
    if (c.expected.size() > colours) {
      EXPECT_EQ(Sample16(context.alpha.Get(), 0, 0, 0), c.expected[colours]);
    }
  }
}

TEST_F(JxrConverters, AStopAtTheFirstReportEndsTheConversion) {
  // Enough blocks that the first worker, which alone reports, converts some of them.
  constexpr int kSide = 1024;
  Context context(kSide, kSide, 8, 0, 1, false);
  context.plane.progress = [](int, int, void*) { return -1; };
  JxrRows rows;
  rows.width = kSide;
  rows.height = kSide;
  rows.stride = kSide;
  rows.Allocate(kSide * kSide);
  std::fill_n(rows.bytes.get(), kSide * kSide, 7);
  const JxrPixelFormat& grey = *JxrFindPixelFormat(0x08);
  EXPECT_EQ(JxrConvertRows(rows, grey.rows, grey, false, context.plane), -6);
  EXPECT_LT(context.plane.blocksDone.load(), context.plane.blocksTotal);
}

}  // namespace
