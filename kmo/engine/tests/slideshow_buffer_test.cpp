// SPDX-License-Identifier: GPL-3.0-or-later
// The frame buffer's two forms: made at the slideshow's frame size, converted once per write
// and only when asked for, size conflicts refused, and fills in both colour models.
#include "kmo/engine/slideshow_buffer.h"

#include <gtest/gtest.h>

#include "kmo/engine/fast_image_sizer.h"
#include "kmo/engine/tests/engine_pictures.h"

namespace {

// Owns the reference that comes with `new` and releases it at the end of the scope, also when an
// ASSERT leaves the test early.
struct Buffer {
  explicit Buffer(const SSlideshowFrameFormat* format) : buffer(new CSlideshowBuffer(format)) {}
  ~Buffer() { buffer->Release(); }
  CSlideshowBuffer* operator->() const { return buffer; }
  CSlideshowBuffer* buffer;
};

TEST(SlideshowBuffer, FormsTakeTheFrameSizeAndRefuseConflicts) {
  SSlideshowFrameFormat format{720, 576, CM_RGB};
  Buffer buffer(&format);
  EXPECT_EQ(buffer->GetWidth(), 720) << "asking for the size makes the float form";
  EXPECT_EQ(buffer->GetHeight(), 576);
  // Four floats for each pixel: 720 * 576 * 4 = 1658880. The count is in floats, not bytes.
  EXPECT_EQ(buffer->GetFloatCount(), 720 * 576 * 4);
  EXPECT_EQ(buffer->CreateImage(100, 100), E_INVALIDARG) << "the float form has another size";
  EXPECT_EQ(buffer->CreateImageDefault(), S_OK);
  EXPECT_EQ(KIMWidth(buffer->GetImageForWrite()), 720);
  EXPECT_EQ(buffer->GetImageBytes(), KIMGetScanBytes(buffer->GetImageForWrite()) * 576);
  buffer->FreeAll();
  // An explicit size of 0 fails even though the format is known; only the request for the floats
  // falls back on the frame size.
  EXPECT_EQ(buffer->CreateFloat(0, 0), E_OUTOFMEMORY);
  EXPECT_EQ(buffer->GetFloatForWrite() != nullptr, true) << "made again at the frame size";

  // Without a format there is no size to fall back on, so requests give null or 0 until
  // CreateImage supplies 8x4, which the float form then takes over.
  Buffer loose(nullptr);
  EXPECT_EQ(loose->CreateFloat(0, 0), E_OUTOFMEMORY);
  EXPECT_EQ(loose->GetFloatForWrite(), nullptr) << "no size known";
  EXPECT_EQ(loose->GetFloatCount(), 0);
  EXPECT_EQ(loose->GetImageForWrite(), 0u);
  ASSERT_EQ(loose->CreateImage(8, 4), S_OK);
  EXPECT_EQ(loose->CreateFloatDefault(), S_OK) << "at the image's size";
  EXPECT_EQ(loose->GetWidth(), 8);
  // Both forms exist by now, but neither has been written, so there is no source for a copy.
  EXPECT_EQ(loose->_SyncBuffer(AB_FLOAT), S_FALSE) << "nothing valid to copy";
}

TEST(SlideshowBuffer, EachWriteIsConvertedOnceAndOnlyWhenAsked) {
  SSlideshowFrameFormat format{4, 2, CM_RGB};
  Buffer buffer(&format);
  float* floats = buffer->GetFloatForWrite();
  ASSERT_NE(floats, nullptr);
  // The four lanes of every pixel get 0, 0.25, 0.5 and 0.75. Lane 1 becomes 0.25 * 255 = 63.75 in
  // the image, cut to 63.
  for (int i = 0; i < 4 * 2 * 4; ++i) floats[i] = (i % 4) * 0.25f;
  const HIMAGE image = buffer->GetImageForWrite();
  ASSERT_NE(image, 0u);
  EXPECT_EQ(kmo_test::PixelsOf(image)[1], 63) << "converted from the float form";
  // The buffer does not see this direct write. Having asked for the image for writing is what
  // makes it the newer form.
  KIMGetBits(image)[0] = 17;
  EXPECT_EQ(buffer->GetImageForWrite(), image);
  EXPECT_EQ(KIMGetBits(image)[0], 17) << "a second request converts nothing";
  const float* back = buffer->GetFloatForWrite();
  // Image rows are stored bottom up, so the first byte in memory belongs to the bottom row, which
  // is row 1 of the two in the float form.
  EXPECT_FLOAT_EQ(back[(1 * 4 + 0) * 4 + 0], 17 / 255.0f) << "the image written last is converted back";
  // The floats were requested last, so without this call the next image request would convert them
  // and overwrite the 99.
  buffer->Invalidate(TRUE, TRUE);
  KIMGetBits(image)[0] = 99;
  buffer->GetImageForWrite();
  EXPECT_EQ(KIMGetBits(image)[0], 99) << "nothing stale is converted after an invalidation";
}

TEST(SlideshowBuffer, FillsInBothColourModels) {
  SSlideshowFrameFormat yuv_format{16, 8, CM_YUV};
  Buffer yuv(&yuv_format);
  // Black in this model is not all zeros: the first lane is 16 / 255 and the two colour lanes rest
  // at 128 / 255.
  ASSERT_EQ(yuv->FillRect(0, {0, 0, 1, 1}, RGB(0, 0, 0), 1), S_OK);
  const float* pixels = yuv->GetFloatForWrite();
  for (int i = 0; i < 16 * 8; ++i) {
    ASSERT_NEAR(pixels[i * 4], 16 / 255.0f, 1e-6);
    ASSERT_NEAR(pixels[i * 4 + 1], 128 / 255.0f, 1e-6);
    ASSERT_NEAR(pixels[i * 4 + 2], 128 / 255.0f, 1e-6);
    ASSERT_EQ(pixels[i * 4 + 3], 0);
  }

  SSlideshowFrameFormat rgb_format{16, 8, CM_RGB};
  Buffer rgb(&rgb_format);
  // The outer rectangle extends past both sides and is clipped. The inner one covers columns 16 *
  // 0.25 = 4 to 11 and rows 8 * 0.25 = 2 to 5. Lanes run blue, green, red, so inside they are 1,
  // 102 / 255 = 0.4 and 0, and outside red at half opacity over zero gives 0.5.
  ASSERT_EQ(rgb->FillFrame(0, {-0.5, 0, 1.5, 1}, RGB(255, 0, 0), 0.5f, {0.25, 0.25, 0.75, 0.75}, RGB(0, 102, 255), 1),
            S_OK);
  const float* frame = rgb->GetFloatForWrite();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const float* p = frame + (y * 16 + x) * 4;
      const bool inner = x >= 4 && x <= 11 && y >= 2 && y <= 5;
      EXPECT_NEAR(p[0], inner ? 1.0f : 0.0f, 1e-6) << x << "," << y;
      EXPECT_NEAR(p[1], inner ? 0.4f : 0.0f, 1e-6) << x << "," << y;
      EXPECT_NEAR(p[2], inner ? 0.0f : 0.5f, 1e-6) << x << "," << y;
    }
  }
  EXPECT_EQ(kmo_test::PixelsOf(rgb->GetImageForWrite())[(3 * 16 + 5) * 3], 255) << "the fill reaches the image";
}

TEST(SlideshowBuffer, ResizesIntoTheFloatForm) {
  SSlideshowFrameFormat format{32, 16, CM_RGB};
  Buffer frame(&format);
  frame->FillRect(0, {0, 0, 1, 1}, RGB(0, 0, 0), 1);
  // Every byte is 51, and 51 / 255 = 0.2 is the value expected in the floats.
  kmo_test::Image picture(kmo_test::ImageOf(16, 8, std::vector<uint8_t>(16 * 8 * 3, 51)));
  CFastImageSizer sizer;
  ASSERT_EQ(sizer.SetSourceImage(picture.handle, CM_RGB), S_OK);
  Buffer half_size(nullptr);
  half_size->CreateFloat(16, 16);
  EXPECT_EQ(sizer.Resize({0, 0, 16, 8}, {0, 0, 15, 7}, frame.buffer, 1, half_size.buffer, 1, 1), E_INVALIDARG)
      << "an alpha buffer of another size";
  // The target's right and bottom are inclusive: 8 to 23 and 4 to 11 make 16x8, the picture's own
  // size. Row 4, column 8 is therefore the first pixel written, and row 3 above it must stay
  // black.
  ASSERT_EQ(sizer.Resize({0, 0, 16, 8}, {8, 4, 23, 11}, frame.buffer, 1, nullptr, 1, 1), S_OK);
  const float* pixels = frame->GetFloatForWrite();
  EXPECT_NEAR(pixels[(4 * 32 + 8) * 4], 0.2f, 1e-6);
  EXPECT_EQ(pixels[(3 * 32 + 8) * 4], 0.0f);
}

}  // namespace
