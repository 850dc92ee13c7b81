// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/linear_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>
#include <new>
#include <system_error>

#include "kba/tie/buffer_operations.h"
#include "kba/tie/color.h"
#include "kba/tie/convert_buffer.h"
#include "kba/tie/memory_manager.h"
#include "kba/tie/tile_manager.h"
#include "kba/tie/unique_id.h"

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;  // older system headers lack it
#endif

}  // namespace

// A constructor cannot return Create's result, so a failed allocation shows only as block_ staying
// 0; LockBuffer and New both test for that. The class-qualified call names this class's own
// Create, since virtual dispatch reaches no further during construction.
CTIELinearBuffer::CTIELinearBuffer(CTIEMemoryManager* memoryManager, CTIESparseTileManager* sparse, int width,
                                   int height, TIEImageBufferType format, const wchar_t* name, int tag)
    : CTIETiledBase(name, tag), CTIEObjectWMM(memoryManager), sparse_(sparse) {
  if (sparse_) sparse_->AddRef();
  CTIELinearBuffer::Create(width, height, format);
}

CTIELinearBuffer::~CTIELinearBuffer() {
  // The order matters: the page thread works on the held mapping, so it must end before the
  // unlock, and the lock must be given back before Free releases the block, because Free merely
  // forgets held_.
  JoinPagePreparation();
  if (held_) MemoryManager()->UnlockBlock(block_, false);
  held_ = nullptr;
  CTIELinearBuffer::Free();
  if (sparse_) sparse_->Release();
}

CTIELinearBuffer* CTIELinearBuffer::New(CTIEMemoryManager* memoryManager, CTIESparseTileManager* sparse, int width,
                                        int height, TIEImageBufferType format, bool mapNow, const wchar_t* name,
                                        int tag) {
  auto* buffer = new (std::nothrow) CTIELinearBuffer(memoryManager, sparse, width, height, format, name, tag);
  // Without mapNow the buffer is handed out even if it has no block; its LockBuffer then answers
  // E_INVALIDARG.
  if (!buffer || !mapNow) return buffer;
  // This lock is kept until the destructor, so the address in held_ stays usable between the
  // shorter LockBuffer and UnlockBuffer pairs.
  buffer->held_ = buffer->block_ ? memoryManager->LockBlock(buffer->block_, kTIEBlockWrite) : nullptr;
  if (!buffer->held_) {
    buffer->Release();
    return nullptr;
  }
  return buffer;
}

HRESULT CTIELinearBuffer::Create(int width, int height, TIEImageBufferType format) {
  std::lock_guard guard(lock_);
  if (FAILED(CTIETiledBase::Create(width, height, format))) return E_FAIL;
  for (auto [record, which] : {std::pair{&zero_, 0}, std::pair{&full_, 1}}) {
    if (sparse_) {
      record->hTile = sparse_->GetConstantTile(format, which, &record->nStamp);
    } else {
      record->nStamp = NewStamp();
    }
  }
  // Adding 3 and clearing the two low bits rounds up to a multiple of 4: five pixels of 3 bytes
  // take 15 bytes, 15 + 3 = 18, which becomes 16.
  row_size_ = (TIEBytesPerPixel(format) * width + 3) & ~3;
  // Both factors are widened before multiplying, since 70000 rows of 70000 bytes make
  // 4,900,000,000, which would wrap in 32 bits and slip past the limit below.
  const uint64_t bytes = static_cast<uint64_t>(row_size_) * static_cast<uint64_t>(height);
  if (MemoryManager() && bytes > 0 && bytes <= std::numeric_limits<uint32_t>::max()) {
    block_ = MemoryManager()->AllocateBlock(static_cast<uint32_t>(bytes), false);
  }
  // Every tile holds its own content in the block; the handle value only marks that.
  for (int i = 0; i < TileCount(); ++i) Table()[i].hTile = 1;
  return block_ ? S_OK : E_FAIL;
}

void CTIELinearBuffer::PreparePagesInBackground() {
  std::lock_guard guard(lock_);
  // A finished thread stays joinable until it is joined, so further calls do nothing until then.
  if (!held_ || pages_.joinable()) return;
  void* first = held_;
  const size_t bytes = static_cast<size_t>(row_size_) * static_cast<size_t>(GetHeight());
  try {
    // The thread gets copies of the address and size and never takes lock_, which is why Free can
    // wait for it while holding that lock.
    pages_ = std::thread([first, bytes] { madvise(first, bytes, MADV_POPULATE_WRITE); });
  } catch (const std::system_error&) {
  }
}

void CTIELinearBuffer::JoinPagePreparation() {
  if (pages_.joinable()) pages_.join();
}

void CTIELinearBuffer::Free() {
  std::lock_guard guard(lock_);
  JoinPagePreparation();
  if (sparse_) {
    sparse_->ReleaseConstantTile(zero_.hTile);
    sparse_->ReleaseConstantTile(full_.hTile);
  }
  if (block_) MemoryManager()->ReleaseBlock(block_);
  block_ = 0;
  held_ = nullptr;
  row_size_ = 0;
  zero_ = full_ = STIETileRecord{};
  CTIETiledBase::Free();
}

// Each successful call needs one UnlockBuffer. Pixels written through this pointer leave the tile
// records alone, so no stamp changes.
HRESULT CTIELinearBuffer::LockBuffer(STIEImageDataBufferEx& buffer) {
  if (!block_) return E_INVALIDARG;
  buffer.nWidth = GetWidth();
  buffer.nHeight = GetHeight();
  buffer.eType = GetBufferType();
  buffer.nStride = row_size_;
  buffer.pData = MemoryManager()->LockBlock(block_, kTIEBlockWrite);
  return buffer.pData ? S_OK : E_FAIL;
}

HRESULT CTIELinearBuffer::UnlockBuffer() {
  if (!block_) return E_INVALIDARG;
  MemoryManager()->UnlockBlock(block_, false);
  return S_OK;
}

STIETileRecord* CTIELinearBuffer::GetStorageRecord(int index) {
  if (index == TIEStorage_Zero) return &zero_;
  if (index == TIEStorage_Full) return &full_;
  return nullptr;
}

// Nothing to prepare: a tile's pixels already have their place in the block.
HRESULT CTIELinearBuffer::PrepareRecord(STIETileRecord*, STIETileBuffer&) { return S_OK; }

HRESULT CTIELinearBuffer::LockRecord(STIETileRecord* record, STIETileBuffer& buffer) {
  std::lock_guard guard(lock_);
  buffer.hTile = 0;
  buffer.nStorage = -1;
  switch (buffer.nAccess) {
    case TIEAccess_Stamp:
    case TIEAccess_Read: {
      // Handle 0 means the tile is one of the two constants, and its stamp is then the shared
      // storage record's, not its own.
      const STIETileRecord* storage = record->hTile ? nullptr : GetStorageRecord(record->nStorage);
      buffer.nStamp = storage ? storage->nStamp : record->nStamp;
      // A stamp query returns before the block is locked, so UnlockRecord skips the unlock for
      // this access.
      if (buffer.nAccess == TIEAccess_Stamp) return S_OK;
      break;
    }
    case TIEAccess_Modify:
    case TIEAccess_Overwrite:
      // Both kinds of writing renew the stamp, so mirrors notice the change, and the new handle
      // takes the tile out of constant storage. Modify needs no expansion first, because constant
      // tiles have their colour written in the block too.
      record->nStamp = NewStamp();
      record->hTile = static_cast<int32_t>(record->nStamp);
      break;
    default: return E_INVALIDARG;
  }
  STIEImageDataBufferEx whole;
  if (const HRESULT status = LockBuffer(whole); FAILED(status)) {
    buffer.pData = nullptr;
    buffer.nStride = 0;
    return status;
  }
  // The tile's pixel position becomes a byte offset: x = 256, y = 256 with 4000-byte rows and
  // 4-byte pixels gives 1,024,000 + 1,024 = 1,025,024. The casts keep the products from
  // overflowing int in large buffers.
  buffer.pData = static_cast<uint8_t*>(whole.pData) + static_cast<ptrdiff_t>(buffer.y) * row_size_ +
                 static_cast<ptrdiff_t>(buffer.x) * TIEBytesPerPixel(GetBufferType());
  buffer.nStride = row_size_;
  return S_OK;
}

void CTIELinearBuffer::UnlockRecord(STIETileBuffer& buffer) {
  std::lock_guard guard(lock_);
  if (buffer.nAccess != TIEAccess_Stamp) UnlockBuffer();
  buffer.pData = nullptr;
}

void CTIELinearBuffer::FillStorageColour(int index, void* first, int width, int height) {
  const STIEColor colour(index == TIEStorage_Full ? 1.0f : 0.0f, 1.0f);
  BufferOp_SetC(colour, first, row_size_, width, height, GetBufferType());
}

HRESULT CTIELinearBuffer::SetTileStorage(int tx, int ty, int index) {
  std::lock_guard guard(lock_);
  STIETileRecord* record = GetTileRecord(tx, ty);
  if (!record->hTile && record->nStorage == index) return S_OK;
  if (index != TIEStorage_Zero && index != TIEStorage_Full) return S_OK;
  STIETileBuffer tile;
  // The colour is really written, because LockBuffer's callers read the block directly and never
  // look at the records. The Overwrite lock marks the tile as having its own content, so the
  // record can be set to the constant only afterwards.
  if (SUCCEEDED(LockTileBuffer(tx, ty, tile, TIEAccess_Overwrite))) {
    FillStorageColour(index, tile.pData, tile.nWidth, tile.nHeight);
    ReleaseTileBuffer(tile);
  }
  *record = STIETileRecord{0, 0, 0, index};
  return S_OK;
}

HRESULT CTIELinearBuffer::SetAllTilesStorage(int index) {
  std::lock_guard guard(lock_);
  for (int i = 0; i < TileCount(); ++i) {
    STIETileRecord& record = Table()[i];
    if (record.hTile || record.nStorage != index) record = STIETileRecord{0, 0, 0, index};
  }
  if (index != TIEStorage_Zero && index != TIEStorage_Full) return E_FAIL;
  STIEImageDataBufferEx whole;
  if (FAILED(LockBuffer(whole))) return S_OK;
  // One fill covers all tiles at once; the padding at the row ends is not touched.
  FillStorageColour(index, whole.pData, GetWidth(), GetHeight());
  UnlockBuffer();
  return S_OK;
}

void CTIELinearBuffer::CopyFromTiled(ITIETiled* source) {
  if (!source) return;
  std::lock_guard guard(lock_);
  const int columns = std::min(GetTileCountX(), source->GetTileCountX());
  const int rows = std::min(GetTileCountY(), source->GetTileCountY());
  for (int ty = 0; ty < rows; ++ty) {
    for (int tx = 0; tx < columns; ++tx) {
      // Equal stamps mean equal content. A tile written here since the last copy has a new stamp,
      // so it is copied again and the local pixels are lost.
      if (source->GetTileContentStamp(tx, ty) == GetTileContentStamp(tx, ty)) continue;
      STIETileBuffer from, to;
      // A tile that cannot be locked keeps a differing stamp, so the next call tries it again.
      if (FAILED(source->LockTileBuffer(tx, ty, from, TIEAccess_Read))) continue;
      if (SUCCEEDED(LockTileBuffer(tx, ty, to, TIEAccess_Overwrite))) {
        // Edge tiles may differ in size between the two objects; widths of 256 and 100 copy 100
        // pixels.
        const int width = std::min(from.nWidth, to.nWidth), height = std::min(from.nHeight, to.nHeight);
        if (source->GetBufferType() == GetBufferType()) {
          BufferOp_Copy(from.pData, from.nStride, to.pData, to.nStride, width, height, GetBufferType());
        } else {
          ConvertBuffer(from.pData, from.nStride, source->GetBufferType(), to.pData, to.nStride, GetBufferType(),
                        width, height);
        }
        ReleaseTileBuffer(to);
        // The Overwrite lock gave the tile a fresh stamp; taking over the source's is what lets
        // the next call skip it. The stamp comes from the read lock, so it belongs to the pixels
        // just copied.
        GetTileRecord(tx, ty)->nStamp = from.nStamp;
      }
      source->ReleaseTileBuffer(from);
    }
  }
}
