// SPDX-License-Identifier: GPL-3.0-or-later
// The packed outline of a curve object's record, copied out aligned and checked.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/transport/transport_records.h"

// The record's outline block, or nothing when the record holds no valid curve outline.
inline std::vector<uint64_t> CurvePack(const std::vector<uint8_t>& record) {
  uint32_t type = 0, size = 0;
  const uint32_t at = PackedOutlineOffset(kRecordCurve);
  if (record.size() < at + 4) return {};
  std::memcpy(&type, record.data() + 4, 4);
  std::memcpy(&size, record.data() + at, 4);
  if (type != kRecordCurve || record.size() < at + size) return {};
  std::vector<uint64_t> storage((size + 7) / 8);
  std::memcpy(storage.data(), record.data() + at, size);
  if (!mpplMegaPackCheck(reinterpret_cast<uint8_t*>(storage.data()), size)) return {};
  return storage;
}
