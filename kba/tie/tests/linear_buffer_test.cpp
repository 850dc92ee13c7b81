// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/linear_buffer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "kba/tie/image.h"
#include "kba/tie/tests/engine_test_support.h"

namespace {

class LinearBufferTest : public TIEManagersTest {
 protected:
  CTIELinearBuffer* Make(int width, int height, TIEImageBufferType format) {
    CTIELinearBuffer* buffer =
        CTIELinearBuffer::New(memory_, tiles_->SparseTileManager(), width, height, format, true, nullptr, 0);
    EXPECT_NE(buffer, nullptr);
    return buffer;
  }
};

TEST_F(LinearBufferTest, TilesAddressTheRowsOfOneBlock) {
  CTIELinearBuffer* narrow = Make(5, 3, TIEImageBufferType_BGR8);
  EXPECT_EQ(narrow->RowSize(), 16);
  STIEImageDataBufferEx whole;
  ASSERT_EQ(narrow->LockBuffer(whole), S_OK);
  STIETileBuffer tile;
  ASSERT_EQ(narrow->LockTileBuffer(0, 0, tile, TIEAccess_Read), S_OK);
  EXPECT_EQ(tile.nStride, 16);
  EXPECT_EQ(tile.pData, whole.pData);
  narrow->ReleaseTileBuffer(tile);
  narrow->UnlockBuffer();
  narrow->Release();

  CTIELinearBuffer* wide = Make(100, 70, TIEImageBufferType_Gray16);
  ASSERT_EQ(wide->LockBuffer(whole), S_OK);
  ASSERT_EQ(wide->LockTileBuffer(1, 1, tile, TIEAccess_Overwrite), S_OK);
  EXPECT_EQ(tile.nWidth, 36);
  EXPECT_EQ(tile.nHeight, 6);
  EXPECT_EQ(tile.pData, static_cast<uint8_t*>(whole.pData) + 64 * 200 + 64 * 2);
  static_cast<uint16_t*>(tile.pData)[0] = 0xBEEF;
  wide->ReleaseTileBuffer(tile);
  EXPECT_EQ(static_cast<uint16_t*>(whole.pData)[64 * 100 + 64], 0xBEEF);
  int index = 0;
  EXPECT_FALSE(wide->GetTileStorageIndex(0, 0, &index));  // a new buffer holds its own pixels
  wide->UnlockBuffer();
  wide->Release();
}

// Preparing the pages of a mapped buffer keeps what it holds and what is written meanwhile,
// and a buffer released while its pages are prepared waits for that; an unmapped buffer
// prepares nothing.
TEST_F(LinearBufferTest, PreparedPagesKeepTheContent) {
  constexpr int kWidth = 3000, kHeight = 2000;
  CTIELinearBuffer* buffer = Make(kWidth, kHeight, TIEImageBufferType_Gray8);
  STIEImageDataBufferEx whole;
  ASSERT_EQ(buffer->LockBuffer(whole), S_OK);
  auto* bytes = static_cast<uint8_t*>(whole.pData);
  const size_t size = static_cast<size_t>(buffer->RowSize()) * kHeight;
  for (size_t i = 0; i < size / 2; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  buffer->PreparePagesInBackground();
  for (size_t i = size / 2; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  buffer->PreparePagesInBackground();  // already under way: nothing more
  for (size_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 7)) << i;
  buffer->UnlockBuffer();
  buffer->Release();

  CTIELinearBuffer* released = Make(kWidth, kHeight, TIEImageBufferType_BGR8);
  released->PreparePagesInBackground();
  released->Release();
  auto* unmapped = CTIELinearBuffer::New(memory_, nullptr, 10, 10, TIEImageBufferType_Gray8, false, nullptr, 0);
  ASSERT_NE(unmapped, nullptr);
  unmapped->PreparePagesInBackground();
  unmapped->Release();
}

// A buffer's tile locks take its object lock, so a copy over many of its tiles stays on the
// caller's thread: a caller holding that lock still gets its copy (on workers it would wait
// for ever).
TEST_F(LinearBufferTest, ALargeCopyUnderTheObjectLockCompletes) {
  constexpr int kSide = 2100;
  CTIELinearBuffer* buffer = Make(kSide, kSide, TIEImageBufferType_Gray8);
  std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 251);
  STIEImageDataBufferEx in = WholeBuffer(pixels.data(), kSide, kSide, TIEImageBufferType_Gray8, {0, 0});
  std::vector<uint8_t> back(pixels.size(), 0);
  STIEImageDataBufferEx out = WholeBuffer(back.data(), kSide, kSide, TIEImageBufferType_Gray8, {0, 0});
  {
    std::lock_guard guard(buffer->ObjectLock());
    ASSERT_EQ(buffer->CopyRect(&in, 1), S_OK);
    ASSERT_EQ(buffer->CopyRect(&out, 0), S_OK);
  }
  EXPECT_EQ(back, pixels);
  buffer->Release();
}

TEST_F(LinearBufferTest, StorageAssignmentsWriteTheBlock) {
  CTIELinearBuffer* buffer = Make(70, 3, TIEImageBufferType_Gray8);
  ASSERT_EQ(buffer->AssignAllTilesStorage(TIEStorage_Full), S_OK);
  STIEImageDataBufferEx whole;
  ASSERT_EQ(buffer->LockBuffer(whole), S_OK);
  const auto* pixels = static_cast<const uint8_t*>(whole.pData);
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(pixels[2 * whole.nStride + 69], 255);
  int index = -1;
  EXPECT_TRUE(buffer->GetTileStorageIndex(1, 0, &index));
  EXPECT_EQ(index, TIEStorage_Full);
  ASSERT_EQ(buffer->AssignTileStorage(1, 0, TIEStorage_Zero), S_OK);
  EXPECT_EQ(pixels[63], 255);
  EXPECT_EQ(pixels[64], 0);
  EXPECT_EQ(buffer->AssignAllTilesStorage(2), E_INVALIDARG);
  buffer->UnlockBuffer();
  buffer->Release();
  EXPECT_EQ(CTIELinearBuffer::New(memory_, nullptr, 10, 0, TIEImageBufferType_Gray8, true, nullptr, 0), nullptr);
}

TEST_F(LinearBufferTest, CopiesOnlyTheTilesThatChanged) {
  auto* image = new CTIEImage(Managers(), 130, 10, TIEImageBufferType_Gray8, nullptr, 0);
  Paint(image, 0, 0, 10);
  Paint(image, 2, 0, 30);
  CTIELinearBuffer* buffer = Make(130, 10, TIEImageBufferType_Gray16);
  buffer->CopyFromTiled(image);
  STIEImageDataBufferEx whole;
  ASSERT_EQ(buffer->LockBuffer(whole), S_OK);
  auto* pixels = static_cast<uint16_t*>(whole.pData);
  EXPECT_EQ(pixels[0], 10 * 257);
  EXPECT_EQ(pixels[64], 0);
  EXPECT_EQ(pixels[129], 30 * 257);
  EXPECT_EQ(buffer->GetTileContentStamp(2, 0), image->GetTileContentStamp(2, 0));
  // Marks in the block show which tiles a second copy writes.
  pixels[0] = pixels[64] = pixels[128] = 1;
  Paint(image, 1, 0, 20);
  buffer->CopyFromTiled(image);
  EXPECT_EQ(pixels[0], 1);
  EXPECT_EQ(pixels[64], 20 * 257);
  EXPECT_EQ(pixels[128], 1);
  buffer->UnlockBuffer();
  buffer->Release();
  image->Release();
}

TEST_F(LinearBufferTest, ReplicatedBordersAroundARectangleOfAnImage) {
  auto* image = new CTIEImage(Managers(), 8, 8, TIEImageBufferType_Gray8, nullptr, 0);
  std::vector<uint8_t> pixels(64);
  for (int i = 0; i < 64; ++i) pixels[i] = static_cast<uint8_t>(i);
  STIEImageDataBufferEx source = WholeBuffer(pixels.data(), 8, 8, TIEImageBufferType_Gray8, {0, 0});
  ASSERT_EQ(source.CopyToTiled(image), S_OK);
  EXPECT_EQ(source.CopyToTiled(nullptr), E_INVALIDARG);
  STIEImageDataBufferEx bordered;
  ASSERT_EQ(bordered.InitFromTiled_ReplicateBorder(image, RECT{-2, -2, 9, 9}, TIEImageBufferType_Gray8), S_OK);
  EXPECT_EQ(bordered.nWidth, 12);
  EXPECT_EQ(bordered.nStride, 12);
  EXPECT_EQ(std::vector<LONG>({bordered.rcROI.left, bordered.rcROI.top, bordered.rcROI.right, bordered.rcROI.bottom}),
            std::vector<LONG>({2, 2, 9, 9}));
  EXPECT_EQ(bordered.ptPosition.x, 0);
  const auto* out = static_cast<const uint8_t*>(bordered.pData);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      EXPECT_EQ(out[y * 12 + x], std::clamp(y - 2, 0, 7) * 8 + std::clamp(x - 2, 0, 7)) << x << "," << y;
    }
  }
  bordered.FreeBuffer();
  ASSERT_EQ(bordered.InitFromTiled_ReplicateBorder(image, RECT{6, 6, 9, 9}, TIEImageBufferType_GrayF), S_OK);
  const auto* floats = static_cast<const float*>(bordered.pData);
  EXPECT_EQ(floats[0], 54.0f / 255.0f);
  EXPECT_EQ(floats[3], 0.0f);
  EXPECT_EQ(floats[3 * 4 + 3], 0.0f);
  bordered.FreeBuffer();
  EXPECT_EQ(bordered.InitFromTiled_ReplicateBorder(nullptr, RECT{0, 0, 1, 1}, TIEImageBufferType_Gray8), E_INVALIDARG);
  image->Release();
}

}  // namespace
