// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over a data pack's style ids: the header's reference array, then the ids inside a
// text or table record's data. Every place is checked against the record's size before the
// first id is visited; the text block's and the table block's addresses are computed from
// their own layout, never taken from the bytes.
#include "kba/data_pack.h"

#include <vector>

#include "kba/style_records.h"
#include "kba/text_data.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/styles/style_targets.h"
#include "platform/com/hresult.h"

namespace {

constexpr uint64_t kHeaderSize = sizeof(tagORVTRANSPORTHEADER_RT);

// The table block inside a table record.
constexpr uint64_t kTableAt = 76;
constexpr uint64_t kTableHeaderSize = 36;
constexpr uint64_t kTableCellSize = 20;
constexpr uint64_t kTableLineSize = 12;
constexpr uint64_t kTableOwnAt = kTableAt + 4;
constexpr uint64_t kTableRowsAt = kTableAt + 12;
constexpr uint64_t kTableColumnsAt = kTableAt + 16;
constexpr uint64_t kTableCellsPointerAt = kTableAt + 20;
constexpr uint64_t kTableLinesPointerAt = kTableAt + 28;

uint8_t* Bytes(tagORVTRANSPORTHEADER_RT* record) { return reinterpret_cast<uint8_t*>(record); }

// The offsets of every style id of the record, in visiting order, or false when a count or an
// array leaves the record.
bool HeaderIds(tagORVTRANSPORTHEADER_RT* record, std::vector<uint64_t>& at) {
  const uint64_t count = record->count;
  if (count == 0) return true;
  const uint64_t ids = record->ids;
  if (ids < kHeaderSize || ids > record->size || count > (record->size - ids) / 4) return false;
  for (uint64_t i = 0; i < count; ++i) at.push_back(ids + 4 * i);
  return true;
}

bool TextIds(tagORVTRANSPORTHEADER_RT* record, std::vector<uint64_t>& at) {
  if (record->size < kStyleRecordHeaderSize) return false;
  auto* block = reinterpret_cast<tagTEXTDATA_RT*>(Bytes(record) + kTextBlockAt);
  if (!textDataCheck(block, record->size - kTextBlockAt)) return false;
  const uint64_t base = reinterpret_cast<uintptr_t>(record);
  for (uint32_t i = 0; i < block->paragraphs; ++i) {
    const tagTEXTPARAGRAPH_RT& paragraph = block->table[i];
    at.push_back(reinterpret_cast<uintptr_t>(&paragraph.style) - base);
    for (uint32_t j = 0; j < paragraph.runs; ++j) at.push_back(reinterpret_cast<uintptr_t>(&paragraph.first_run[j].style) - base);
  }
  return true;
}

// The table block's size word must equal the size of its rows and columns and fit the record;
// its addresses are then set from the layout: cells behind the header, lines behind the cells.
bool TableIds(tagORVTRANSPORTHEADER_RT* record, std::vector<uint64_t>& at) {
  if (record->size < kTableAt + kTableHeaderSize) return false;
  uint8_t* bytes = Bytes(record);
  const uint64_t rows = RecordGet<uint32_t>(bytes, kTableRowsAt);
  const uint64_t columns = RecordGet<uint32_t>(bytes, kTableColumnsAt);
  const uint64_t block_size = RecordGet<uint32_t>(bytes, kTableAt);
  if (block_size != rows * columns * kTableCellSize + (rows + columns) * kTableLineSize + kTableHeaderSize ||
      block_size > record->size - kTableAt) {
    return false;
  }
  const uint64_t cells = kTableAt + kTableHeaderSize;
  const uint64_t lines = cells + rows * columns * kTableCellSize;
  RecordPut<uint64_t>(bytes, kTableOwnAt, reinterpret_cast<uintptr_t>(bytes + kTableAt));
  RecordPut<uint64_t>(bytes, kTableCellsPointerAt, reinterpret_cast<uintptr_t>(bytes + cells));
  RecordPut<uint64_t>(bytes, kTableLinesPointerAt, reinterpret_cast<uintptr_t>(bytes + lines));
  for (uint64_t i = 0; i < rows + columns; ++i) at.push_back(lines + kTableLineSize * i + 4);
  for (uint64_t i = 0; i < rows * columns; ++i) {
    for (uint64_t k = 1; k <= 4; ++k) at.push_back(cells + kTableCellSize * i + 4 * k);
  }
  return true;
}

// Visits the ids at the offsets, skipping -1: the first negative result, else the last one.
long Visit(uint8_t* bytes, const std::vector<uint64_t>& at, size_t begin, size_t end,
           KvdDataPackStyleCallback callback, void* user) {
  long result = 0;
  for (size_t i = begin; i < end; ++i) {
    const uint32_t id = RecordGet<uint32_t>(bytes, at[i]);
    if (id == kNoStyle) continue;
    uint32_t new_id = id;
    result = callback(id, &new_id, user);
    if (result < 0) return result;
    RecordPut<uint32_t>(bytes, at[i], new_id);
  }
  return result;
}

long ChangeUses(tagORVTRANSPORTHEADER_RT* record, IUnknown* document, bool add) {
  IOrvStyleManager* manager = KvdStyleManagerOf(document);
  if (!manager) return E_INVALIDARG;
  const KvdDataPackStyleCallback change = add ? [](uint32_t id, uint32_t*, void* user) -> long {
    return static_cast<IOrvStyleManager*>(user)->AddUse(id);
  } : [](uint32_t id, uint32_t*, void* user) -> long { return static_cast<IOrvStyleManager*>(user)->ReleaseUse(id); };
  const long result = KvdDataPackEnumStyles(record, change, manager);
  manager->Release();
  return result;
}

}  // namespace

long KvdDataPackEnumStyles(tagORVTRANSPORTHEADER_RT* record, KvdDataPackStyleCallback callback, void* user) {
  if (!record || !callback || record->size < kHeaderSize) return E_INVALIDARG;
  std::vector<uint64_t> at;
  if (!HeaderIds(record, at)) return E_INVALIDARG;
  const size_t header_ids = at.size();
  const bool walks = (record->type & kRecordHasStyleData) != 0;
  const uint32_t type = RecordType(record->type);
  if (walks && type == kRecordText && !TextIds(record, at)) return E_INVALIDARG;
  if (walks && type == kRecordTable && !TableIds(record, at)) return E_INVALIDARG;
  const long header_result = Visit(Bytes(record), at, 0, header_ids, callback, user);
  if (header_result < 0 || !walks) return header_result;
  if (type != kRecordText && type != kRecordTable) return E_UNEXPECTED;
  const long walked = Visit(Bytes(record), at, header_ids, at.size(), callback, user);
  return walked < 0 ? walked : 0;
}

long KvdDataPackAddStyleRef(tagORVTRANSPORTHEADER_RT* record, IUnknown* document) {
  return ChangeUses(record, document, true);
}

long KvdDataPackReleaseStyleRef(tagORVTRANSPORTHEADER_RT* record, IUnknown* document) {
  return ChangeUses(record, document, false);
}
