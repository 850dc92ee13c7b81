// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to a table's stored form after its corners: the first byte gives the
// stream generation (odd: the current one, even: the older one with inline fonts), the rest is
// the grid flag, the counts, the default style or font, the column and the row records with
// whatever flags, colours and text lengths they claim. A table that loads is saved again.
#include <cstddef>
#include <cstdint>

#include "vexport/model/medium.h"
#include "vexport/model/stream.h"
#include "vexport/table/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexport;
  if (size < 1) return 0;
  auto* medium = new CMemMedium();
  medium->Write(data + 1, static_cast<uint32_t>(size - 1));
  auto* stream = new CStream(medium);
  medium->Release();
  stream->Rewind();
  auto* table = new CTable();
  if (table->LoadGrid(stream, data[0] & 1u ? 3 : 0) >= 0) {
    auto* copy = new CStream(new CMemMedium());
    copy->Medium()->Release();
    table->SaveGrid(copy);
    copy->Release();
  }
  table->Release();
  stream->Release();
  return 0;
}
