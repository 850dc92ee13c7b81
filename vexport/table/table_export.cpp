// SPDX-License-Identifier: GPL-3.0-or-later
// The table record a table sends to the transport side: the shape header with the table's two
// fill styles, its corners, and the table data block with every row's and column's line and
// relative size and every cell's alignment, fill, borders and text.
#include <cstring>
#include <string>
#include <vector>

#include "kba/orv_transport.h"
#include "kba/style_transport.h"
#include "kba/table_data.h"
#include "platform/win/text.h"
#include "vexport/model/style_export.h"
#include "vexport/model/text_style.h"
#include "vexport/objects/curve_record.h"
#include "vexport/table/table.h"

namespace vexport {
namespace {

// Packs a table into one byte record and sends it to the transport core. Pens, fills and texts go
// to the core first, and the ids that come back are written into the table data block, with -1
// standing for none. The header ends at kFrameEnd, the block follows it, and two short arrays for
// the table's own styles close the record. The block is sized from the stored row and column
// counts but filled by walking the lists, so counts and lists must agree.
constexpr uint32_t kRecordTable = 0x8000003Bu;
constexpr uint32_t kFrameEnd = 76;

// The pen of a line of style s (s >= 1) with a colour, or -1.
int32_t LineToTransport(IOrvTransportCore* core, void* style_map, const TableLine& line) {
  // Style 0 is no line, so pen kinds start one lower: style 1 gives kind 0, style 3 gives kind 2.
  if (line.color == nullptr || line.style == 0) return -1;
  CPenStyle pen;
  pen.SetKind(line.style - 1);
  pen.SetColor(*line.color);
  pen.SetParamA(line.width);
  return PenToTransport(core, style_map, &pen);
}

int32_t FillColourToTransport(IOrvTransportCore* core, void* style_map, const CColor* colour) {
  if (colour == nullptr) return -1;
  CFillStyle fill;
  fill.SetType(1);
  fill.SetColor(colour);
  return FillToTransport(core, style_map, &fill, kFillRoleObject);
}

// The cell's text in its style: the style's text font (its colour as a solid fill), a paragraph
// of the cell's alignment and the text in UTF-16; -1 for no or an empty text.
int32_t TextToTransport(IOrvTransportCore* core, void* style_map, const CCell& cell, const CTextStyle& style) {
  if (!cell.text.has_value() || cell.text->empty()) return -1;
  int32_t paragraph = -1, text = -1;
  const int32_t font = style.TransportTextFont(core, style_map, 1.0f);
  // Horizontal 2 becomes 1 and 6 becomes 3; other values fall back to 0.
  const uint32_t alignment = cell.horizontal == 2 ? 1 : cell.horizontal == 6 ? 3 : 0;
  // The paragraph refers to the font's id and the text to the paragraph's, so they have to be made
  // in this order.
  styleTransportParagraph(&paragraph, core, style_map, 0, alignment, 1.0f, static_cast<uint32_t>(font),
                          static_cast<uint32_t>(-1));
  const int length = MultiByteToWideChar(CP_ACP, 0, cell.text->c_str(), -1, nullptr, 0);
  // With -1 as the source length, the count includes the terminating zero. If the conversion fails
  // the count is 0, the buffer keeps one zero and the text goes out empty.
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, cell.text->c_str(), -1, wide.data(), length);
  styleTransportText(&text, core, style_map, 0, wide.c_str(), static_cast<uint32_t>(paragraph));
  return text;
}

// Sizes relative to their mean, the last one making the sum the count.
std::vector<float> RelativeSizes(const std::vector<int32_t>& sizes) {
  // Sizes 100, 200 and 300 have the mean 200 and give 0.5, 1.0 and 3 - 1.5 = 1.5. The list must
  // not be empty, as back() needs an element; Export returns earlier for a table without rows or
  // columns.
  double total = 0;
  for (int32_t size : sizes) total += size;
  const double mean = total / static_cast<double>(sizes.size());
  std::vector<float> relative(sizes.size());
  float sum = 0;
  for (size_t i = 0; i + 1 < sizes.size(); ++i) {
    relative[i] = mean != 0 ? static_cast<float>(sizes[i] / mean) : 1.0f;
    sum += relative[i];
  }
  relative.back() = static_cast<float>(sizes.size()) - sum;
  return relative;
}

// Copies bytes, so the offset needs no alignment; the caller keeps the whole value within the
// record.
template <typename T>
void PutAt(std::vector<uint8_t>& record, size_t at, T value) {
  std::memcpy(record.data() + at, &value, sizeof value);
}

}  // namespace

int32_t CTable::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  if (!IsValid() || IsDegenerate() != 0 || !IsExportable(false)) return 1;
  const uint32_t data_size = tableSizeOfTableData(static_cast<uint32_t>(row_count_), static_cast<uint32_t>(column_count_));
  if (data_size == 0 || rows_.Empty() || columns_.Empty()) return 1;
  // With a block of 200 bytes the ids start at 276, the kinds at 284, and the record ends at 292,
  // the 200 + 92 asked for below.
  const uint32_t ids_at = data_size + kFrameEnd, kinds_at = ids_at + 8;
  std::vector<uint8_t> record = NewShapeRecord(kRecordTable, data_size + 92, ids_at, Corners(), *origin);
  PutAt<uint32_t>(record, 12, 2);
  PutAt<uint64_t>(record, 16, ids_at);
  PutAt<uint64_t>(record, 24, kinds_at);
  auto* block = reinterpret_cast<tagTABLEDATA_RT*>(record.data() + kFrameEnd);
  tableAlloc_Init(block, static_cast<uint32_t>(row_count_), static_cast<uint32_t>(column_count_));
  auto* entries = reinterpret_cast<uint8_t*>(block->entries);
  auto* cells = reinterpret_cast<uint8_t*>(block->cells);
  // Rows and columns share one entry array, rows first: with 3 rows, column 0 lands in entry 3.
  const auto put_entry = [&](size_t i, int32_t pen, float weight) {
    const tagTABLEROWCOL_RT entry{0, static_cast<uint32_t>(pen), weight};
    std::memcpy(entries + i * sizeof entry, &entry, sizeof entry);
  };
  std::vector<int32_t> heights, widths;
  for (C_T* r = rows_.Head(); r != nullptr; r = r->next[kListLinks]) heights.push_back(static_cast<CRow*>(r)->height);
  for (C_T* c = columns_.Head(); c != nullptr; c = c->next[kListLinks]) widths.push_back(static_cast<CColumn*>(c)->width);
  const std::vector<float> row_sizes = RelativeSizes(heights), column_sizes = RelativeSizes(widths);
  size_t i = 0;
  for (C_T* r = rows_.Head(); r != nullptr; r = r->next[kListLinks], ++i)
    put_entry(i, LineToTransport(core, style_map, static_cast<CRow*>(r)->left_line), row_sizes[i]);
  size_t k = 0;
  for (C_T* c = columns_.Head(); c != nullptr; c = c->next[kListLinks], ++k)
    put_entry(heights.size() + k, LineToTransport(core, style_map, static_cast<CColumn*>(c)->top_line), column_sizes[k]);
  // Numbers the cells row by row across the whole table, so it is not reset between rows.
  size_t n = 0;
  const CTextStyle fallback;
  for (C_T* r = rows_.Head(); r != nullptr; r = r->next[kListLinks]) {
    for (CCell* cell = static_cast<CRow*>(r)->FirstCell(); cell != nullptr; cell = cell->Right(), ++n) {
      const CTextStyle* style = StyleOf(cell->text_style);
      // A cell sends just its right and bottom lines; the outer left and top ones travel in the
      // row and column entries.
      const tagTABLECELL_RT entry{
          cell->vertical == 6 ? 16u : cell->vertical == 8 ? 32u : 0u,
          static_cast<uint32_t>(FillColourToTransport(core, style_map, cell->fill.get())),
          static_cast<uint32_t>(TextToTransport(core, style_map, *cell, style != nullptr ? *style : fallback)),
          static_cast<uint32_t>(LineToTransport(core, style_map, cell->right)),
          static_cast<uint32_t>(LineToTransport(core, style_map, cell->bottom))};
      std::memcpy(cells + n * sizeof entry, &entry, sizeof entry);
    }
  }
  // The two arrays run in parallel: the fill goes with kind 1, the transparency with kind 4.
  const int32_t ids[2] = {FillToTransport(core, style_map, GetFillStyle(), kFillRoleObject),
                          FillToTransport(core, style_map, GetTransparencyStyle(), kFillRoleTransparency)};
  const int32_t kinds[2] = {1, 4};
  std::memcpy(record.data() + ids_at, ids, sizeof ids);
  std::memcpy(record.data() + kinds_at, kinds, sizeof kinds);
  SendRecordBytes(core, style_map, record);
  return 0;
}

}  // namespace vexport
