// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/table_data.h"

#include <cstring>
#include <new>

#include "kba/styles.h"
#include "kba/vector/objects/table_block.h"

namespace {

constexpr uint64_t kHeadSize = sizeof(tagTABLEDATA_RT);
constexpr uint64_t kCellSize = sizeof(tagTABLECELL_RT);
constexpr uint64_t kEntrySize = sizeof(tagTABLEROWCOL_RT);

uint8_t* Bytes(const tagTABLEDATA_RT* block) {
  // The const is dropped so that one set of accessors serves reading and writing. Whoever passes a
  // const block gets writable pointers and must keep from writing through them.
  return reinterpret_cast<uint8_t*>(const_cast<tagTABLEDATA_RT*>(block));
}

bool CountsInBounds(uint64_t rows, uint64_t cols) { return rows <= kTableMaxCount && cols <= kTableMaxCount; }

// A table of 2 rows and 3 columns takes 6 cells, 5 entries and the head. The sum is in 64 bits,
// and callers test the counts before they narrow it.
uint64_t SizeOf(uint64_t rows, uint64_t cols) { return rows * cols * kCellSize + (rows + cols) * kEntrySize + kHeadSize; }

// The address fields as the counts place the arrays; the block itself names its own address.
void WriteAddresses(tagTABLEDATA_RT* block) {
  block->own = Bytes(block);
  block->cells = TableCells(block);
  block->entries = TableEntries(block);
}

template <typename Change>
void ChangeUses(IOrvStyleManager* manager, const tagTABLEDATA_RT* block, Change change) {
  if (!manager || !block) return;
  VisitTableStyles(block, [&](uint32_t& index) {
    // An index that occurs in several cells is passed on once for each occurrence, so adding and
    // releasing balance only over the same indices.
    if (index != kNoStyle) change(index);
  });
}

}  // namespace

tagTABLECELL_RT* TableCells(const tagTABLEDATA_RT* block) {
  return reinterpret_cast<tagTABLECELL_RT*>(Bytes(block) + kHeadSize);
}

tagTABLEROWCOL_RT* TableEntries(const tagTABLEDATA_RT* block) {
  // The place depends on both counts, so they must be set before this is called. The row entries
  // come first, then the column entries.
  return reinterpret_cast<tagTABLEROWCOL_RT*>(Bytes(block) + kHeadSize +
                                              uint64_t{block->rows} * block->cols * kCellSize);
}

uint32_t tableSizeOfTableData(uint32_t rows, uint32_t cols) {
  // 0 stands for counts out of bounds. Zero counts are not refused here, only in tableAlloc and
  // TableBlockSound.
  return CountsInBounds(rows, cols) ? static_cast<uint32_t>(SizeOf(rows, cols)) : 0;
}

void tableAlloc_Init(tagTABLEDATA_RT* block, uint32_t rows, uint32_t cols) {
  if (!block || !CountsInBounds(rows, cols)) return;
  block->size = tableSizeOfTableData(rows, cols);
  block->rows = rows;
  block->cols = cols;
  // This comes last because TableEntries reads the counts just stored. The cells and entries keep
  // whatever they held.
  WriteAddresses(block);
}

tagTABLEDATA_RT* tableAlloc(uint32_t rows, uint32_t cols) {
  if (rows == 0 || cols == 0 || !CountsInBounds(rows, cols)) return nullptr;
  // The memory is not cleared: only the head gets values, and the caller must fill the weights and
  // style indices before the block is drawn or its styles are counted.
  auto* bytes = new (std::nothrow) uint8_t[tableSizeOfTableData(rows, cols)];
  if (!bytes) return nullptr;
  auto* block = reinterpret_cast<tagTABLEDATA_RT*>(bytes);
  tableAlloc_Init(block, rows, cols);
  return block;
}

// Takes null as well. The block must come from tableAlloc or tableAssign, and its style uses are
// not released here.
void tableFree(tagTABLEDATA_RT* block) { delete[] Bytes(block); }

void tableValidatePtr(tagTABLEDATA_RT* block) {
  if (block) WriteAddresses(block);
}

bool TableBlockSound(const void* bytes, uint64_t size) {
  if (!bytes || size < kHeadSize) return false;
  const auto* block = static_cast<const tagTABLEDATA_RT*>(bytes);
  const uint64_t rows = block->rows, cols = block->cols;
  if (rows == 0 || cols == 0 || !CountsInBounds(rows, cols)) return false;
  // The block's own size must match its counts exactly, but the buffer may be longer than the
  // block.
  return block->size == SizeOf(rows, cols) && block->size <= size;
}

bool tableDataCheck(tagTABLEDATA_RT* block, size_t size) {
  if (!TableBlockSound(block, size)) return false;
  WriteAddresses(block);
  return true;
}

void tableAddRefStyles(IOrvStyleManager* manager, const tagTABLEDATA_RT* block) {
  ChangeUses(manager, block, [&](uint32_t index) { manager->AddUse(index); });
}

void tableReleaseStyles(IOrvStyleManager* manager, const tagTABLEDATA_RT* block) {
  ChangeUses(manager, block, [&](uint32_t index) { manager->ReleaseUse(index); });
}

tagTABLEDATA_RT* tableAssign(tagTABLEDATA_RT* target, const tagTABLEDATA_RT* source) {
  if (!source) return target;
  // Equal size does not mean equal shape: 2 by 3 and 3 by 2 tables take the same bytes. The memory
  // is then reused and the counts come over with the copy.
  if (!target || target->size != source->size) {
    tableFree(target);
    target = reinterpret_cast<tagTABLEDATA_RT*>(new (std::nothrow) uint8_t[source->size]);
    if (!target) return nullptr;
  }
  std::memcpy(target, source, source->size);
  // The copied addresses still point into the source, so they are rewritten for the new place.
  // Style uses are left to the caller.
  WriteAddresses(target);
  return target;
}
