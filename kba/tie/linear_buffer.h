// SPDX-License-Identifier: GPL-3.0-or-later
// A tiled object whose pixels lie in one block of rows: the document's blended image, alpha
// and selection mask, filled tile by tile and read whole. It can mirror another tiled object,
// copying only the tiles whose stamps changed.
#pragma once

#include <thread>

#include <cstdint>

#include "kba/tie/tiled.h"

class CTIEMemoryManager;
class CTIESparseTileManager;

class ITIELinearBuffer : public virtual ITIETiled {
 public:
  // The whole buffer: size, format, row size and first pixel; one lock of the block.
  virtual HRESULT LockBuffer(STIEImageDataBufferEx& buffer) = 0;
  virtual HRESULT UnlockBuffer() = 0;
  // Copies the source's tiles whose stamps differ from this buffer's, converting formats.
  virtual void CopyFromTiled(ITIETiled* source) = 0;

 protected:
  ~ITIELinearBuffer() = default;
};

class CTIELinearBuffer : public virtual ITIELinearBuffer, public CTIETiledBase, public CTIEObjectWMM {
 public:
  // The sparse tile manager (may be null) gives the storage records' stamps.
  CTIELinearBuffer(CTIEMemoryManager* memoryManager, CTIESparseTileManager* sparse, int width, int height,
                   TIEImageBufferType format, const wchar_t* name, int tag);
  ~CTIELinearBuffer() override;

  // A new buffer, or null. With `mapNow` its block stays mapped for its whole life, and a
  // buffer without a block or whose block cannot be mapped is not made.
  static CTIELinearBuffer* New(CTIEMemoryManager* memoryManager, CTIESparseTileManager* sparse, int width,
                               int height, TIEImageBufferType format, bool mapNow, const wchar_t* name, int tag);

  HRESULT LockBuffer(STIEImageDataBufferEx& buffer) override;
  HRESULT UnlockBuffer() override;
  void CopyFromTiled(ITIETiled* source) override;

  // Rows are rounded up to 4 bytes; E_FAIL without a block (an empty buffer, or one beyond
  // the 4 GiB a block can hold).
  HRESULT Create(int width, int height, TIEImageBufferType format) override;
  void Free() override;
  int RowSize() const { return row_size_; }
  // For a buffer that stays mapped and is about to be written whole: the system makes all its
  // pages ready for writing on a thread of its own, so that the pass that fills the buffer
  // does not stop at a fault on every page. Only a hint: the content does not change, and a
  // failure leaves the pages to come at their first writes.
  void PreparePagesInBackground();

 protected:
  STIETileRecord* GetStorageRecord(int index) override;
  HRESULT PrepareRecord(STIETileRecord* record, STIETileBuffer& buffer) override;
  HRESULT LockRecord(STIETileRecord* record, STIETileBuffer& buffer) override;
  void UnlockRecord(STIETileBuffer& buffer) override;
  HRESULT SetTileStorage(int tx, int ty, int index) override;
  HRESULT SetAllTilesStorage(int index) override;

 private:
  // Grey 0.0 or 1.0 with full alpha over width × height pixels from `first`.
  void FillStorageColour(int index, void* first, int width, int height);
  // Waits for the pages' preparation; before the block is unmapped or freed.
  void JoinPagePreparation();

  CTIESparseTileManager* sparse_ = nullptr;
  uint32_t block_ = 0;
  int row_size_ = 0;
  void* held_ = nullptr;
  std::thread pages_;
  STIETileRecord zero_{};
  STIETileRecord full_{};
};
