// SPDX-License-Identifier: GPL-3.0-or-later
// A memory manager over a swap folder of the test's own and a tile manager over it, for the
// tests of everything that keeps tiles.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "kba/tie/filter.h"
#include "kba/tie/image.h"
#include "kba/tie/memory_manager.h"
#include "kba/tie/tile_manager.h"
#include "kba/tie/tiled.h"
#include "platform/com/hresult.h"

class TIEManagersTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(testing::TempDir()) / ("tie-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    memory_ = CTIEMemoryManager::Create(folder_.wstring().c_str(), nullptr, 0);
    ASSERT_NE(memory_, nullptr);
    tiles_ = new CTIETileManager(memory_, nullptr, nullptr, 0);
  }
  void TearDown() override {
    tiles_->Release();
    memory_->Release();
    std::filesystem::remove_all(folder_);
  }
  int64_t MappedBytes() {
    STIEMemoryStatistics statistics{};
    memory_->GetStatistics(statistics);
    return statistics.mappingBytes;
  }
  STIEManagers Managers() { return STIEManagers{memory_, tiles_}; }

  std::filesystem::path folder_;
  CTIEMemoryManager* memory_ = nullptr;
  CTIETileManager* tiles_ = nullptr;
};

// A caller's buffer of width × height pixels whose region is all of it, at `position`.
inline STIEImageDataBufferEx WholeBuffer(void* pixels, int width, int height, TIEImageBufferType format,
                                         POINT position) {
  return TIEDescribeBuffer(pixels, width * TIEBytesPerPixel(format), width, height, format, position);
}

// Writes one byte value into a whole tile.
inline void Paint(ITIETiled* object, int tx, int ty, uint8_t value, int access = TIEAccess_Overwrite) {
  STIETileBuffer tile;
  ASSERT_EQ(object->LockTileBuffer(tx, ty, tile, access), S_OK);
  const int row = tile.nWidth * TIEBytesPerPixel(object->GetBufferType());
  for (int y = 0; y < tile.nHeight; ++y) memset(static_cast<uint8_t*>(tile.pData) + y * tile.nStride, value, row);
  object->ReleaseTileBuffer(tile);
}
inline uint8_t FirstByte(ITIETiled* object, int tx, int ty) {
  STIETileBuffer tile;
  EXPECT_EQ(object->LockTileBuffer(tx, ty, tile, TIEAccess_Read), S_OK);
  const uint8_t value = *static_cast<uint8_t*>(tile.pData);
  object->ReleaseTileBuffer(tile);
  return value;
}

// What a filter made over a picture shows: its pixels in its own type, and whether its first
// tile could be read.
struct FilteredPixels {
  std::vector<uint8_t> bytes;
  TIEImageBufferType type = TIEImageBufferType_None;
  HRESULT tile_read = E_FAIL;

  template <typename T>
  std::vector<T> As() const {
    std::vector<T> samples(bytes.size() / sizeof(T));
    memcpy(samples.data(), bytes.data(), samples.size() * sizeof(T));
    return samples;
  }
};

// A width x height picture of the samples in `type`, under the filter that `make(managers,
// picture)` returns.
template <typename T, typename Make>
FilteredPixels ReadFiltered(STIEManagers managers, const std::vector<T>& samples, int width, int height,
                            TIEImageBufferType type, Make make) {
  auto* image = new CTIEImage(managers, width, height, type, nullptr, 0);
  std::vector<T> pixels = samples;
  STIEImageDataBufferEx in = WholeBuffer(pixels.data(), width, height, type, {0, 0});
  EXPECT_EQ(image->CopyRect(&in, 1), S_OK);
  CTIEFilterSimpleBase* filter = make(managers, image);
  FilteredPixels result;
  result.type = filter->GetBufferType();
  result.bytes.resize(static_cast<size_t>(width) * height * TIEBytesPerPixel(result.type));
  STIEImageDataBufferEx out = WholeBuffer(result.bytes.data(), width, height, result.type, {0, 0});
  const HRESULT copied = filter->CopyRect(&out, 0);
  STIETileBuffer tile;
  result.tile_read = filter->LockTileBuffer(0, 0, tile, TIEAccess_Read);
  if (SUCCEEDED(result.tile_read)) filter->ReleaseTileBuffer(tile);
  // A picture whose tiles cannot be read cannot be copied out either.
  EXPECT_EQ(SUCCEEDED(copied), SUCCEEDED(result.tile_read));
  filter->Release();
  image->Release();
  return result;
}
