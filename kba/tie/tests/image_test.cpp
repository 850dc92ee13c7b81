// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kba/tie/tests/engine_test_support.h"
#include "kba/tie_tiles.h"

namespace {

class ImageTest : public TIEManagersTest {
 protected:
  void TearDown() override {
    for (ITIEReferenceable* object : objects_) object->Release();
    TIEManagersTest::TearDown();
  }
  CTIEAlpha* Mask(int width, int height, TIEImageBufferType format = TIEImageBufferType_Gray8) {
    auto* mask = new CTIEAlpha(Managers(), width, height, format, nullptr, 0);
    objects_.push_back(mask);
    return mask;
  }
  CTIEImage* Image(int width, int height, TIEImageBufferType format) {
    auto* image = new CTIEImage(Managers(), width, height, format, nullptr, 0);
    objects_.push_back(image);
    return image;
  }
  // Every pixel of an 8-bit mask, row by row.
  static std::vector<uint8_t> Pixels(ITIETiled* mask) {
    std::vector<uint8_t> pixels(static_cast<size_t>(mask->GetWidth()) * mask->GetHeight());
    STIEImageDataBufferEx buffer =
        WholeBuffer(pixels.data(), mask->GetWidth(), mask->GetHeight(), TIEImageBufferType_Gray8, {0, 0});
    EXPECT_EQ(mask->CopyRect(&buffer, 0), S_OK);
    return pixels;
  }
  static int Storage(ITIETiled* object, int tx, int ty) {
    int index = -1;
    object->GetTileStorageIndex(tx, ty, &index);
    return index;
  }
  // Combines a uniform value over a rectangle into the mask.
  static HRESULT Combine(CTIEAlpha* mask, const RECT& rect, uint8_t value, ETIESelectionOperation operation) {
    const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, value);
    STIEImageDataBufferEx buffer =
        WholeBuffer(pixels.data(), width, height, TIEImageBufferType_Gray8, {rect.left, rect.top});
    return mask->ModifyAlpha(&buffer, operation);
  }

  std::vector<ITIEReferenceable*> objects_;
};

TEST_F(ImageTest, MasksHaveOneChannelAndFakeFullOnlyWhenEmpty) {
  CTIEAlpha* mask = Mask(100, 100, TIEImageBufferType_BGR16);
  EXPECT_EQ(mask->GetBufferType(), TIEImageBufferType_Gray16);
  EXPECT_EQ(mask->GetAlphaCoverage(), TIEAlphaCoverage_None);
  ASSERT_EQ(mask->TrySetFakingFullyOpaque(), S_OK);
  EXPECT_EQ(mask->IsFakingFullyOpaque(), 1);
  ITIEAlpha* copy = nullptr;
  ASSERT_EQ(mask->QueryCopy(&copy, 1, nullptr, 0), S_OK);
  EXPECT_EQ(copy->IsFakingFullyOpaque(), 1);
  copy->Release();
  Paint(mask, 1, 1, 1);
  ASSERT_EQ(mask->TrySetFakingFullyOpaque(), S_OK);
  EXPECT_EQ(mask->IsFakingFullyOpaque(), 0);
  EXPECT_EQ(mask->ConvertToType(TIEImageBufferType_BGR8), E_INVALIDARG);
  EXPECT_EQ(mask->Replace(static_cast<ITIEAlpha*>(nullptr), 0), E_INVALIDARG);
}

TEST_F(ImageTest, QueryCopySharesTilesOrReadsZero) {
  CTIEImage* image = Image(70, 20, TIEImageBufferType_BGR8);
  Paint(image, 1, 0, 0x5A);
  ITIEImage* shared = nullptr;
  ITIEImage* blank = nullptr;
  ASSERT_EQ(image->QueryCopy(&shared, 1, L"TIE\\Test", 3), S_OK);
  ASSERT_EQ(image->QueryCopy(&blank, 0, nullptr, 0), S_OK);
  EXPECT_EQ(shared->GetObjectTag(), 3);
  EXPECT_EQ(FirstByte(shared, 1, 0), 0x5A);
  EXPECT_EQ(shared->GetTileContentStamp(1, 0), image->GetTileContentStamp(1, 0));
  EXPECT_EQ(Storage(blank, 1, 0), TIEStorage_Zero);
  // An undo copy never changes when the original is written.
  Paint(image, 1, 0, 0x11);
  EXPECT_EQ(FirstByte(shared, 1, 0), 0x5A);
  // Replace takes images only; from the copy it restores the old pixels.
  CTIEAlpha* mask = Mask(70, 20);
  EXPECT_EQ(image->Replace(nullptr), E_INVALIDARG);
  ASSERT_EQ(image->Replace(shared), S_OK);
  EXPECT_EQ(FirstByte(image, 1, 0), 0x5A);
  (void)mask;
  shared->Release();
  blank->Release();
  ASSERT_EQ(image->ConvertToType(TIEImageBufferType_BGR16), S_OK);
  STIETileBuffer tile;
  ASSERT_EQ(image->LockTileBuffer(1, 0, tile, TIEAccess_Read), S_OK);
  EXPECT_EQ(static_cast<uint16_t*>(tile.pData)[2], 0x5A5A);
  image->ReleaseTileBuffer(tile);
}

// Writing a tile through the public lock: a tile of the copy's own with a new stamp, the
// original and its shared copies unchanged.
TEST_F(ImageTest, TilesLockedForWritingBelongToTheWriterAlone) {
  CTIEImage* image = Image(70, 20, TIEImageBufferType_BGR8);
  Paint(image, 1, 0, 0x5A);
  ITIEImage* copy = nullptr;
  ASSERT_EQ(image->QueryCopy(&copy, 1, nullptr, 0), S_OK);
  ITIETiled* tiled = TIEImageAsTiled(copy);
  const uint32_t stamp = TIETiledGetTileVersion(tiled, 1, 0);
  STIETilePixels tile;
  uint8_t* pixels = nullptr;
  EXPECT_EQ(TIETiledLockTileForWriting(tiled, 1, 0, tile, nullptr), E_POINTER);
  ASSERT_EQ(TIETiledLockTileForWriting(tiled, 1, 0, tile, &pixels), S_OK);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(tile.x, image->GetTileWidth());
  for (int y = 0; y < tile.nHeight; ++y) std::fill_n(pixels + y * tile.nStride, 3 * tile.nWidth, uint8_t{0x22});
  TIETiledReleaseTile(tiled, tile);
  EXPECT_NE(TIETiledGetTileVersion(tiled, 1, 0), stamp);
  EXPECT_EQ(FirstByte(copy, 1, 0), 0x22);
  EXPECT_EQ(FirstByte(image, 1, 0), 0x5A);
  copy->Release();
}

TEST_F(ImageTest, CoverageFromTileStorage) {
  CTIEAlpha* mask = Mask(130, 100);
  ASSERT_EQ(Combine(mask, {0, 0, 63, 63}, 255, TIESelectionOperation_Replace), S_OK);
  EXPECT_EQ(Storage(mask, 0, 0), TIEStorage_Full);
  struct Case { RECT rect; ETIEAlphaCoverage expected; };
  for (const Case c : {Case{{0, 0, 63, 63}, TIEAlphaCoverage_Full}, Case{{10, 10, 20, 20}, TIEAlphaCoverage_Full},
                       Case{{0, 0, 129, 99}, TIEAlphaCoverage_Partial}, Case{{-10, 0, 63, 63}, TIEAlphaCoverage_Partial},
                       Case{{64, 64, 129, 99}, TIEAlphaCoverage_None}, Case{{200, 0, 300, 5}, TIEAlphaCoverage_None}}) {
    EXPECT_EQ(mask->GetAlphaCoverage(c.rect), c.expected) << c.rect.left << "," << c.rect.top;
  }
  Paint(mask, 1, 1, 0xFF);  // stored, though all full
  EXPECT_EQ(mask->GetAlphaCoverage({64, 64, 100, 90}), TIEAlphaCoverage_Partial);
}

TEST_F(ImageTest, ModifyAlphaCombinesBuffersAndKeepsUniformTilesConstant) {
  CTIEAlpha* mask = Mask(64, 64);
  const RECT part{0, 0, 9, 0};
  for (const uint8_t expected : {100, 200, 255}) {
    ASSERT_EQ(Combine(mask, part, 100, TIESelectionOperation_Add), S_OK);
    EXPECT_EQ(Pixels(mask)[0], expected);
    EXPECT_EQ(Pixels(mask)[10], 0);
  }
  CTIEAlpha* full = Mask(64, 64);
  ASSERT_EQ(full->InvertAlpha(), S_OK);
  ASSERT_EQ(Storage(full, 0, 0), TIEStorage_Full);
  ASSERT_EQ(Combine(full, part, 128, TIESelectionOperation_Intersect), S_OK);
  EXPECT_EQ(Pixels(full)[0], 128);
  EXPECT_EQ(Pixels(full)[10], 255);
  CTIEAlpha* other = Mask(64, 64);
  other->InvertAlpha();
  ASSERT_EQ(Combine(other, part, 100, TIESelectionOperation_Subtract), S_OK);
  EXPECT_EQ(Pixels(other)[0], 155);
  // Whole tiles of uniform sources become storage records, and a tile that ends up uniform too.
  ASSERT_EQ(Combine(other, {0, 0, 63, 63}, 0, TIESelectionOperation_Intersect), S_OK);
  EXPECT_EQ(Storage(other, 0, 0), TIEStorage_Zero);
  ASSERT_EQ(Combine(mask, {0, 0, 63, 63}, 255, TIESelectionOperation_Add), S_OK);
  EXPECT_EQ(Storage(mask, 0, 0), TIEStorage_Full);
  ASSERT_EQ(Combine(mask, {0, 0, 63, 63}, 77, TIESelectionOperation_Subtract), S_OK);
  ASSERT_EQ(Combine(mask, {0, 0, 63, 63}, 178, TIESelectionOperation_Subtract), S_OK);
  EXPECT_EQ(Storage(mask, 0, 0), TIEStorage_Zero);
  EXPECT_EQ(Combine(mask, {64, 0, 70, 5}, 1, TIESelectionOperation_Replace), S_FALSE);
}

TEST_F(ImageTest, BoundingRectangles) {
  CTIEAlpha* mask = Mask(128, 64);
  RECT rect{0, 0, 127, 63};
  EXPECT_EQ(mask->GetBoundingRect(rect, 1), S_FALSE);
  ASSERT_EQ(Combine(mask, {70, 5, 70, 5}, 9, TIESelectionOperation_Replace), S_OK);
  ASSERT_EQ(mask->GetBoundingRect(rect, 1), S_OK);
  EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<LONG>({70, 5, 70, 5}));
  rect = {0, 0, 127, 63};
  ASSERT_EQ(mask->GetBoundingRect(rect, 0), S_OK);
  EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<LONG>({64, 0, 127, 63}));
  rect = {200, 0, 300, 10};
  EXPECT_EQ(mask->GetBoundingRect(rect, 1), E_INVALIDARG);
  // A full edge tile reaches to the mask's edge.
  CTIEAlpha* wide = Mask(100, 70);
  ASSERT_EQ(Combine(wide, {64, 0, 99, 63}, 255, TIESelectionOperation_Replace), S_OK);
  ASSERT_EQ(Combine(wide, {3, 66, 3, 66}, 5, TIESelectionOperation_Replace), S_OK);
  rect = {0, 0, 99, 69};
  ASSERT_EQ(wide->GetBoundingRect(rect, 1), S_OK);
  EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<LONG>({3, 0, 99, 66}));
}

TEST_F(ImageTest, InvertingAndMovingMasks) {
  CTIEAlpha* mask = Mask(128, 64);
  ASSERT_EQ(mask->InvertAlpha(), S_OK);
  EXPECT_EQ(Storage(mask, 0, 0), TIEStorage_Full);
  EXPECT_EQ(Storage(mask, 1, 0), TIEStorage_Full);
  CTIEAlpha* moved = Mask(128, 64);
  ASSERT_EQ(moved->Replace(POINT{10, 0}, mask, 1), S_OK);
  const std::vector<uint8_t> pixels = Pixels(moved);
  for (int x = 0; x < 128; ++x) EXPECT_EQ(pixels[5 * 128 + x], x < 10 ? 0 : 255) << x;
  EXPECT_EQ(Storage(moved, 1, 0), TIEStorage_Full);
  EXPECT_EQ(Storage(moved, 0, 0), -1);
  // A stored tile is inverted in place; the fill tile itself is left alone.
  ASSERT_EQ(moved->InvertAlpha(), S_OK);
  EXPECT_EQ(Pixels(moved)[9], 255);
  EXPECT_EQ(Pixels(moved)[10], 0);
  EXPECT_EQ(Storage(moved, 1, 0), TIEStorage_Zero);
}

TEST_F(ImageTest, ConvertingAMaskStoresEveryTile) {
  CTIEAlpha* mask = Mask(70, 10);
  ASSERT_EQ(mask->ConvertToType(TIEImageBufferType_Gray16), S_OK);
  EXPECT_EQ(mask->GetBufferType(), TIEImageBufferType_Gray16);
  EXPECT_EQ(Storage(mask, 0, 0), -1);
  EXPECT_EQ(Storage(mask, 1, 0), -1);
  EXPECT_EQ(mask->GetAlphaCoverage(), TIEAlphaCoverage_Partial);
}

TEST_F(ImageTest, HolderReleasesWhatItHolds) {
  auto* holder = new CTIEImageAndAlpha();
  holder->pImage = new CTIEImage(Managers(), 10, 10, TIEImageBufferType_Gray8, nullptr, 0);
  holder->pAlpha = new CTIEAlpha(Managers(), 10, 10, TIEImageBufferType_Gray8, nullptr, 0);
  EXPECT_EQ(holder->Release(), 0u);
}

}  // namespace
