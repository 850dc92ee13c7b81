// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/tiled.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "kba/kim/fast_memory.h"
#include "kba/tie/buffer_operations.h"
#include "kba/tie/color.h"
#include "kba/tie/convert_buffer.h"
#include "kba/tie/thread_pool.h"
#include "kba/tie/unique_id.h"
#include "platform/com/hresult.h"

namespace {

// Implements images cut into 64 × 64 tiles through a table with one record per tile. A record
// either holds a handle of its own or points by index to a storage record (zero, full or fill)
// shared by the object's tiles. Locks go from LockTileBuffer to the derived LockRecord, which
// gives a writer a tile of its own before it touches shared pixels, so sharing copies handles and
// not pixels. Fresh stamps mark changed content. CopyRect moves buffers in and out, on worker
// threads when large, and lock_ guards the table and is taken again by nested calls.
int TilesFor(int pixels) { return (pixels + kTIETileSide - 1) / kTIETileSide; }

// The right and bottom edges of a RECT belong to it here: in an object 100 wide, a left of 99
// still touches the last column and 100 is outside.
bool IsOutside(const RECT& rect, int width, int height) {
  return rect.left >= width || rect.top >= height || rect.right < 0 || rect.bottom < 0;
}

// Meant for a rectangle that IsOutside has let through; for another the edges could come out
// crossed.
RECT ClipTo(const RECT& rect, int width, int height) {
  return RECT{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, width - 1),
              std::min<LONG>(rect.bottom, height - 1)};
}

// The offset is computed in ptrdiff_t so that large buffers do not overflow an int, and a negative
// stride simply steps back: at -400, row 2 starts 800 bytes before `first`.
uint8_t* PixelAt(void* first, int stride, int x, int y, TIEImageBufferType format) {
  return static_cast<uint8_t*>(first) + static_cast<ptrdiff_t>(y) * stride +
         static_cast<ptrdiff_t>(x) * TIEBytesPerPixel(format);
}

// Copies or converts width × height pixels.
void MovePixels(void* source, int source_stride, TIEImageBufferType source_format, void* target, int target_stride,
                TIEImageBufferType target_format, int width, int height) {
  if (source_format == target_format) {
    BufferOp_Copy(source, source_stride, target, target_stride, width, height, source_format);
  } else {
    ConvertBuffer(source, source_stride, source_format, target, target_stride, target_format, width, height);
  }
}

// MovePixels for rows that may run bottom-up (a negative stride, as bitmaps keep their rows):
// the row copies themselves take only forward strides, so such rows move one at a time.
void MoveRows(void* source, int source_stride, TIEImageBufferType source_format, void* target, int target_stride,
              TIEImageBufferType target_format, int width, int height) {
  if (source_stride >= 0 && target_stride >= 0) {
    MovePixels(source, source_stride, source_format, target, target_stride, target_format, width, height);
    return;
  }
  // The moves below are one row high, so the packed row length serves as a positive stride and the
  // real stride is used just to find each row.
  const int source_row = width * TIEBytesPerPixel(source_format);
  const int target_row = width * TIEBytesPerPixel(target_format);
  for (int y = 0; y < height; ++y) {
    MovePixels(PixelAt(source, source_stride, 0, y, source_format), source_row, source_format,
               PixelAt(target, target_stride, 0, y, target_format), target_row, target_format, width, 1);
  }
}

}  // namespace

// The one colour must be exactly 0 or 1 to match a constant tile; a tile filled with 0.5 gives
// false and leaves `index` untouched.
bool TIEUniformStorage(const void* pixels, int stride, int width, int height, TIEImageBufferType format,
                       int* index) {
  STIEColor colour;
  if (!BufferOp_IsMonotone(pixels, width, height, stride, format, colour)) return false;
  if (colour.grayF == 0.0f) *index = TIEStorage_Zero;
  else if (colour.grayF == 1.0f) *index = TIEStorage_Full;
  else return false;
  return true;
}

bool TIETilesUnder(const RECT& rect, int width, int height, RECT* tiles) {
  const int columns = (width + kTIETileSide - 1) / kTIETileSide, rows = (height + kTIETileSide - 1) / kTIETileSide;
  *tiles = RECT{std::max<LONG>(rect.left / kTIETileSide, 0), std::max<LONG>(rect.top / kTIETileSide, 0),
                std::min<LONG>(rect.right / kTIETileSide, columns - 1), std::min<LONG>(rect.bottom / kTIETileSide, rows - 1)};
  // Division rounds toward zero, so a rectangle from -70 to -1 would seem to lie in tile 0; the
  // tests on right and bottom reject it. In an object 200 wide, with 4 columns, a left of 256
  // gives tile 4 and is rejected too, while 200 to 255 still counts as under column 3.
  return tiles->left < columns && tiles->top < rows && rect.right >= 0 && rect.bottom >= 0 && tiles->right >= 0 &&
         tiles->bottom >= 0;
}

// ---- CTIETiledBase ----

CTIETiledBase::CTIETiledBase(const wchar_t* name, int tag)
    : CTIEReferenceable(name, tag), stamp_(TIENextUniqueId()) {}

CTIETiledBase::~CTIETiledBase() = default;

int CTIETiledBase::GetWidth() { return width_; }
int CTIETiledBase::GetHeight() { return height_; }
TIEImageBufferType CTIETiledBase::GetBufferType() { return format_; }
int CTIETiledBase::GetTileCountX() { return tiles_x_; }
int CTIETiledBase::GetTileCountY() { return tiles_y_; }

HRESULT CTIETiledBase::Create(int width, int height, TIEImageBufferType format) {
  std::lock_guard guard(lock_);
  // Runs before the arguments are checked, so a refused size or a failed allocation leaves an
  // empty object, not the old picture. Free takes lock_ again, so the lock has to be recursive.
  Free();
  if (width <= 0 || height <= 0 || static_cast<int32_t>(format) <= 0) return E_INVALIDARG;
  // Rounded up: 130 pixels need (130 + 63) / 64 = 3 tiles, of which the last shows 2 columns.
  const int tiles_x = TilesFor(width);
  const int tiles_y = TilesFor(height);
  table_.reset(new (std::nothrow) STIETileRecord[static_cast<size_t>(tiles_x) * tiles_y]());
  if (!table_) return E_OUTOFMEMORY;
  width_ = width;
  height_ = height;
  format_ = format;
  tiles_x_ = tiles_x;
  tiles_y_ = tiles_y;
  return S_OK;
}

// Drops the records without releasing the handles in them; a class that stores handles must give
// them back before it calls this.
void CTIETiledBase::Free() {
  std::lock_guard guard(lock_);
  table_.reset();
  width_ = height_ = tiles_x_ = tiles_y_ = 0;
  format_ = TIEImageBufferType_None;
}

// Comes before the record functions, as GetTileRecord does not check its indices: a tx past the
// row would reach a tile of the next row.
HRESULT CTIETiledBase::CheckTile(int tx, int ty) {
  if (!table_) return E_UNEXPECTED;
  if (tx < 0 || ty < 0 || tx >= tiles_x_ || ty >= tiles_y_) return E_INVALIDARG;
  return S_OK;
}

// The object takes the same new number as the tile or storage record being written, so a change
// anywhere shows in the object's stamp. Relaxed order is enough because the number publishes no
// other data.
uint32_t CTIETiledBase::NewStamp() {
  const uint32_t stamp = TIENextUniqueId();
  stamp_.store(stamp, std::memory_order_relaxed);
  return stamp;
}

void CTIETiledBase::DescribeTile(int tx, int ty, int access, STIETileBuffer& buffer) {
  buffer = STIETileBuffer{};
  buffer.nStorage = 0;
  buffer.nTileX = tx;
  buffer.nTileY = ty;
  buffer.x = kTIETileSide * tx;
  buffer.y = kTIETileSide * ty;
  // Width and height are the visible part: tile 2 of an object 130 wide starts at 128 and is
  // min(64, 2) = 2 wide, although its storage is a full tile.
  buffer.nWidth = std::min(kTIETileSide, width_ - buffer.x);
  buffer.nHeight = std::min(kTIETileSide, height_ - buffer.y);
  buffer.nAccess = access;
}

uint32_t CTIETiledBase::GetTileContentStamp(int tx, int ty) {
  std::lock_guard guard(lock_);
  // The failure code itself is returned as the number, so a bad position does not give 0.
  if (const HRESULT status = CheckTile(tx, ty); FAILED(status)) return static_cast<uint32_t>(status);
  return GetTileStamp(tx, ty);
}

uint32_t CTIETiledBase::GetTileStamp(int tx, int ty) {
  std::lock_guard guard(lock_);
  const STIETileRecord* record = GetTileRecord(tx, ty);
  // A tile without a handle takes the stamp of its storage record, so writing the fill tile
  // changes the stamp of every tile that points to it, with no walk over the table.
  if (record->hTile) return record->nStamp;
  const STIETileRecord* storage = GetStorageRecord(record->nStorage);
  return storage ? storage->nStamp : record->nStamp;
}

bool CTIETiledBase::GetTileStorageIndex(int tx, int ty, int* index) {
  std::lock_guard guard(lock_);
  *index = -1;
  if (FAILED(CheckTile(tx, ty))) return false;
  return GetTileStorage(tx, ty, index);
}

bool CTIETiledBase::GetTileStorage(int tx, int ty, int* index) {
  std::lock_guard guard(lock_);
  *index = -1;
  const STIETileRecord* record = GetTileRecord(tx, ty);
  // The handle decides, not nStorage: a tile that got pixels of its own keeps its former index,
  // which then no longer describes it.
  if (record->hTile || !GetStorageRecord(record->nStorage)) return false;
  *index = record->nStorage;
  return true;
}

// Describes the tile as a lock would but holds nothing afterwards, so there is nothing to release.
HRESULT CTIETiledBase::PrepareTile(int tx, int ty, int access) {
  if (const HRESULT status = CheckTile(tx, ty); FAILED(status)) return status;
  STIETileBuffer buffer;
  DescribeTile(tx, ty, access, buffer);
  return PrepareTileAt(buffer);
}

HRESULT CTIETiledBase::PrepareTileAt(STIETileBuffer& buffer) {
  STIETileRecord* record = GetTileRecord(buffer.nTileX, buffer.nTileY);
  return record ? PrepareRecord(record, buffer) : E_INVALIDARG;
}

// The buffer is overwritten from the start, so one that still holds a lock must be released first.
// A successful lock is paired with one ReleaseTileBuffer.
HRESULT CTIETiledBase::LockTileBuffer(int tx, int ty, STIETileBuffer& buffer, int access) {
  if (const HRESULT status = CheckTile(tx, ty); FAILED(status)) return status;
  DescribeTile(tx, ty, access, buffer);
  return LockTileAt(buffer);
}

HRESULT CTIETiledBase::LockTileAt(STIETileBuffer& buffer) {
  STIETileRecord* record = GetTileRecord(buffer.nTileX, buffer.nTileY);
  return record ? LockRecord(record, buffer) : E_INVALIDARG;
}

// A storage tile has no place in the picture, so it is described as a full tile at 0, 0. Writing
// the fill tile this way changes the look of all tiles that point to it.
HRESULT CTIETiledBase::LockStorageBuffer(int index, STIETileBuffer& buffer, int access) {
  buffer.nWidth = kTIETileSide;
  buffer.nHeight = kTIETileSide;
  buffer.nAccess = access;
  buffer.pData = nullptr;
  buffer.hTile = buffer.nStorage = buffer.nTileX = buffer.nTileY = buffer.x = buffer.y = 0;
  return LockStorageAt(index, buffer);
}

HRESULT CTIETiledBase::LockStorageAt(int index, STIETileBuffer& buffer) {
  STIETileRecord* record = GetStorageRecord(index);
  return record ? LockRecord(record, buffer) : E_INVALIDARG;
}

void CTIETiledBase::ReleaseTileBuffer(STIETileBuffer& buffer) {
  // Needs the handle and the access kept from the lock, so the fields are cleared afterwards. With
  // the handle at 0, a second release finds nothing to unlock.
  UnlockRecord(buffer);
  buffer.hTile = 0;
  buffer.pData = nullptr;
}

STIETileRecord* CTIETiledBase::GetTileRecord(int tx, int ty) {
  return table_ ? &table_[static_cast<size_t>(tx) + static_cast<size_t>(ty) * tiles_x_] : nullptr;
}

// Without storage records of its own this base treats no tile as shared storage, and
// AssignTileStorage refuses each index.
STIETileRecord* CTIETiledBase::GetStorageRecord(int) { return nullptr; }

HRESULT CTIETiledBase::SetTileStorage(int, int, int) { return E_NOTIMPL; }
HRESULT CTIETiledBase::SetAllTilesStorage(int) { return E_NOTIMPL; }

int CTIETiledBase::ClassifyRect(const RECT& rect) {
  if (IsOutside(rect, width_, height_)) return TIERect_Outside;
  if (rect.right >= width_ || rect.left < 0 || rect.top < 0 || rect.bottom >= height_) return TIERect_Partly;
  return TIERect_Inside;
}

bool CTIETiledBase::IsSingleTileRect(const RECT& rect, int* tx, int* ty) {
  // The difference is 63 because both edges belong to the rectangle. An edge tile cut by the
  // object's border does not qualify, and the tests for negative edges are needed since -64 % 64
  // is 0 as well.
  const bool whole = rect.right - rect.left == kTIETileSide - 1 && rect.bottom - rect.top == kTIETileSide - 1 &&
                     rect.left >= 0 && rect.top >= 0 && rect.left % kTIETileSide == 0 &&
                     rect.top % kTIETileSide == 0 && rect.right < width_ && rect.bottom < height_;
  if (!whole) return false;
  *tx = rect.left / kTIETileSide;
  *ty = rect.top / kTIETileSide;
  return true;
}

// S_FALSE means that nothing lies inside, which FAILED does not count as an error. On a failure
// the tiles before it stay prepared.
HRESULT CTIETiledBase::PrepareRect(const RECT& rect, int access) {
  if (IsOutside(rect, width_, height_)) return S_FALSE;
  const RECT clipped = ClipTo(rect, width_, height_);
  HRESULT status = S_OK;
  for (int ty = clipped.top / kTIETileSide; ty <= clipped.bottom / kTIETileSide; ++ty) {
    for (int tx = clipped.left / kTIETileSide; tx <= clipped.right / kTIETileSide; ++tx) {
      status = PrepareTile(tx, ty, access);
      if (FAILED(status)) return status;
    }
  }
  return status;
}

// A copy of a buffer into or out of an object, tile by tile.
struct CTIETiledBase::SCopyTask {
  // Object and buffer are borrowed and the task itself lives on CopyRect's stack, so the workers
  // must be done with it before CopyThreaded returns.
  CTIETiledBase* object;
  STIEImageDataBufferEx* buffer;
  RECT wanted;  // the buffer's area in the object's coordinates
  RECT rect;    // the part of it inside the object
  RECT tiles;   // the tiles under that part
  int toTiled;
  std::atomic<HRESULT> status{S_OK};  // the first failure of the threaded copy

  int TileCount() const { return (tiles.right - tiles.left + 1) * (tiles.bottom - tiles.top + 1); }
  // Tile `index` of the run, counted row by row.
  POINT TileAt(int index) const {
    const int columns = tiles.right - tiles.left + 1;
    // With columns 1 to 3 and a first row of 2, index 4 is tile (1 + 4 % 3, 2 + 4 / 3) = (2, 3).
    return POINT{tiles.left + index % columns, tiles.top + index / columns};
  }
};

namespace {

// A copy over at least this many tiles runs on the engine's workers.
constexpr int kThreadedCopyTiles = 1024;
// The tiles a worker takes at a time: a run of them was given consecutive places of one tile
// group, so each worker mostly writes the pages of a block of its own. The first writes into
// a block's fresh pages are what a large copy spends its time on, and the system serves them
// in parallel only for different blocks.
constexpr int kTilesPerCopyItem = CTIETileManager::kTilesPerGroup;

struct SCopyItem {
  int first;
  int count;
};
// Fills the pool's place for a worker's scratch data, which a copy does not need.
struct SNoScratch {};

}  // namespace

HRESULT CTIETiledBase::CopyRect(STIEImageDataBufferEx* buffer, int toTiled) {
  if (!buffer) return E_INVALIDARG;
  const int region_width = buffer->rcROI.right - buffer->rcROI.left + 1;
  const int region_height = buffer->rcROI.bottom - buffer->rcROI.top + 1;
  SCopyTask task;
  task.object = this;
  task.buffer = buffer;
  task.toTiled = toTiled;
  // A region 100 wide placed at x = -10 wants columns -10 to 89. The clipped part is 0 to 89, and
  // the first 10 buffer columns are left alone.
  task.wanted = RECT{buffer->ptPosition.x, buffer->ptPosition.y, buffer->ptPosition.x + region_width - 1,
                     buffer->ptPosition.y + region_height - 1};
  if (IsOutside(task.wanted, width_, height_)) return S_FALSE;
  task.rect = ClipTo(task.wanted, width_, height_);
  task.tiles = RECT{task.rect.left / kTIETileSide, task.rect.top / kTIETileSide, task.rect.right / kTIETileSide,
                    task.rect.bottom / kTIETileSide};
  // Every tile of the rectangle is made ready first; a tile that cannot be prepared or locked
  // ends the copy with its error, since the buffer or the object would be left partly copied.
  if (const HRESULT status = PrepareRect(task.rect, toTiled ? TIEAccess_Modify : TIEAccess_Read); FAILED(status)) {
    return status;
  }
  // 1024 tiles are, for instance, 2048 × 2048 pixels and make four work items. The object must
  // also allow tile locks from several threads without its own lock.
  if (task.TileCount() >= kThreadedCopyTiles && LocksTilesWithoutObjectLock()) return CopyThreaded(task);
  for (int index = 0; index < task.TileCount(); ++index) {
    if (const HRESULT status = CopyTile(task, task.TileAt(index), false); FAILED(status)) return status;
  }
  return S_OK;
}

// Tile `at` of a copy; with `makeOnly` the tile is only made the object's own for writing
// (its place in the tile groups taken) and nothing is copied.
HRESULT CTIETiledBase::CopyTile(const SCopyTask& task, POINT at, bool makeOnly) {
  STIETileBuffer tile;
  RECT part;
  bool whole = false;
  if (!TilePart(at.x, at.y, task.rect, tile, &part, &whole)) return E_FAIL;
  // A fully covered tile needs no old pixels, so Overwrite saves copying them into a new tile. A
  // partly covered one needs Modify, or the pixels around the copied part would be lost.
  const int access = !task.toTiled ? TIEAccess_Read : whole ? TIEAccess_Overwrite : TIEAccess_Modify;
  if (const HRESULT status = LockTileBuffer(at.x, at.y, tile, access); FAILED(status)) return status;
  if (!makeOnly) {
    const STIEImageDataBufferEx& buffer = *task.buffer;
    uint8_t* tile_pixel = PixelAt(tile.pData, tile.nStride, part.left - tile.x, part.top - tile.y, format_);
    // Measured from the wanted area and not the clipped one, so that buffer pixels lying left of
    // or above the object are skipped.
    uint8_t* outside = PixelAt(buffer.GetROIPtr(), buffer.nStride, part.left - task.wanted.left,
                               part.top - task.wanted.top, buffer.eType);
    const int part_width = part.right - part.left + 1;
    const int part_height = part.bottom - part.top + 1;
    if (task.toTiled) {
      MoveRows(outside, buffer.nStride, buffer.eType, tile_pixel, tile.nStride, format_, part_width, part_height);
    } else {
      MoveRows(tile_pixel, tile.nStride, format_, outside, buffer.nStride, buffer.eType, part_width, part_height);
    }
  }
  ReleaseTileBuffer(tile);
  return S_OK;
}

// A large copy on the engine's workers, a run of tiles per item. Into the object, its tiles are
// first made its own in the order of the run, so that each run's tiles lie together in their
// group. Without workers the copy runs here.
HRESULT CTIETiledBase::CopyThreaded(SCopyTask& task) {
  using Pool = CTIEThreadPool<SCopyTask, SNoScratch, SCopyItem>;
  const int count = task.TileCount();
  // Reading takes no new tiles, so this pass is for writing alone. It runs on one thread because
  // slots are handed out in the order of the calls; a later lock by a worker then finds the tile
  // already exclusive and writes in place.
  if (task.toTiled) {
    for (int index = 0; index < count; ++index) {
      if (const HRESULT status = CopyTile(task, task.TileAt(index), true); FAILED(status)) return status;
    }
  }
  Pool::Callbacks callbacks;
  callbacks.ProcessTile = [](SCopyTask* run, SNoScratch*, const SCopyItem& item) {
    for (int index = item.first; index < item.first + item.count; ++index) {
      // After a failure the workers stop at their next tile; tiles already copied stay as they
      // are.
      if (FAILED(run->status.load(std::memory_order_relaxed))) return;
      const HRESULT status = run->object->CopyTile(*run, run->TileAt(index), false);
      HRESULT expected = S_OK;
      // The exchange succeeds only while the status is still S_OK, so a later failure does not
      // replace the first one.
      if (FAILED(status)) run->status.compare_exchange_strong(expected, status);
    }
  };
  auto* pool = new (std::nothrow) Pool(-1, "TIECopy", callbacks);
  if (!pool) return E_OUTOFMEMORY;
  // Rounded up to match the loop below: 1100 tiles give (1100 + 255) / 256 = 5 items, the last
  // with 76 tiles.
  pool->BeginTask(&task, (count + kTilesPerCopyItem - 1) / kTilesPerCopyItem);
  for (int first = 0; first < count; first += kTilesPerCopyItem) {
    pool->AddTile(SCopyItem{first, std::min(kTilesPerCopyItem, count - first)});
  }
  // The status is read after this call, when the items must be finished; reading it earlier could
  // miss a failure.
  pool->EndTask();
  pool->Release();
  return task.status.load();
}

bool CTIETiledBase::TilePart(int tx, int ty, const RECT& rect, STIETileBuffer& tile, RECT* part, bool* whole) {
  // Stamp access gives the tile's place and size without locking pixels. They remain in `tile`
  // after the release, which clears just the handle and the address.
  if (FAILED(LockTileBuffer(tx, ty, tile, TIEAccess_Stamp))) return false;
  ReleaseTileBuffer(tile);
  *part = RECT{std::max<LONG>(rect.left, tile.x), std::max<LONG>(rect.top, tile.y),
               std::min<LONG>(rect.right, tile.x + tile.nWidth - 1), std::min<LONG>(rect.bottom, tile.y + tile.nHeight - 1)};
  *whole = part->right - part->left + 1 == tile.nWidth && part->bottom - part->top + 1 == tile.nHeight;
  return true;
}

// Checks position and index here because SetTileStorage uses both without a test.
HRESULT CTIETiledBase::AssignTileStorage(int tx, int ty, int index) {
  std::lock_guard guard(lock_);
  if (const HRESULT status = CheckTile(tx, ty); FAILED(status)) return status;
  if (!GetStorageRecord(index)) return E_INVALIDARG;
  return SetTileStorage(tx, ty, index);
}

HRESULT CTIETiledBase::AssignAllTilesStorage(int index) {
  std::lock_guard guard(lock_);
  if (!table_) return E_UNEXPECTED;
  if (!GetStorageRecord(index)) return E_INVALIDARG;
  return SetAllTilesStorage(index);
}

// Counts the full grid, also tiles that just point to shared storage and the hidden part of edge
// tiles: 130 × 64 pixels at 4 bytes give 3 × 16384 = 49152. The casts keep the product in 64 bits.
uint64_t CTIETiledBase::GetMemorySize() {
  return static_cast<uint64_t>(TIEBytesPerPixel(format_)) * static_cast<uint64_t>(tiles_x_) *
         static_cast<uint64_t>(tiles_y_) * kTIETileSide * kTIETileSide;
}

// ---- CTIETiledWTMBase ----

bool CTIETiledWTMBase::TileIsUniform(const STIETileBuffer& tile, int* index) {
  // Looks at the visible pixels alone, so leftovers beyond the object's edge cannot keep a tile
  // from counting as uniform. The tile must be locked with its pixels.
  return TIEUniformStorage(tile.pData, tile.nStride, tile.nWidth, tile.nHeight, GetBufferType(), index);
}

CTIETiledWTMBase::CTIETiledWTMBase(STIEManagers managers, const wchar_t* name, int tag)
    : CTIETiledBase(name, tag), CTIEObjectWTM(managers) {}

// The handles go back here, while the manager base still exists; the base destructor would drop
// the table without releasing them.
CTIETiledWTMBase::~CTIETiledWTMBase() { CTIETiledWTMBase::Free(); }

HRESULT CTIETiledWTMBase::Create(int width, int height, TIEImageBufferType format) {
  std::lock_guard guard(lock_);
  if (FAILED(CTIETiledBase::Create(width, height, format))) return E_FAIL;
  CTIETileManager* tiles = GetTileManager();
  // Without a tile manager the object still has its size and table, but locks that ask for pixels
  // fail.
  if (!tiles) return S_OK;
  zero_.hTile = tiles->GetConstantTile(format, 0, &zero_.nStamp);
  full_.hTile = tiles->GetConstantTile(format, 1, &full_.nStamp);
  // Nothing here sets the fill tile's pixels; they have a meaning once someone has written them
  // through LockStorageBuffer. Being exclusive, the tile is then written in place.
  fill_.hTile = tiles->AllocateTile(format);
  fill_.bExclusive = 1;
  fill_.nStamp = TIENextUniqueId();
  return S_OK;
}

void CTIETiledWTMBase::Free() {
  std::lock_guard guard(lock_);
  if (STIETileRecord* table = Table(); table && GetTileManager()) {
    // The whole table's tiles go back under one hold of the tile manager's lock.
    std::vector<TIETileHandle> handles;
    handles.reserve(static_cast<size_t>(TileCount()));
    for (int i = 0; i < TileCount(); ++i) {
      // The handle is zeroed as it is collected, so it cannot be released a second time through
      // the table.
      if (table[i].hTile) handles.push_back(std::exchange(table[i].hTile, 0));
    }
    GetTileManager()->ReleaseTiles(handles.data(), static_cast<int>(handles.size()));
  }
  ReleaseStorageRecords();
  CTIETiledBase::Free();
}

void CTIETiledWTMBase::ReleaseStorageRecords() {
  for (STIETileRecord* record : {&zero_, &full_, &fill_}) {
    DropOwnTile(record);
    *record = STIETileRecord{};
  }
}

// Gives back this record's reference; other records sharing the tile keep it alive. nStorage
// stays, so the record falls back to that storage unless the caller sets a new handle.
void CTIETiledWTMBase::DropOwnTile(STIETileRecord* record) {
  if (record->hTile && GetTileManager()) GetTileManager()->ReleaseTile(record->hTile);
  record->hTile = 0;
}

STIETileRecord* CTIETiledWTMBase::GetStorageRecord(int index) {
  switch (index) {
    case TIEStorage_Zero: return &zero_;
    case TIEStorage_Full: return &full_;
    case TIEStorage_Fill: return &fill_;
    default: return nullptr;
  }
}

// Gives the record whose handle and stamp stand for the content. When there is neither a handle
// nor a known storage it returns the record itself, and a read lock then fails on handle 0.
STIETileRecord* CTIETiledWTMBase::ContentRecord(STIETileRecord* record) {
  if (record->hTile) return record;
  STIETileRecord* storage = GetStorageRecord(record->nStorage);
  return storage ? storage : record;
}

HRESULT CTIETiledWTMBase::PrepareRecord(STIETileRecord* record, STIETileBuffer&) {
  if (!HasTable()) return E_UNEXPECTED;
  return record ? S_OK : E_INVALIDARG;
}

// The copy step behind shared tiles. The new tile is taken and filled while the record still holds
// its old reference, which keeps the source pixels alive. Without keepContent the new pixels are
// whatever the slot held, so the writer must set them all.
void CTIETiledWTMBase::MakeExclusive(STIETileRecord* record, bool keepContent) {
  CTIETileManager* tiles = GetTileManager();
  record->bExclusive = 1;
  const TIETileHandle fresh = tiles ? tiles->AllocateTile(GetBufferType()) : 0;
  if (fresh && keepContent) {
    // May be a storage record: modifying a tile that points to zero starts from a copy of the zero
    // tile, and the constant itself is not written.
    const STIETileRecord* content = ContentRecord(record);
    STIETileBuffer from, to;
    if (content->hTile && SUCCEEDED(tiles->LockTile(content->hTile, from))) {
      if (SUCCEEDED(tiles->LockTile(fresh, to))) {
        BufferOp_Copy(from.pData, from.nStride, to.pData, to.nStride, kTIETileSide, kTIETileSide, GetBufferType());
        tiles->UnlockTile(to);
      }
      tiles->UnlockTile(from);
    }
  }
  DropOwnTile(record);
  record->hTile = fresh;
}

HRESULT CTIETiledWTMBase::LockRecord(STIETileRecord* record, STIETileBuffer& buffer) {
  if (!HasTable()) return E_UNEXPECTED;
  if (!record) return E_INVALIDARG;
  // Cleared first so that releasing the buffer after a failed lock has no handle to unlock.
  buffer.hTile = 0;
  buffer.nStorage = record->nStorage;
  TIETileHandle content = 0;
  switch (buffer.nAccess) {
    case TIEAccess_Stamp:
      buffer.nStamp = ContentRecord(record)->nStamp;
      return S_OK;
    case TIEAccess_Read:
      buffer.nStamp = ContentRecord(record)->nStamp;
      content = ContentRecord(record)->hTile;
      break;
    case TIEAccess_Modify:
    case TIEAccess_Overwrite:
      buffer.nStamp = record->nStamp = NewStamp();
      // An exclusive tile is written in place. Sharing clears the mark on both sides, so whichever
      // object writes first moves to a new tile and the other keeps the old pixels. The mark is
      // not set again when the other side goes away, so its next write makes a copy too.
      if (!record->bExclusive || !record->hTile) MakeExclusive(record, buffer.nAccess == TIEAccess_Modify);
      content = record->hTile;
      break;
    default: return E_INVALIDARG;
  }
  if (!content || !GetTileManager()) return E_FAIL;
  return GetTileManager()->LockTile(content, buffer);
}

void CTIETiledWTMBase::UnlockRecord(STIETileBuffer& buffer) {
  // Stamp access locked nothing, so there is nothing to give back.
  if (buffer.nAccess != TIEAccess_Stamp && GetTileManager()) GetTileManager()->UnlockTile(buffer);
}

HRESULT CTIETiledWTMBase::SetTileStorage(int tx, int ty, int index) {
  std::lock_guard guard(lock_);
  STIETileRecord* record = GetTileRecord(tx, ty);
  // Already showing this storage. The index alone would not prove that, since a tile with a handle
  // may carry an old one.
  if (!record->hTile && record->nStorage == index) return S_OK;
  DropOwnTile(record);
  *record = STIETileRecord{0, 0, 0, index};
  return S_OK;
}

HRESULT CTIETiledWTMBase::SetAllTilesStorage(int index) {
  std::lock_guard guard(lock_);
  for (int ty = 0; ty < GetTileCountY(); ++ty) {
    for (int tx = 0; tx < GetTileCountX(); ++tx) SetTileStorage(tx, ty, index);
  }
  return S_OK;
}

void CTIETiledWTMBase::ShareRecord(STIETileRecord* source, STIETileRecord* destination) {
  std::lock_guard guard(lock_);
  // Sharing a record with itself would release its tile and then refer to it.
  if (source == destination) return;
  ShowContentOf(source, destination);
  // ShowContentOf copies the handle without counting it, so the reference is added here, under the
  // same hold of lock_. A handle of 0, for a tile that points to storage, is ignored.
  if (GetTileManager()) GetTileManager()->AddRefTile(source->hTile);
}

// Both records lose the exclusive mark and end with the same stamp, as their content is equal. The
// caller holds the locks and must add the destination's reference before the source can release
// its own.
void CTIETiledWTMBase::ShowContentOf(STIETileRecord* source, STIETileRecord* destination) {
  DropOwnTile(destination);
  source->bExclusive = 0;
  *destination = STIETileRecord{0, source->nStamp, source->hTile, source->nStorage};
}

HRESULT CTIETiledWTMBase::ShareAllTiles(CTIETiledWTMBase* destination) {
  // The tile manager must be the same because a handle has a meaning only in the manager that
  // issued it.
  if (!destination || destination == this || !destination->UsesTileManager(GetTileManager()) ||
      destination->GetWidth() != GetWidth() || destination->GetHeight() != GetHeight() ||
      destination->GetBufferType() != GetBufferType() || !HasTable()) {
    return E_INVALIDARG;
  }
  // A row of tiles at a time under both objects' locks, and one visit to the tile manager for
  // the row's references: an undo copy of a large image costs little more than its table.
  std::vector<TIETileHandle> handles(static_cast<size_t>(GetTileCountX()));
  for (int ty = 0; ty < GetTileCountY(); ++ty) {
    std::lock_guard guard(lock_);
    std::lock_guard destination_guard(destination->lock_);
    for (int tx = 0; tx < GetTileCountX(); ++tx) {
      STIETileRecord* from = GetTileRecord(tx, ty);
      destination->ShowContentOf(from, destination->GetTileRecord(tx, ty));
      handles[tx] = from->hTile;
    }
    // Added after the row is linked: until then the source's references keep the tiles alive, and
    // its lock stops them from being dropped.
    if (GetTileManager()) GetTileManager()->AddRefTiles(handles.data(), GetTileCountX());
  }
  // Needed because tiles that point to the fill index would otherwise show the destination's own
  // fill tile.
  ShareFillTile(destination);
  return S_OK;
}

void CTIETiledWTMBase::ShareFillTile(CTIETiledWTMBase* destination) {
  std::lock_guard guard(lock_);
  destination->ShareRecord(&fill_, &destination->fill_);
}

void CTIETiledWTMBase::CopyIntoNewTile(const STIETileBuffer& buffer, STIETileRecord* record) {
  CTIETileManager* tiles = GetTileManager();
  DropOwnTile(record);
  record->hTile = tiles ? tiles->AllocateTile(GetBufferType()) : 0;
  record->nStamp = NewStamp();
  record->bExclusive = 1;
  if (!record->hTile) return;
  STIETileBuffer target;
  if (FAILED(tiles->LockTile(record->hTile, target))) return;
  const int row = buffer.nWidth * TIEBytesPerPixel(GetBufferType());
  // One plain copy works when neither side has gaps between rows. At 4 bytes per pixel the
  // target's row is 256 bytes, so a full tile qualifies, while an edge tile 2 pixels wide needs 8
  // and is copied row by row.
  if (buffer.nStride == row && target.nStride == row) {
    KimFastMemCopy(target.pData, buffer.pData, static_cast<size_t>(row) * buffer.nHeight);
  } else {
    BufferOp_Copy(buffer.pData, buffer.nStride, target.pData, target.nStride, buffer.nWidth, buffer.nHeight,
                  GetBufferType());
  }
  tiles->UnlockTile(target);
}

HRESULT CTIETiledWTMBase::ReplaceFrom(CTIETiledWTMBase* source, bool detectUniform) {
  if (!source) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  if (source->GetWidth() != GetWidth() || source->GetHeight() != GetHeight() ||
      source->GetBufferType() != GetBufferType()) {
    Create(source->GetWidth(), source->GetHeight(), source->GetBufferType());
  }
  if (!HasTable()) return S_OK;
  const bool same_manager = source->UsesTileManager(GetTileManager());
  for (int ty = 0; ty < GetTileCountY(); ++ty) {
    for (int tx = 0; tx < GetTileCountX(); ++tx) {
      STIETileRecord* from = source->GetTileRecord(tx, ty);
      STIETileRecord* to = GetTileRecord(tx, ty);
      if (!from->hTile) {
        // Nothing changes when the tile already points to the same storage. Otherwise just the
        // index moves, as the handle is 0, so this also works between different tile managers.
        if (!(same_manager && !to->hTile && to->nStorage == from->nStorage)) ShareRecord(from, to);
        continue;
      }
      STIETileBuffer tile;
      if (FAILED(source->LockTileBuffer(tx, ty, tile, TIEAccess_Read))) continue;
      int index = 0;
      // A uniform tile becomes a pointer to zero or full and holds no pixels of its own; it is
      // looked for before sharing or copying, so no tile is taken in vain.
      if (detectUniform && TileIsUniform(tile, &index)) AssignTileStorage(tx, ty, index);
      else if (same_manager) ShareRecord(from, to);
      else CopyIntoNewTile(tile, to);
      source->ReleaseTileBuffer(tile);
    }
  }
  // Tiles taken over with the fill index show this object's fill tile, so that tile has to follow
  // too: shared within one manager, copied between two.
  if (same_manager) {
    ShareRecord(&source->fill_, &fill_);
  } else {
    STIETileBuffer tile;
    if (SUCCEEDED(source->LockStorageBuffer(TIEStorage_Fill, tile, TIEAccess_Read))) {
      CopyIntoNewTile(tile, &fill_);
      source->ReleaseTileBuffer(tile);
    }
  }
  return S_OK;
}

// Create throws away this object's pixels, so `copy` must be a separate object with the same size
// and the old content. The width and height are read before Create clears them.
HRESULT CTIETiledWTMBase::ConvertFrom(TIEImageBufferType format, ITIETiled* copy) {
  std::lock_guard guard(lock_);
  if (format == GetBufferType()) return S_OK;
  if (!copy) return E_INVALIDARG;
  const TIEImageBufferType old_format = copy->GetBufferType();
  if (HRESULT status = Create(GetWidth(), GetHeight(), format); FAILED(status)) return status;
  STIETileBuffer from, to;
  if (SUCCEEDED(copy->LockStorageBuffer(TIEStorage_Fill, from, TIEAccess_Read))) {
    if (SUCCEEDED(LockStorageBuffer(TIEStorage_Fill, to, TIEAccess_Overwrite))) {
      ConvertBuffer(from.pData, from.nStride, old_format, to.pData, to.nStride, format, kTIETileSide, kTIETileSide);
      ReleaseTileBuffer(to);
    }
    copy->ReleaseTileBuffer(from);
  }
  for (int ty = 0; ty < GetTileCountY(); ++ty) {
    for (int tx = 0; tx < GetTileCountX(); ++tx) {
      if (HRESULT status = copy->LockTileBuffer(tx, ty, from, TIEAccess_Read); FAILED(status)) return status;
      // Overwrite access gives each tile pixels of its own, so tiles that pointed to zero or full
      // are stored after a conversion. ShareUniformTiles can turn them back into pointers.
      if (HRESULT status = LockTileBuffer(tx, ty, to, TIEAccess_Overwrite); FAILED(status)) {
        copy->ReleaseTileBuffer(from);
        return status;
      }
      ConvertBuffer(from.pData, from.nStride, old_format, to.pData, to.nStride, format, from.nWidth, from.nHeight);
      ReleaseTileBuffer(to);
      copy->ReleaseTileBuffer(from);
    }
  }
  return S_OK;
}

void CTIETiledWTMBase::ShareUniformTiles() {
  std::lock_guard guard(lock_);
  for (int ty = 0; ty < GetTileCountY(); ++ty) {
    for (int tx = 0; tx < GetTileCountX(); ++tx) {
      int index = -1;
      // Tiles that already point to storage hold no pixels of their own and have nothing to give
      // back.
      if (GetTileStorage(tx, ty, &index)) continue;
      STIETileBuffer tile;
      if (FAILED(LockTileBuffer(tx, ty, tile, TIEAccess_Read))) continue;
      const bool uniform = TileIsUniform(tile, &index);
      // The lock's reference goes first, so that assigning the storage can free the tile when
      // nobody else shares it.
      ReleaseTileBuffer(tile);
      if (uniform) AssignTileStorage(tx, ty, index);
    }
  }
}
