// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/tile_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/tie/memory_manager.h"
#include "kba/tie/tests/engine_test_support.h"
#include "platform/com/hresult.h"

namespace {

using TileManagerTest = TIEManagersTest;

TEST_F(TileManagerTest, AllocatesSlotsGroupByGroupAndReusesFreedOnes) {
  std::vector<TIETileHandle> handles;
  for (int i = 0; i < 257; ++i) handles.push_back(tiles_->AllocateTile(TIEImageBufferType_BGR8));
  EXPECT_EQ(handles[0], 256);
  EXPECT_EQ(handles[1], 257);
  EXPECT_EQ(handles[256], 512);
  EXPECT_EQ(tiles_->AllocateTile(TIEImageBufferType_None), 0);
  // Another format never takes a slot of a group of this one.
  const TIETileHandle grey = tiles_->AllocateTile(TIEImageBufferType_Gray8);
  EXPECT_EQ(grey, 3 * 256);

  tiles_->ReleaseTile(257);
  EXPECT_EQ(tiles_->AllocateTile(TIEImageBufferType_BGR8), 257);

  // Releasing every tile of group 1 frees its block; the next new group takes group 1.
  const int64_t before = MappedBytes();
  for (int i = 0; i < 256; ++i) tiles_->ReleaseTile(handles[i]);
  EXPECT_EQ(tiles_->AllocateTile(TIEImageBufferType_Gray16), 256);
  tiles_->ReleaseTile(256);
  tiles_->ReleaseTile(handles[256]);
  tiles_->ReleaseTile(grey);
  EXPECT_LE(MappedBytes(), before);
}

// Groups emptied keep their storage for the next tiles of their format, up to the bytes kept;
// the storage of the groups beyond them is freed.
TEST_F(TileManagerTest, EmptiedGroupsKeepTheirStorageUpToTheBytesKept) {
  constexpr int64_t kGroupBytes = int64_t{CTIETileManager::kTilesPerGroup} * 64 * 64 * 3;
  constexpr int kGroups = static_cast<int>(CTIETileManager::kKeptEmptyBytes / kGroupBytes) + 2;
  std::vector<TIETileHandle> handles;
  for (int i = 0; i < kGroups * CTIETileManager::kTilesPerGroup; ++i) {
    handles.push_back(tiles_->AllocateTile(TIEImageBufferType_BGR8));
  }
  const int64_t before = MappedBytes();
  for (int group = 0; group < kGroups; ++group) {  // a lock makes a group's storage
    STIETileBuffer buffer;
    ASSERT_EQ(tiles_->LockTile(handles[group * CTIETileManager::kTilesPerGroup], buffer), S_OK);
    tiles_->UnlockTile(buffer);
  }
  const int64_t stored = MappedBytes();
  EXPECT_EQ(stored - before, kGroups * kGroupBytes);
  tiles_->ReleaseTiles(handles.data(), static_cast<int>(handles.size()));
  EXPECT_EQ(MappedBytes(), stored - 2 * kGroupBytes);
  for (int i = 0; i < CTIETileManager::kTilesPerGroup; ++i) {
    EXPECT_EQ(tiles_->AllocateTile(TIEImageBufferType_BGR8), handles[i]);
  }
  EXPECT_EQ(MappedBytes(), stored - 2 * kGroupBytes);
}

TEST_F(TileManagerTest, LockedTilesShareStorageAndOutliveTheirOwner) {
  const TIETileHandle tile = tiles_->AllocateTile(TIEImageBufferType_RGBAF);
  STIETileBuffer first, second;
  ASSERT_EQ(tiles_->LockTile(tile, first), S_OK);
  EXPECT_EQ(first.hTile, tile);
  EXPECT_EQ(first.nStride, 1024);
  static_cast<float*>(first.pData)[64 * 256 - 1] = 0.75f;  // the last float of the last row
  tiles_->UnlockTile(first);

  tiles_->AddRefTile(tile);  // a copy shares it
  ASSERT_EQ(tiles_->LockTile(tile, second), S_OK);
  tiles_->ReleaseTile(tile);
  tiles_->ReleaseTile(tile);  // both owners gone while locked
  EXPECT_EQ(static_cast<float*>(second.pData)[64 * 256 - 1], 0.75f);
  EXPECT_NE(tiles_->AllocateTile(TIEImageBufferType_RGBAF), tile);  // still taken by the lock
  tiles_->UnlockTile(second);
  EXPECT_EQ(tiles_->AllocateTile(TIEImageBufferType_RGBAF), tile);
}

TEST_F(TileManagerTest, ConstantTiles) {
  STIETileBuffer buffer;
  EXPECT_EQ(tiles_->LockTile(0, buffer), E_INVALIDARG);

  uint32_t zero_stamp = 0, full_stamp = 0;
  const TIETileHandle zero = tiles_->GetConstantTile(TIEImageBufferType_Gray8, 0, &zero_stamp);
  const TIETileHandle full = tiles_->GetConstantTile(TIEImageBufferType_RGBAF, 1, &full_stamp);
  EXPECT_EQ(static_cast<uint32_t>(zero), 0x80000801u);
  EXPECT_EQ(static_cast<uint32_t>(full), 0x80012004u);
  EXPECT_NE(zero_stamp, 0u);
  EXPECT_NE(full_stamp, zero_stamp);
  EXPECT_EQ(tiles_->GetConstantTile(static_cast<TIEImageBufferType>(0x805), 0, &zero_stamp), 0);
  EXPECT_EQ(tiles_->GetConstantTile(TIEImageBufferType_BGR8, 2, &zero_stamp), 0);

  ASSERT_EQ(tiles_->LockTile(zero, buffer), S_OK);
  EXPECT_EQ(buffer.nStride, 64);
  for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(static_cast<const uint8_t*>(buffer.pData)[i], 0);
  tiles_->UnlockTile(buffer);
  ASSERT_EQ(tiles_->LockTile(full, buffer), S_OK);
  EXPECT_EQ(buffer.nStride, 1024);
  for (int i = 0; i < 64 * 256; ++i) ASSERT_EQ(static_cast<const float*>(buffer.pData)[i], 1.0f);
  tiles_->UnlockTile(buffer);
  const TIETileHandle white16 = tiles_->GetConstantTile(TIEImageBufferType_BGR16, 1, &full_stamp);
  ASSERT_EQ(tiles_->LockTile(white16, buffer), S_OK);
  for (int i = 0; i < 64 * 64 * 3; ++i) ASSERT_EQ(static_cast<const uint16_t*>(buffer.pData)[i], 65535);
  tiles_->UnlockTile(buffer);
  EXPECT_EQ(tiles_->LockTile(static_cast<TIETileHandle>(0x80000805u), buffer), E_FAIL);
  EXPECT_EQ(buffer.hTile, 0);
  EXPECT_EQ(buffer.pData, nullptr);

  // Handles keep the constant block alive beyond every manager.
  CTIESparseTileManager* sparse = tiles_->SparseTileManager();
  sparse->AddRef();
  tiles_->Release();
  tiles_ = new CTIETileManager(memory_, sparse, nullptr, 0);
  EXPECT_EQ(tiles_->SparseTileManager(), sparse);
  sparse->Release();
  tiles_->ReleaseTile(zero);
  tiles_->ReleaseTile(full);
  tiles_->ReleaseTile(white16);
}

TEST(SparseTileManager, WithoutMemoryGivesNoConstantTiles) {
  CTIESparseTileManager* sparse = new CTIESparseTileManager(nullptr, nullptr, 0);
  uint32_t stamp = 0;
  EXPECT_EQ(sparse->GetConstantTile(TIEImageBufferType_Gray8, 0, &stamp), 0);
  STIETileBuffer buffer;
  EXPECT_EQ(sparse->LockConstantTile(TIEConstantTileHandle(TIEImageBufferType_Gray8, 0), buffer), E_FAIL);
  EXPECT_EQ(sparse->Release(), 0u);
}

}  // namespace

namespace {

class TiledThing final : public CTIEReferenceable, public CTIEObjectWTM {
 public:
  explicit TiledThing(STIEManagers managers) : CTIEReferenceable(nullptr, 0), CTIEObjectWTM(managers) {}
};

TEST_F(TileManagerTest, ObjectsShareAGivenTileManagerOrMakeTheirOwn) {
  auto* sharing = new TiledThing({memory_, tiles_});
  EXPECT_EQ(sharing->GetTileManager(), tiles_);
  EXPECT_EQ(tiles_->AddRef(), 3u);  // the test's, the object's and this one
  tiles_->Release();
  auto* own = new TiledThing({memory_, nullptr});
  ASSERT_NE(own->GetTileManager(), nullptr);
  EXPECT_NE(own->GetTileManager(), tiles_);
  EXPECT_STREQ(own->GetTileManager()->GetObjectName(), L"TIE\\TIETileManager");
  EXPECT_EQ(own->GetTileManager()->GetObjectTag(), 357);
  EXPECT_EQ(own->GetTileManager()->AllocateTile(TIEImageBufferType_Gray8), 256);
  sharing->Release();
  own->Release();
}

}  // namespace
