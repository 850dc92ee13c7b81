// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to a table's column and row records: the first byte gives the columns,
// the second the rows (1 to 8 each), the third the stream generation (odd: the current one,
// even: the older one with inline fonts); the rest is the records with whatever flags, colours
// and text lengths they claim. A grid that loads is saved again.
#include <cstddef>
#include <cstdint>

#include "vexport/model/medium.h"
#include "vexport/model/stream.h"
#include "vexport/table/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexport;
  if (size < 3) return 0;
  auto* medium = new CMemMedium();
  medium->Write(data + 3, static_cast<uint32_t>(size - 3));
  auto* stream = new CStream(medium);
  medium->Release();
  stream->Rewind();
  auto* table = new CTable();
  table->Create(data[0] % 8 + 1, data[1] % 8 + 1, 0, 0, 0);
  const uint32_t generation = data[2] & 1u ? 3 : 0;
  int32_t result = 0;
  for (C_T* column = table->Columns().Head(); column != nullptr && result >= 0; column = column->next[kListLinks])
    result = static_cast<CColumn*>(column)->Load(stream, table);
  for (C_T* row = table->Rows().Head(); row != nullptr && result >= 0; row = row->next[kListLinks])
    result = static_cast<CRow*>(row)->Load(stream, table, generation);
  if (result >= 0) {
    auto* copy = new CStream(new CMemMedium());
    copy->Medium()->Release();
    for (C_T* row = table->Rows().Head(); row != nullptr; row = row->next[kListLinks]) static_cast<CRow*>(row)->Save(copy);
    copy->Release();
  }
  table->Release();
  stream->Release();
  return 0;
}
