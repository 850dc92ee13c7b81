// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/object_records.h"

#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/transport/record_check.h"

bool RecordSound(const tagORVTRANSPORTHEADER_RT* record) {
  // The interface gives no length beside the record: its own size word is the bound.
  return record && CheckTransportRecord(record, record->size, RecordOrigin::kOutside) == S_OK;
}

StyleRef RecordStyleRef(const tagORVTRANSPORTHEADER_RT* record, uint32_t index) {
  return {RecordGet<uint32_t>(record, record->ids + 4 * uint64_t{index}),
          RecordGet<uint32_t>(record, record->slots + 4 * uint64_t{index})};
}
