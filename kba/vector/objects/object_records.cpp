// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/object_records.h"

#include "kba/vector/styles/style_records_layout.h"

namespace {

bool ArrayFits(uint64_t at, uint32_t count, uint32_t size) {
  return at >= sizeof(tagORVTRANSPORTHEADER_RT) && at <= size && (size - at) / 4 >= count;
}

}  // namespace

bool RecordStylesFit(const tagORVTRANSPORTHEADER_RT* record) {
  if (!record || record->size < sizeof(tagORVTRANSPORTHEADER_RT)) return false;
  if (record->count == 0) return true;
  return ArrayFits(record->ids, record->count, record->size) && ArrayFits(record->slots, record->count, record->size);
}

StyleRef RecordStyleRef(const tagORVTRANSPORTHEADER_RT* record, uint32_t index) {
  return {RecordGet<uint32_t>(record, record->ids + 4 * uint64_t{index}),
          RecordGet<uint32_t>(record, record->slots + 4 * uint64_t{index})};
}
