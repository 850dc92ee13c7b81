// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between 24-bit images and float pictures (exact for RGB, within one step for
// YUV, against ffmpeg's BT.601 studio-range conversion, saturated on the way back), and the
// copies and resizes of rectangles between images.
#include "kmo/engine/image_conversion.h"

#include <gtest/gtest.h>
#include <kba/image_scaling.h>

#include <cmath>
#include <cstdlib>

#include "kmo/engine/tests/engine_pictures.h"
#include "tests/support/test_support.h"

namespace {

using kmo_test::FloatPicture;
using kmo_test::Image;
using kmo_test::ImageOf;
using kmo_test::PixelsOf;

// A row has 37 * 3 = 111 bytes and is padded to 112, so a conversion that took the rows as
// contiguous would slip by one byte with each row.
constexpr int kWidth = 37, kHeight = 11;  // rows padded by one byte

TEST(ImageConversion, RgbFloatsRoundTripExactly) {
  const auto bytes = kmo_test::RandomBytes(kWidth * kHeight * 3, 1);
  Image image(ImageOf(kWidth, kHeight, bytes));
  // The fill of -7 lies outside the range the conversion produces, so a write to lane 3 would be
  // seen.
  FloatPicture floats(kWidth, kHeight, -7);
  ASSERT_EQ(KmoConvertHIMAGEToRGBFloat(image.handle, floats.data.get(), 255), 0);
  EXPECT_FLOAT_EQ(floats.at(0, 0)[0], bytes[0] / 255.0f) << "the top row comes first, blue in lane 0";
  EXPECT_FLOAT_EQ(floats.at(5, 3)[2], bytes[(3 * kWidth + 5) * 3 + 2] / 255.0f);
  EXPECT_EQ(floats.at(5, 3)[3], -7) << "lane 3 is not touched";
  Image back(KIMCreateImage(kWidth, kHeight, 24));
  ASSERT_EQ(KmoConvertRGBFloatToHIMAGE(back.handle, floats.data.get(), 255), 0);
  // Every random byte has to come back unchanged, so dividing by 255 and multiplying again must
  // not lose a step. PixelsOf leaves out the padding, which is not compared.
  EXPECT_EQ(PixelsOf(back.handle), bytes);
}

TEST(ImageConversion, YuvFloatsMatchFfmpegAndRoundTripWithinOneStep) {
  const auto bytes = kmo_test::RandomBytes(kWidth * kHeight * 3, 2);
  Image image(ImageOf(kWidth, kHeight, bytes));
  FloatPicture yuv(kWidth, kHeight);
  ASSERT_EQ(KmoConvertHIMAGEToYUVFloat(image.handle, yuv.data.get(), 255), 0);

  // ffmpeg reads R, G, B bytes and writes the Y, Cb and Cr planes.
  const auto dir = kelvo::test::MakeTempDir("yuv");
  std::string rgb;
  for (size_t i = 0; i < bytes.size(); i += 3) rgb += {char(bytes[i + 2]), char(bytes[i + 1]), char(bytes[i])};
  kelvo::test::WriteFileBytes(dir / "in.rgb", rgb);
  // The raw input has no header, so format and size are given. The 4:4:4 output keeps a Cb and a
  // Cr value for each pixel, which allows a comparison pixel by pixel without chroma averaging.
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/ffmpeg", {"-v", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                          std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i", (dir / "in.rgb").string(),
                          "-vf", "scale=out_color_matrix=bt601:out_range=tv", "-sws_flags", "accurate_rnd+full_chroma_int",
                          "-pix_fmt", "yuv444p", "-f", "rawvideo", "-y", (dir / "out.yuv").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string planes = kelvo::test::ReadFileBytes(dir / "out.yuv");
  ASSERT_EQ(planes.size(), size_t(kWidth) * kHeight * 3);
  // The file holds three whole planes one after another, while the float picture keeps Y, Cb and
  // Cr side by side; lane c is found c planes into the file.
  const size_t plane = size_t(kWidth) * kHeight;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = size_t(y) * kWidth + x;
      for (int c = 0; c < 3; ++c) {
        // Where char is signed, a byte of 200 would read as -56 without the cast.
        const int reference = static_cast<uint8_t>(planes[c * plane + i]);
        ASSERT_NEAR(yuv.at(x, y)[c] * 255, reference, 1.0) << x << "," << y << " lane " << c;
      }
    }
  }

  Image back(KIMCreateImage(kWidth, kHeight, 24));
  // The way back starts from the unrounded floats, so the step allowed below is for the two
  // conversions and not for storing YUV as bytes.
  ASSERT_EQ(KmoConvertYUVFloatToHIMAGE(back.handle, yuv.data.get(), 255), 0);
  const auto returned = PixelsOf(back.handle);
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_LE(std::abs(returned[i] - bytes[i]), 1) << i;
}

TEST(ImageConversion, BlackAndWhiteInStudioRange) {
  Image image(ImageOf(2, 1, {0, 0, 0, 255, 255, 255}));
  FloatPicture yuv(2, 1);
  KmoConvertHIMAGEToYUVFloat(image.handle, yuv.data.get(), 255);
  // In studio range black is Y 16 and white is Y 235, and a grey has both chroma values at 128.
  EXPECT_NEAR(yuv.at(0, 0)[0], 16 / 255.0, 1e-6);
  EXPECT_NEAR(yuv.at(0, 0)[1], 128 / 255.0, 1e-6);
  EXPECT_NEAR(yuv.at(0, 0)[2], 128 / 255.0, 1e-6);
  // White may be off by up to half a step, which is still nearest to 235.
  EXPECT_NEAR(yuv.at(1, 0)[0], 235 / 255.0, 0.5 / 255);
}

TEST(ImageConversion, OutOfRangeFloatsSaturate) {
  // Below zero stays black and above the top stays white instead of wrapping around.
  FloatPicture floats(2, 1);
  // Four floats make a pixel, so the fourth and the eighth value stand in lane 3 and do not reach
  // the image. The others lie at or beyond the ends: wrapped to a byte, -1 would turn into 255 and
  // 256 into 0.
  const float values[] = {-1.0f / 255, -0.5f, 0.5f / 255, 0, 1.5f, 256.0f / 255, 2.0f, 255.9f / 255};
  std::copy(values, values + 8, floats.data.get());
  Image image(KIMCreateImage(2, 1, 24));
  KmoConvertRGBFloatToHIMAGE(image.handle, floats.data.get(), 255);
  EXPECT_EQ(PixelsOf(image.handle), (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
  FloatPicture yuv(1, 1);
  // By the BT.601 formula Y 0 lies 16 steps below black, which gives about 1.164 * -16, or -19,
  // for each colour.
  const float dark[] = {0, 0.5f, 0.5f, 0};  // Y below studio black gives negative values
  std::copy(dark, dark + 4, yuv.data.get());
  Image from_yuv(KIMCreateImage(1, 1, 24));
  KmoConvertYUVFloatToHIMAGE(from_yuv.handle, yuv.data.get(), 255);
  EXPECT_EQ(PixelsOf(from_yuv.handle), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(ImageRects, CopiesClipAndRefuseUnequalSizes) {
  const auto source_bytes = kmo_test::RandomBytes(10 * 8 * 3, 3);
  Image source(ImageOf(10, 8, source_bytes));
  // Every byte of the target is 9, which marks the pixels that no copy has reached.
  Image target(ImageOf(6, 5, std::vector<uint8_t>(6 * 5 * 3, 9)));
  auto pixel = [](const std::vector<uint8_t>& bytes, int width, int x, int y) {
    return std::vector<uint8_t>(bytes.begin() + (y * width + x) * 3, bytes.begin() + (y * width + x) * 3 + 3);
  };
  // Both corners of a rectangle belong to it: the source is 4 by 4 pixels and the destination 3 by
  // 4. The copy does not scale, so it refuses them.
  EXPECT_EQ(CopyImageRect(source.handle, {0, 0, 3, 3}, target.handle, {0, 0, 2, 3}), E_INVALIDARG);
  EXPECT_EQ(PixelsOf(target.handle), std::vector<uint8_t>(6 * 5 * 3, 9)) << "a refused copy writes nothing";
  EXPECT_EQ(CopyImageRect(0, {0, 0, 1, 1}, target.handle, {0, 0, 1, 1}), E_INVALIDARG);

  // A one-pixel column is copied like any rectangle.
  ASSERT_EQ(CopyImageRect(source.handle, {4, 2, 4, 5}, target.handle, {1, 0, 1, 3}), 0);
  auto after = PixelsOf(target.handle);
  // Rows 2 to 5 of source column 4 arrive in rows 0 to 3 of target column 1.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(pixel(after, 6, 1, y), pixel(source_bytes, 10, 4, 2 + y)) << y;
  EXPECT_EQ(pixel(after, 6, 0, 0), (std::vector<uint8_t>(3, 9)));

  // A destination that starts left of and above the target keeps the pixels in step.
  ASSERT_EQ(CopyImageRect(source.handle, {2, 1, 6, 4}, target.handle, {-2, -1, 2, 2}), 0);
  after = PixelsOf(target.handle);
  for (int y = 0; y <= 2; ++y) {
    // The destination lies 4 left and 2 above the source, so target pixel (0, 0) must show source
    // pixel (4, 2). Clipping only the destination would put source pixel (2, 1) there.
    for (int x = 0; x <= 2; ++x) EXPECT_EQ(pixel(after, 6, x, y), pixel(source_bytes, 10, x + 4, y + 2)) << x << y;
  }
  // Column 3 lies just right of the rectangle, whose last column is 2.
  EXPECT_EQ(pixel(after, 6, 3, 0), (std::vector<uint8_t>(3, 9)));

  Image part(CreateImageFromRect(source.handle, {3, 2, 7, 6}));
  ASSERT_NE(part.handle, 0u);
  // Columns 3 to 7 are five pixels, as both ends count. The last pixel of the part, (4, 4), is
  // source pixel (7, 6).
  EXPECT_EQ(KIMWidth(part.handle), 5);
  EXPECT_EQ(pixel(PixelsOf(part.handle), 5, 4, 4), pixel(source_bytes, 10, 7, 6));
  EXPECT_EQ(CreateImageFromRect(0, {0, 0, 1, 1}), 0u);
}

TEST(ImageRects, ResizesARectangleIntoARectangle) {
  const auto source_bytes = kmo_test::PhotoLikeBytes(64, 48, 4);
  Image source(ImageOf(64, 48, source_bytes));
  Image target(ImageOf(40, 30, std::vector<uint8_t>(40 * 30 * 3, 200)));
  EXPECT_EQ(ResizeImageRect(source.handle, {0, 0, 64, 47}, target.handle, {0, 0, 9, 9}, 3), E_INVALIDARG)
      << "one column beyond the source";
  // Row 30 is one past the target's last row. Unlike the copy above, the resize does not clip a
  // rectangle that sticks out but refuses it.
  EXPECT_EQ(ResizeImageRect(source.handle, {0, 0, 63, 47}, target.handle, {0, 0, 9, 30}, 3), E_INVALIDARG);
  EXPECT_EQ(PixelsOf(target.handle), std::vector<uint8_t>(40 * 30 * 3, 200));

  // Whole into whole is the resampler's own result.
  Image whole(KIMCreateImage(40, 30, 24));
  ASSERT_EQ(ResizeImageRect(source.handle, {0, 0, 63, 47}, whole.handle, {0, 0, 39, 29}, 3), 0);
  Image direct(KIMCreateImage(40, 30, 24));
  ASSERT_TRUE(IPLResize(source.handle, direct.handle, 40, 30, 3, 0));
  // The rectangle version must add nothing of its own, so the comparison is exact.
  EXPECT_EQ(PixelsOf(whole.handle), PixelsOf(direct.handle));

  // A part into a part: the rest of the destination keeps its pixels.
  ASSERT_EQ(ResizeImageRect(source.handle, {8, 8, 39, 31}, target.handle, {5, 4, 20, 15}, 3), 0);
  // The expected part is made by cropping first and resizing afterwards. Equality then shows that
  // the filter reads no source pixels outside the rectangle, even at its edges.
  Image crop(CreateImageFromRect(source.handle, {8, 8, 39, 31}));
  // Columns 5 to 20 and rows 4 to 15 of the target are 16 by 12 pixels, half of the 32 by 24 crop.
  Image expected(KIMCreateImage(16, 12, 24));
  ASSERT_TRUE(IPLResize(crop.handle, expected.handle, 16, 12, 3, 0));
  const auto after = PixelsOf(target.handle);
  const auto wanted = PixelsOf(expected.handle);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 5 && x <= 20 && y >= 4 && y <= 15;
      for (int c = 0; c < 3; ++c) {
        const int value = after[(y * 40 + x) * 3 + c];
        // Inside the rectangle the position is taken relative to its corner (5, 4) and looked up
        // in the 16 pixel wide result; outside, the fill of 200 must still be there.
        const int expect = inside ? wanted[((y - 4) * 16 + x - 5) * 3 + c] : 200;
        ASSERT_EQ(value, expect) << x << "," << y;
      }
    }
  }
}

}  // namespace
