// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/object_record.h"

#include "kba/vector/transport/transport_records.h"

// The vector starts zeroed, so without styles both array offsets stay 0. With 16 data bytes and 2
// styles the size is 36 + 16 + 16 = 68, the ids start at 52 and the roles at 60.
ObjectRecord::ObjectRecord(uint32_t type, uint32_t data_size, uint32_t styles)
    : bytes_(kTransportHeaderSize + data_size + 8 * styles) {
  tagORVTRANSPORTHEADER_RT* header = Header();
  header->size = Size();
  header->type = type;
  header->count = styles;
  if (styles) {
    header->ids = kTransportHeaderSize + data_size;
    header->slots = header->ids + 4 * styles;
  }
  header->id = kNoRecordId;
  for (uint32_t slot = 0; slot < styles; ++slot) SetStyle(slot, kNoStyle, 0);
}

// The slot must be below the header's count.
void ObjectRecord::SetStyle(uint32_t slot, uint32_t id, uint32_t role) {
  const tagORVTRANSPORTHEADER_RT* header = Header();
  Put(static_cast<uint32_t>(header->ids) + 4 * slot, id);
  Put(static_cast<uint32_t>(header->slots) + 4 * slot, role);
}
