// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to both table pastes on a 4 by 4 table whose current cell is in the
// middle: the first byte chooses the private table block (odd) or "Csv" text (even), the rest
// is the block or the text with whatever counts, offsets and lengths it claims.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vexport/table/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexport;
  if (size < 1) return 0;
  auto* table = new CTable();
  const POINT corners[4] = {{0, 0}, {12000, 0}, {12000, 6000}, {0, 6000}};
  table->SetCorners(corners, nullptr);
  table->Create(4, 4, 1, 0, 0);
  table->SetCurrent(table->FindCell(2, 2));
  if ((data[0] & 1u) != 0) {
    table->PasteTableBlock(data + 1, size - 1);
  } else {
    table->PasteCsv(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  table->Release();
  return 0;
}
