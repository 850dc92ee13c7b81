// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a table record (its type word made 59 with the style-data flag) to a
// table, as a file, a plug-in or the clipboard would bring one, in a block of exactly its size.
// A record that loads is packed again, and what was packed must load into a new table that
// packs the same bytes; the table then answers its bounds, a hit test, its cell ranges and text
// rectangles, and draws into a context that records what it is asked to paint.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kba/table_geometry.h"
#include "kba/vector/fuzz/fuzz_document.h"
#include "kba/vector/fuzz/fuzz_record.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/objects/table_object.h"
#include "kba/vector/tests/recording_draw_context.h"

namespace {

// The geometry functions over the loaded block, with indices about its edges.
void MeasureCells(IOrvObject* table, const std::vector<uint8_t>& packed) {
  std::vector<uint64_t> words(packed.size() / 8 + 1);
  std::memcpy(words.data(), packed.data(), packed.size());
  auto* block = reinterpret_cast<tagTABLEDATA_RT*>(reinterpret_cast<uint8_t*>(words.data()) + kTableBlockAt);
  POINT* frame = nullptr;
  if (table->GetFramePoints(&frame) != S_OK || !frame) std::abort();
  const int rows = static_cast<int>(block->rows), cols = static_cast<int>(block->cols);
  POINT quad[4], rect[4];
  for (uint32_t mode : {kTableRectCells, kTableRectCorner, kTableRectRows, kTableRectColumns}) {
    GetTableRect(nullptr, block, frame, -1, cols, rows - 1, -1, mode, quad);
  }
  double row_margin = 0, col_margin = 0;
  GetEditCorect(block, frame, &row_margin, &col_margin);
  GetTableRect(nullptr, block, frame, rows - 1, cols - 1, rows - 1, cols - 1, kTableRectCells, quad);
  const int32_t widths[4] = {INT32_MAX, 7, -1, INT32_MIN};
  GetEditRECT(quad, widths, row_margin, col_margin, rect);
  GetQuadrant(nullptr, frame);
}

// The packed record without the block's three address fields, which name where it was packed.
std::vector<uint8_t> WithoutAddresses(std::vector<uint8_t> record) {
  for (size_t at : {4, 20, 28}) std::memset(record.data() + kTableBlockAt + at, 0, 8);
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::unique_ptr<uint8_t[]> bytes = RecordOfInput(data, size);
  if (!bytes) return 0;
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.get());
  record->type = kTableRecordType;
  IOrvObject* table = NewFuzzObject(CLSID_TableObj);
  if (FAILED(table->ApplyRecord(record))) {
    table->Release();
    return 0;
  }
  const std::vector<uint8_t> first = PackedAtOnePlace(table);
  if (first.empty()) std::abort();
  std::vector<uint8_t> copy = first;
  IOrvObject* again = NewFuzzObject(CLSID_TableObj);
  if (FAILED(again->ApplyRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(copy.data())))) std::abort();
  if (WithoutAddresses(PackedAtOnePlace(again)) != WithoutAddresses(first)) std::abort();
  again->Release();
  RECT bounds{};
  for (uint32_t selector = 1; selector <= 3; ++selector) table->GetBounds(&bounds, selector);
  const POINT point{bounds.left + 1, bounds.top + 1};
  int code = 0;
  table->HitTest(&point, 10, 1, &code);
  MeasureCells(table, first);
  kelvo::test::RecordingDrawContext context(TheFuzzDocument());
  if (table->Draw(&context) != S_OK) std::abort();
  table->Release();
  return 0;
}
