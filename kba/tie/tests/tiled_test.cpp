// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/tiled.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kba/media/util.h"
#include "kba/tie/tests/engine_test_support.h"
#include "platform/com/hresult.h"

namespace {

// The tile store itself, as the images and masks build on it; counts the tiles prepared.
class Tiled : public CTIETiledWTMBase {
 public:
  explicit Tiled(STIEManagers managers) : CTIETiledWTMBase(managers, nullptr, 0) {}
  std::vector<std::pair<int, int>> prepared;
  int32_t OwnTile(int tx, int ty) { return GetTileRecord(tx, ty)->hTile; }

 protected:
  HRESULT PrepareRecord(STIETileRecord* record, STIETileBuffer& buffer) override {
    prepared.emplace_back(buffer.nTileX, buffer.nTileY);
    return CTIETiledWTMBase::PrepareRecord(record, buffer);
  }
};

class TiledTest : public TIEManagersTest {
 protected:
  void TearDown() override {
    for (Tiled* object : objects_) object->Release();
    TIEManagersTest::TearDown();
  }
  Tiled* Make(int width, int height, TIEImageBufferType format, CTIETileManager* tiles = nullptr) {
    auto* object = new Tiled(STIEManagers{memory_, tiles ? tiles : tiles_});
    objects_.push_back(object);
    EXPECT_EQ(object->Create(width, height, format), S_OK);
    return object;
  }
  std::vector<Tiled*> objects_;
};

TEST_F(TiledTest, GeometryOfEdgeTilesAndMemorySize) {
  Tiled* thin = Make(65, 1, TIEImageBufferType_BGR16);
  EXPECT_EQ(thin->GetTileCountX(), 2);
  EXPECT_EQ(thin->GetTileCountY(), 1);
  STIETileBuffer tile;
  ASSERT_EQ(thin->LockTileBuffer(1, 0, tile, TIEAccess_Read), S_OK);
  EXPECT_EQ(tile.x, 64);
  EXPECT_EQ(tile.nWidth, 1);
  EXPECT_EQ(tile.nHeight, 1);
  EXPECT_EQ(tile.nStride, 64 * 6);
  thin->ReleaseTileBuffer(tile);
  EXPECT_EQ(Make(100, 100, TIEImageBufferType_BGR8)->GetMemorySize(), 49152u);
  Tiled* empty = new Tiled(STIEManagers{memory_, tiles_});
  objects_.push_back(empty);
  EXPECT_EQ(empty->GetMemorySize(), 0u);
  EXPECT_EQ(empty->Create(0, 5, TIEImageBufferType_Gray8), E_FAIL);
  EXPECT_EQ(empty->GetWidth(), 0);
}

TEST_F(TiledTest, ChecksOfTilesAndStorageIndices) {
  Tiled* empty = new Tiled(STIEManagers{memory_, tiles_});
  objects_.push_back(empty);
  STIETileBuffer tile;
  int index = 7;
  EXPECT_EQ(empty->LockTileBuffer(0, 0, tile, TIEAccess_Read), E_UNEXPECTED);
  EXPECT_EQ(empty->GetTileContentStamp(0, 0), static_cast<uint32_t>(E_UNEXPECTED));
  EXPECT_EQ(empty->AssignAllTilesStorage(0), E_UNEXPECTED);
  EXPECT_FALSE(empty->GetTileStorageIndex(0, 0, &index));
  Tiled* object = Make(130, 64, TIEImageBufferType_Gray8);
  for (const auto& [tx, ty] : {std::pair{3, 0}, std::pair{0, 1}, std::pair{-1, 0}}) {
    EXPECT_EQ(object->LockTileBuffer(tx, ty, tile, TIEAccess_Read), E_INVALIDARG);
    EXPECT_EQ(object->PrepareTile(tx, ty, TIEAccess_Read), E_INVALIDARG);
    EXPECT_EQ(object->AssignTileStorage(tx, ty, 0), E_INVALIDARG);
  }
  EXPECT_EQ(object->LockTileBuffer(0, 0, tile, 4), E_INVALIDARG);
  EXPECT_EQ(object->AssignTileStorage(0, 0, 2), E_INVALIDARG);
  EXPECT_EQ(object->LockStorageBuffer(2, tile, TIEAccess_Read), E_INVALIDARG);
}

TEST_F(TiledTest, NewObjectReadsZeroFromTheSharedConstantTile) {
  Tiled* object = Make(130, 70, TIEImageBufferType_Gray16);
  uint32_t zero_stamp = 0;
  const TIETileHandle zero = tiles_->GetConstantTile(TIEImageBufferType_Gray16, 0, &zero_stamp);
  tiles_->ReleaseTile(zero);
  for (int ty = 0; ty < 2; ++ty) {
    for (int tx = 0; tx < 3; ++tx) {
      int index = -1;
      EXPECT_TRUE(object->GetTileStorageIndex(tx, ty, &index));
      EXPECT_EQ(index, 0);
      EXPECT_EQ(object->GetTileContentStamp(tx, ty), zero_stamp);
      STIETileBuffer tile;
      ASSERT_EQ(object->LockTileBuffer(tx, ty, tile, TIEAccess_Read), S_OK);
      EXPECT_EQ(tile.hTile, zero);
      EXPECT_EQ(static_cast<uint16_t*>(tile.pData)[63 * 64 + 63], 0);
      object->ReleaseTileBuffer(tile);
    }
  }
}

TEST_F(TiledTest, WritesStampOnlyTheirTileAndCopyOnWrite) {
  Tiled* object = Make(128, 64, TIEImageBufferType_Gray8);
  const uint32_t other = object->GetTileContentStamp(1, 0);
  const uint32_t before = object->GetUniqueId();
  Paint(object, 0, 0, 9);
  const uint32_t written = object->GetTileContentStamp(0, 0);
  EXPECT_NE(written, before);
  EXPECT_EQ(object->GetUniqueId(), written);
  EXPECT_EQ(object->GetTileContentStamp(1, 0), other);
  // An exclusive tile is written in place.
  const int32_t own = object->OwnTile(0, 0);
  Paint(object, 0, 0, 10, TIEAccess_Modify);
  EXPECT_EQ(object->OwnTile(0, 0), own);

  Tiled* copy = Make(128, 64, TIEImageBufferType_Gray8);
  ASSERT_EQ(object->ShareAllTiles(copy), S_OK);
  EXPECT_EQ(copy->OwnTile(0, 0), own);
  const uint32_t shared_stamp = object->GetTileContentStamp(0, 0);
  EXPECT_EQ(copy->GetTileContentStamp(0, 0), shared_stamp);
  // Modifying the shared tile in the copy duplicates it first, keeping the content.
  STIETileBuffer tile;
  ASSERT_EQ(copy->LockTileBuffer(0, 0, tile, TIEAccess_Modify), S_OK);
  EXPECT_EQ(static_cast<uint8_t*>(tile.pData)[5], 10);
  static_cast<uint8_t*>(tile.pData)[5] = 77;
  copy->ReleaseTileBuffer(tile);
  EXPECT_NE(copy->OwnTile(0, 0), own);
  EXPECT_EQ(FirstByte(object, 0, 0), 10);
  EXPECT_EQ(object->GetTileContentStamp(0, 0), shared_stamp);
  // The first object's tile is still marked shared: its own write duplicates it too.
  Paint(object, 0, 0, 11);
  EXPECT_NE(object->OwnTile(0, 0), own);
  EXPECT_EQ(object->ShareAllTiles(Make(64, 64, TIEImageBufferType_Gray8)), E_INVALIDARG);
}

TEST_F(TiledTest, RectangleClassesAndSingleTiles) {
  Tiled* object = Make(130, 100, TIEImageBufferType_Gray8);
  struct Classified { RECT rect; int expected; };
  for (const Classified c : {Classified{{0, 0, 129, 99}, TIERect_Inside}, Classified{{-1, 0, 5, 5}, TIERect_Partly},
                             Classified{{0, 0, 130, 5}, TIERect_Partly}, Classified{{130, 0, 135, 5}, TIERect_Outside},
                             Classified{{0, -9, 5, -1}, TIERect_Outside}}) {
    EXPECT_EQ(object->ClassifyRect(c.rect), c.expected) << c.rect.left << "," << c.rect.top;
  }
  struct Single { RECT rect; bool whole; int tx; int ty; };
  for (const Single c : {Single{{64, 0, 127, 63}, true, 1, 0}, Single{{64, 0, 127, 62}, false, 0, 0},
                         Single{{0, 64, 63, 127}, false, 0, 0}, Single{{32, 0, 95, 63}, false, 0, 0}}) {
    int tx = -1, ty = -1;
    EXPECT_EQ(object->IsSingleTileRect(c.rect, &tx, &ty), c.whole) << c.rect.left << "," << c.rect.bottom;
    if (c.whole) {
      EXPECT_EQ(std::pair(tx, ty), std::pair(c.tx, c.ty));
    }
  }
  int tx = 0, ty = 0;
  EXPECT_FALSE(Make(120, 64, TIEImageBufferType_Gray8)->IsSingleTileRect({64, 0, 127, 63}, &tx, &ty));
  Tiled* square = Make(128, 128, TIEImageBufferType_Gray8);
  EXPECT_EQ(square->PrepareRect({0, 0, 1000, 10}, TIEAccess_Read), S_OK);
  EXPECT_EQ(square->prepared, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
  EXPECT_EQ(square->PrepareRect({128, 0, 200, 10}, TIEAccess_Read), S_FALSE);
}

TEST_F(TiledTest, CopyRectConvertsAndClips) {
  Tiled* object = Make(100, 70, TIEImageBufferType_BGR8);
  // A 3 × 2 grey buffer whose region is its right 2 × 2, placed across tile (1, 1)'s corner.
  std::vector<uint8_t> grey = {0, 10, 20, 0, 30, 40};
  STIEImageDataBufferEx buffer = WholeBuffer(grey.data(), 3, 2, TIEImageBufferType_Gray8, {63, 63});
  buffer.rcROI = {1, 0, 2, 1};
  ASSERT_EQ(object->CopyRect(&buffer, 1), S_OK);
  std::vector<uint8_t> back(4 * 3, 0);
  STIEImageDataBufferEx out = WholeBuffer(back.data(), 4, 1, TIEImageBufferType_BGR8, {62, 64});
  ASSERT_EQ(object->CopyRect(&out, 0), S_OK);
  EXPECT_EQ(back, (std::vector<uint8_t>{0, 0, 0, 30, 30, 30, 40, 40, 40, 0, 0, 0}));
  // Tiles the region did not reach stay constant.
  int index = -1;
  EXPECT_TRUE(object->GetTileStorageIndex(1, 0, &index) == false && object->OwnTile(1, 0) != 0);
  EXPECT_TRUE(Make(10, 10, TIEImageBufferType_Gray8)->GetTileStorageIndex(0, 0, &index));
  // A region left of the object, or past the bottom, changes nothing.
  buffer.ptPosition = {-2, 0};
  EXPECT_EQ(object->CopyRect(&buffer, 1), S_FALSE);
  buffer.ptPosition = {0, 70};
  EXPECT_EQ(object->CopyRect(&buffer, 1), S_FALSE);
  // Clipped on the left: only the column inside is written.
  buffer.ptPosition = {-1, 0};
  ASSERT_EQ(object->CopyRect(&buffer, 1), S_OK);
  EXPECT_EQ(FirstByte(object, 0, 0), 20);
}

// A bottom-up buffer (its first row last in memory, a negative stride) goes in and comes out
// row for row, converting on the way out.
TEST_F(TiledTest, CopyRectTakesBottomUpRows) {
  Tiled* object = Make(70, 66, TIEImageBufferType_BGR8);
  std::vector<uint8_t> memory(70 * 66 * 3);
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7 + i / 211);
  const int stride = 70 * 3;
  STIEImageDataBufferEx up = WholeBuffer(memory.data() + 65 * stride, 70, 66, TIEImageBufferType_BGR8, {0, 0});
  up.nStride = -stride;
  ASSERT_EQ(object->CopyRect(&up, 1), S_OK);
  std::vector<uint8_t> top_down(memory.size());
  STIEImageDataBufferEx down = WholeBuffer(top_down.data(), 70, 66, TIEImageBufferType_BGR8, {0, 0});
  ASSERT_EQ(object->CopyRect(&down, 0), S_OK);
  for (int y = 0; y < 66; ++y) {
    ASSERT_TRUE(std::equal(top_down.begin() + y * stride, top_down.begin() + (y + 1) * stride,
                           memory.begin() + (65 - y) * stride))
        << "row " << y;
  }
  std::vector<uint8_t> back(memory.size(), 0);
  STIEImageDataBufferEx out = WholeBuffer(back.data() + 65 * stride, 70, 66, TIEImageBufferType_BGR8, {0, 0});
  out.nStride = -stride;
  ASSERT_EQ(object->CopyRect(&out, 0), S_OK);
  EXPECT_EQ(back, memory);
}

// A tile store whose one tile refuses to be prepared or locked, as a full swap file would.
class FailingTile : public Tiled {
 public:
  FailingTile(STIEManagers managers, int tx, int ty, bool prepare) : Tiled(managers), tx_(tx), ty_(ty), prepare_(prepare) {}
  HRESULT PrepareTile(int tx, int ty, int access) override {
    if (prepare_ && tx == tx_ && ty == ty_) return E_OUTOFMEMORY;
    return Tiled::PrepareTile(tx, ty, access);
  }
  HRESULT LockTileBuffer(int tx, int ty, STIETileBuffer& buffer, int access) override {
    if (!prepare_ && tx == tx_ && ty == ty_ && access != TIEAccess_Stamp) return E_OUTOFMEMORY;
    return Tiled::LockTileBuffer(tx, ty, buffer, access);
  }

 private:
  int tx_, ty_;
  bool prepare_;
};

// A copy over a tile that cannot be prepared or locked answers that tile's error, both ways,
// instead of reporting a copy that left part of the pixels unwritten: a small copy, and one
// large enough to run on the engine's workers with the failing tile in its middle.
TEST_F(TiledTest, CopyRectAnswersATileThatCannotBePreparedOrLocked) {
  struct Case {
    int width, height, tx;
  };
  for (const Case& c : {Case{130, 70, 1}, Case{2100, 2100, 20}}) {
    for (const bool prepare : {true, false}) {
      for (const int toTiled : {0, 1}) {
        auto* object = new FailingTile(STIEManagers{memory_, tiles_}, c.tx, 0, prepare);
        ASSERT_EQ(object->Create(c.width, c.height, TIEImageBufferType_Gray8), S_OK);
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height, 7);
        STIEImageDataBufferEx buffer = WholeBuffer(pixels.data(), c.width, c.height, TIEImageBufferType_Gray8, {0, 0});
        EXPECT_EQ(object->CopyRect(&buffer, toTiled), E_OUTOFMEMORY) << c.width << prepare << toTiled;
        // A region that keeps off the tile copies as before.
        STIEImageDataBufferEx left = WholeBuffer(pixels.data(), 64, c.height, TIEImageBufferType_Gray8, {0, 0});
        left.nStride = c.width;
        EXPECT_EQ(object->CopyRect(&left, toTiled), S_OK) << c.width << prepare << toTiled;
        object->Release();
      }
    }
  }
}

// Records which threads locked its tiles.
class ThreadCountingTiled : public Tiled {
 public:
  using Tiled::Tiled;
  HRESULT LockTileBuffer(int tx, int ty, STIETileBuffer& buffer, int access) override {
    {
      std::lock_guard guard(threads_lock);
      if (std::find(threads.begin(), threads.end(), std::this_thread::get_id()) == threads.end()) {
        threads.push_back(std::this_thread::get_id());
      }
    }
    return Tiled::LockTileBuffer(tx, ty, buffer, access);
  }
  std::mutex threads_lock;
  std::vector<std::thread::id> threads;
};

// A copy over many tiles runs on several threads and moves every pixel both ways: placed off
// the tile grid, so that its edge tiles are partly written and keep the rest of their content.
TEST_F(TiledTest, ALargeCopyRunsOnSeveralThreadsAndMovesEveryPixel) {
  constexpr int kWidth = 2200, kHeight = 2100, kLeft = 37, kTop = 5;
  auto* object = new ThreadCountingTiled(STIEManagers{memory_, tiles_});
  ASSERT_EQ(object->Create(kWidth, kHeight, TIEImageBufferType_BGR8), S_OK);
  // Every tile first reads as the shared full tile, then the placed region goes over them.
  ASSERT_EQ(object->AssignAllTilesStorage(TIEStorage_Full), S_OK);
  const std::vector<uint8_t> ground(static_cast<size_t>(kWidth) * kHeight * 3, 255);
  const int width = kWidth - kLeft - 20, height = kHeight - kTop - 30;
  std::vector<uint8_t> region(static_cast<size_t>(width) * height * 3);
  std::mt19937 random(5);
  for (uint8_t& value : region) value = static_cast<uint8_t>(random());
  STIEImageDataBufferEx in = WholeBuffer(region.data(), width, height, TIEImageBufferType_BGR8, {kLeft, kTop});
  ASSERT_EQ(object->CopyRect(&in, 1), S_OK);
  std::vector<uint8_t> back(ground.size(), 0);
  STIEImageDataBufferEx out = WholeBuffer(back.data(), kWidth, kHeight, TIEImageBufferType_BGR8, {0, 0});
  ASSERT_EQ(object->CopyRect(&out, 0), S_OK);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= kLeft && x < kLeft + width && y >= kTop && y < kTop + height;
      const uint8_t* got = &back[(static_cast<size_t>(y) * kWidth + x) * 3];
      const uint8_t* want = inside ? &region[(static_cast<size_t>(y - kTop) * width + x - kLeft) * 3] : &ground[0];
      ASSERT_TRUE(std::equal(got, got + 3, want)) << x << ", " << y;
    }
  }
  if (KdaUtilGetProcessorCount(FALSE) > 1) EXPECT_GT(object->threads.size(), 1u);
  object->Release();
}

TEST_F(TiledTest, StorageRecordsFillTileAndUniformTiles) {
  Tiled* object = Make(128, 64, TIEImageBufferType_Gray8);
  STIETileBuffer fill;
  ASSERT_EQ(object->LockStorageBuffer(TIEStorage_Fill, fill, TIEAccess_Overwrite), S_OK);
  memset(fill.pData, 0x42, 64 * 64);
  object->ReleaseTileBuffer(fill);
  ASSERT_EQ(object->AssignTileStorage(1, 0, TIEStorage_Fill), S_OK);
  EXPECT_EQ(FirstByte(object, 1, 0), 0x42);
  ASSERT_EQ(object->AssignAllTilesStorage(TIEStorage_Full), S_OK);
  EXPECT_EQ(FirstByte(object, 0, 0), 0xFF);

  Paint(object, 0, 0, 0xFF);
  Paint(object, 1, 0, 0x00);
  EXPECT_NE(object->OwnTile(0, 0), 0);
  object->ShareUniformTiles();
  int index = -1;
  EXPECT_TRUE(object->GetTileStorageIndex(0, 0, &index));
  EXPECT_EQ(index, TIEStorage_Full);
  EXPECT_TRUE(object->GetTileStorageIndex(1, 0, &index));
  EXPECT_EQ(index, TIEStorage_Zero);
  EXPECT_EQ(object->OwnTile(0, 0), 0);
  EXPECT_EQ(object->OwnTile(1, 0), 0);
}

TEST_F(TiledTest, ReplaceFromAnotherTileManagerCopiesAndFindsUniformTiles) {
  CTIETileManager* other_tiles = new CTIETileManager(memory_, tiles_->SparseTileManager(), nullptr, 0);
  Tiled* source = Make(128, 64, TIEImageBufferType_Gray8, other_tiles);
  other_tiles->Release();
  Paint(source, 0, 0, 0x33);
  Paint(source, 1, 0, 0xFF);
  Tiled* target = Make(10, 10, TIEImageBufferType_BGR8);
  ASSERT_EQ(target->ReplaceFrom(source, true), S_OK);
  EXPECT_EQ(target->GetWidth(), 128);
  EXPECT_EQ(target->GetBufferType(), TIEImageBufferType_Gray8);
  EXPECT_EQ(FirstByte(target, 0, 0), 0x33);
  int index = -1;
  EXPECT_TRUE(target->GetTileStorageIndex(1, 0, &index));
  EXPECT_EQ(index, TIEStorage_Full);
  // Own storage: writing the source later leaves the target as it was.
  Paint(source, 0, 0, 0x44);
  EXPECT_EQ(FirstByte(target, 0, 0), 0x33);
  // Same tile manager: the tiles are shared.
  Tiled* sharer = Make(128, 64, TIEImageBufferType_Gray8);
  ASSERT_EQ(sharer->ReplaceFrom(target, false), S_OK);
  EXPECT_EQ(sharer->OwnTile(0, 0), target->OwnTile(0, 0));
  EXPECT_EQ(sharer->ReplaceFrom(nullptr, false), E_INVALIDARG);
}

TEST_F(TiledTest, ConvertFromRebuildsEveryTileInTheNewFormat) {
  Tiled* object = Make(70, 10, TIEImageBufferType_Gray8);
  Paint(object, 1, 0, 0x80);
  Tiled* copy = Make(70, 10, TIEImageBufferType_Gray8);
  ASSERT_EQ(object->ShareAllTiles(copy), S_OK);
  ASSERT_EQ(object->ConvertFrom(TIEImageBufferType_Gray16, copy), S_OK);
  EXPECT_EQ(object->GetBufferType(), TIEImageBufferType_Gray16);
  STIETileBuffer tile;
  ASSERT_EQ(object->LockTileBuffer(1, 0, tile, TIEAccess_Read), S_OK);
  EXPECT_EQ(static_cast<uint16_t*>(tile.pData)[0], 0x8080);
  object->ReleaseTileBuffer(tile);
  int index = -1;
  EXPECT_FALSE(object->GetTileStorageIndex(0, 0, &index));  // every tile is stored now
  EXPECT_EQ(FirstByte(copy, 1, 0), 0x80);
}

// Any mix of writes to an object and its copies matches a plain array per object.
TEST_F(TiledTest, CopiesAgreeWithAPlainArrayModel) {
  constexpr int kWidth = 150, kHeight = 90;
  std::mt19937 random(37);
  std::vector<Tiled*> live = {Make(kWidth, kHeight, TIEImageBufferType_Gray8)};
  std::vector<std::vector<uint8_t>> model = {std::vector<uint8_t>(kWidth * kHeight, 0)};
  for (int step = 0; step < 300; ++step) {
    const size_t which = random() % live.size();
    if (random() % 5 == 0) {
      Tiled* copy = Make(kWidth, kHeight, TIEImageBufferType_Gray8);
      ASSERT_EQ(live[which]->ShareAllTiles(copy), S_OK);
      live.push_back(copy);
      model.push_back(model[which]);
      continue;
    }
    const int left = static_cast<int>(random() % kWidth) - 10, top = static_cast<int>(random() % kHeight) - 10;
    const int width = 1 + static_cast<int>(random() % 90), height = 1 + static_cast<int>(random() % 70);
    const uint8_t value = static_cast<uint8_t>(random());
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, value);
    STIEImageDataBufferEx buffer = WholeBuffer(pixels.data(), width, height, TIEImageBufferType_Gray8, {left, top});
    live[which]->CopyRect(&buffer, 1);
    for (int y = std::max(top, 0); y < std::min(top + height, kHeight); ++y) {
      for (int x = std::max(left, 0); x < std::min(left + width, kWidth); ++x) model[which][y * kWidth + x] = value;
    }
  }
  for (size_t i = 0; i < live.size(); ++i) {
    std::vector<uint8_t> back(kWidth * kHeight, 1);
    STIEImageDataBufferEx buffer = WholeBuffer(back.data(), kWidth, kHeight, TIEImageBufferType_Gray8, {0, 0});
    ASSERT_EQ(live[i]->CopyRect(&buffer, 0), S_OK);
    EXPECT_EQ(back, model[i]) << "object " << i;
  }
}

// Eight threads write disjoint tiles of an object and of a copy sharing its tiles, while reading
// a third copy: every write duplicates a shared tile, so the copies part storage tile by tile
// at once, and the untouched copy keeps every pixel.
TEST_F(TiledTest, ThreadsWritingDisjointTilesOfSharedCopies) {
  constexpr int kColumns = 16, kRows = 8, kThreads = 8;
  Tiled* original = Make(64 * kColumns, 64 * kRows, TIEImageBufferType_Gray8);
  for (int ty = 0; ty < kRows; ++ty) {
    for (int tx = 0; tx < kColumns; ++tx) Paint(original, tx, ty, static_cast<uint8_t>(ty * kColumns + tx));
  }
  Tiled* written = Make(64 * kColumns, 64 * kRows, TIEImageBufferType_Gray8);
  Tiled* kept = Make(64 * kColumns, 64 * kRows, TIEImageBufferType_Gray8);
  ASSERT_EQ(original->ShareAllTiles(written), S_OK);
  ASSERT_EQ(original->ShareAllTiles(kept), S_OK);
  std::vector<std::thread> threads;
  std::atomic<int> wrong_reads{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < kColumns * kRows; i += kThreads) {
        const int tx = i % kColumns, ty = i / kColumns;
        for (Tiled* object : {original, written}) {
          STIETileBuffer tile;
          if (object->LockTileBuffer(tx, ty, tile, TIEAccess_Modify) != S_OK) continue;
          for (int y = 0; y < 64; ++y) {
            auto* row = static_cast<uint8_t*>(tile.pData) + y * tile.nStride;
            for (int x = 0; x < 64; ++x) row[x] = static_cast<uint8_t>(row[x] + (object == original ? 100 : 200));
          }
          object->ReleaseTileBuffer(tile);
        }
        STIETileBuffer tile;
        if (kept->LockTileBuffer(tx, ty, tile, TIEAccess_Read) != S_OK || *static_cast<uint8_t*>(tile.pData) != i) {
          ++wrong_reads;
        }
        if (tile.pData) kept->ReleaseTileBuffer(tile);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong_reads, 0);
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int tx = i % kColumns, ty = i / kColumns;
    EXPECT_EQ(FirstByte(original, tx, ty), static_cast<uint8_t>(i + 100)) << i;
    EXPECT_EQ(FirstByte(written, tx, ty), static_cast<uint8_t>(i + 200)) << i;
    EXPECT_EQ(FirstByte(kept, tx, ty), i) << i;
    EXPECT_NE(original->OwnTile(tx, ty), written->OwnTile(tx, ty));
  }
}

}  // namespace
