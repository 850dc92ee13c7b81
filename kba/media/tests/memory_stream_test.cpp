// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/kim_streams.h"
#include "kba/media/preview_blob.h"
#include "kba/media_streams.h"
#include "platform/win/global_memory.h"

namespace {

// A stream record that ends its stream with the test.
class MemoryStream : public ::testing::Test {
 protected:
  ~MemoryStream() override { KdaGetHGlobalInStream(&stream_, nullptr, nullptr); }
  int32_t Write(const std::string& bytes) { return stream_.write(&stream_, bytes.data(), static_cast<int32_t>(bytes.size())); }
  std::string Read(int32_t count) {
    std::string bytes(static_cast<size_t>(count), '\0');
    const int32_t read = stream_.read(&stream_, bytes.data(), count);
    bytes.resize(static_cast<size_t>(std::max(read, 0)));
    return bytes;
  }
  tagSTREAMCB stream_{};
};

TEST_F(MemoryStream, BlockGrowsInStepsOf32768) {
  struct Case {
    size_t first, second, capacity;
  };
  for (const Case c : {Case{100, 0, 32768}, Case{32768, 0, 98304}, Case{32767, 0, 32768},
                       Case{20000, 20000, 32768 + 32768}}) {
    ASSERT_EQ(KdaOpenStreamOnHGlobal(&stream_, nullptr), S_OK);
    Write(std::string(c.first, 'a'));
    if (c.second) Write(std::string(c.second, 'b'));
    HGLOBAL block = nullptr;
    size_t size = 0;
    ASSERT_EQ(KdaGetHGlobalInStream(&stream_, &block, &size), S_OK);
    EXPECT_EQ(size, c.first + c.second);
    EXPECT_EQ(GlobalSize(block), c.capacity) << c.first << "+" << c.second;
    GlobalFree(block);
  }
}

TEST_F(MemoryStream, SeeksWithinTheDataAndReadsToItsEnd) {
  ASSERT_EQ(KdaOpenStreamOnHGlobal(&stream_, nullptr), S_OK);
  EXPECT_EQ(Write("abcdef"), 6);
  EXPECT_EQ(stream_.seek(&stream_, 0, 2), 0);
  EXPECT_EQ(stream_.tell(&stream_), 6u);
  EXPECT_EQ(Read(4), "");
  EXPECT_EQ(stream_.seek(&stream_, 1, 2), -1);
  EXPECT_EQ(stream_.seek(&stream_, -1, 0), -1);
  EXPECT_EQ(stream_.tell(&stream_), 6u);
  EXPECT_EQ(stream_.seek(&stream_, -4, 1), 0);
  EXPECT_EQ(Read(10), "cdef");
  EXPECT_EQ(stream_.seek(&stream_, 1, 0), 0);
  EXPECT_EQ(Write("XY"), 2);
  EXPECT_EQ(stream_.seek(&stream_, 0, 0), 0);
  EXPECT_EQ(Read(10), "aXYdef");
}

TEST_F(MemoryStream, CallerBytesAreDataAndCannotGrow) {
  char bytes[4] = {'w', 'x', 'y', 'z'};
  ASSERT_EQ(KdaOpenStreamOnMemory(&stream_, bytes, sizeof(bytes)), S_OK);
  EXPECT_EQ(Read(2), "wx");
  EXPECT_EQ(Write("AB"), 2);
  EXPECT_EQ(Write("C"), -1);
  EXPECT_EQ(std::string(bytes, 4), "wxAB");
  HGLOBAL block = reinterpret_cast<HGLOBAL>(1);
  size_t size = 0;
  EXPECT_EQ(KdaGetHGlobalInStream(&stream_, &block, &size), S_OK);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(size, 4u);
}

TEST_F(MemoryStream, ExistingBlockIsAllDataAndEndingItHandsItBack) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
  std::memcpy(GlobalLock(block), "hello", 5);
  GlobalUnlock(block);
  ASSERT_EQ(KdaOpenStreamOnHGlobal(&stream_, block), S_OK);
  EXPECT_EQ(Read(10), "hello");
  HGLOBAL out = nullptr;
  ASSERT_EQ(KdaGetHGlobalInStream(&stream_, &out, nullptr), S_OK);
  EXPECT_EQ(out, block);
  GlobalFree(out);
}

TEST_F(MemoryStream, RefusesMissingRecords) {
  EXPECT_EQ(KdaOpenStreamOnHGlobal(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(KdaOpenStreamOnMemory(nullptr, nullptr, 0), E_INVALIDARG);
  HGLOBAL block = reinterpret_cast<HGLOBAL>(1);
  EXPECT_EQ(KdaGetHGlobalInStream(&stream_, &block, nullptr), E_INVALIDARG);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(KdaGetHGlobalInStream(nullptr, nullptr, nullptr), E_INVALIDARG);
}

// The serialised preview of the image as bytes.
std::string Serialise(uint32_t form, HIMAGE image) {
  size_t length = 0;
  HGLOBAL block = KdaSavePreviewBlob(form, 80, image, &length);
  if (!block) return {};
  std::string bytes(static_cast<const char*>(GlobalLock(block)), length);
  GlobalUnlock(block);
  GlobalFree(block);
  return bytes;
}

TEST(PreviewBlob, RawFormKeepsPixelsAndPaletteOfEveryDepth) {
  for (const int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    const HIMAGE image = KIMCreateImage(13, 7, bpp);
    BYTE* bits = KIMGetBits(image);
    for (DWORD i = 0; i < KIMSizeImage(image); ++i) bits[i] = static_cast<BYTE>(i * 31 + 5);
    if (bpp <= 8) KIMSetColorToPalette(image, 1, RGB(10, 20, 30));
    const std::string blob = Serialise(kKdaPreviewRaw, image);
    const size_t palette = bpp <= 8 ? (size_t{1} << bpp) * 3 : 0;
    ASSERT_EQ(blob.size(), 12 + 9 + palette + KIMSizeImage(image));
    EXPECT_EQ(blob.substr(0, 4), "5VRP");
    const HIMAGE back = KdaLoadPreviewBlob(reinterpret_cast<const BYTE*>(blob.data()), blob.size());
    ASSERT_NE(back, 0u);
    EXPECT_EQ(KIMbpp(back), bpp);
    EXPECT_EQ(std::memcmp(KIMGetBits(back), bits, KIMSizeImage(image)), 0);
    if (bpp <= 8) {
      EXPECT_EQ(KIMGetColorFromPalette(back, 1), RGB(10, 20, 30));
    }
    KIMDeleteImage(back);
    KIMDeleteImage(image);
  }
}

TEST(PreviewBlob, JpegFormRecordsThePayloadLength) {
  const HIMAGE image = KIMCreateImage(40, 30, 24);
  const std::string blob = Serialise(kKdaPreviewJpeg, image);
  ASSERT_GT(blob.size(), 12u);
  uint32_t recorded = 0;
  uint32_t form = 0;
  std::memcpy(&recorded, blob.data() + 4, 4);
  std::memcpy(&form, blob.data() + 8, 4);
  EXPECT_EQ(recorded, blob.size() - 12);
  EXPECT_EQ(form, 90u);
  EXPECT_EQ(blob.substr(12, 2), "\xFF\xD8");
  const HIMAGE back = KdaLoadPreviewBlob(reinterpret_cast<const BYTE*>(blob.data()), blob.size());
  ASSERT_NE(back, 0u);
  EXPECT_EQ(KIMWidth(back), 40);
  KIMDeleteImage(back);
  KIMDeleteImage(image);
}

TEST(PreviewBlob, RefusesDamagedBlocksAndOtherForms) {
  const HIMAGE image = KIMCreateImage(8, 8, 8);
  EXPECT_EQ(KdaSavePreviewBlob(7, 75, image, nullptr), nullptr);
  std::string blob = Serialise(kKdaPreviewRaw, image);
  const auto load = [](const std::string& bytes) {
    return KdaLoadPreviewBlob(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
  };
  EXPECT_EQ(load(blob.substr(0, blob.size() - 1)), 0u);  // payload shorter than declared
  std::string wrongMagic = blob;
  wrongMagic[0] = 'x';
  EXPECT_EQ(load(wrongMagic), 0u);
  std::string wrongCount = blob;
  wrongCount[12 + 4] ^= 1;  // a pixel byte count that is not the image's
  EXPECT_EQ(load(wrongCount), 0u);
  EXPECT_EQ(KdaLoadPreviewBlob(nullptr, 0), 0u);
  KIMDeleteImage(image);
}

}  // namespace
