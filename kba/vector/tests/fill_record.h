// SPDX-License-Identifier: GPL-3.0-or-later
// Fill records as the styles hold them, for the fill renderers' tests: the fixed fields of a
// gradient, then its stops of 16 bytes at a given offset.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kba/vector/fill/gradient_stops.h"
#include "kba/vector/objects/style_packs.h"

struct GradientRecordFields {
  int32_t kind = 2;
  float centre_x = 0.5f, centre_y = 0.5f, angle = 0;
  int32_t bands = 8;
};

// `size_cut` bytes less in the record's size word than it has.
inline std::vector<uint8_t> GradientRecord(const std::vector<GradientStop>& stops, const GradientRecordFields& f,
                                           int64_t offset = 40, uint32_t size_cut = 0) {
  std::vector<uint8_t> record(static_cast<size_t>(std::max<int64_t>(offset, 40)) + 16 * stops.size());
  const auto put = [&](size_t at, const void* value, size_t bytes) { std::memcpy(record.data() + at, value, bytes); };
  const uint32_t size = static_cast<uint32_t>(record.size()) - size_cut;
  const int32_t count = static_cast<int32_t>(stops.size());
  put(0, &size, 4), put(4, &f.kind, 4), put(12, &count, 4), put(16, &offset, 8);
  put(24, &f.centre_x, 4), put(28, &f.centre_y, 4), put(32, &f.angle, 4), put(36, &f.bands, 4);
  for (size_t j = 0; j < stops.size(); ++j) {
    put(offset + 16 * j + 4, &stops[j].color, 4);
    put(offset + 16 * j + 12, &stops[j].position, 4);
  }
  return record;
}

inline tagORVFILLSTYLEDATA_RT* AsFill(std::vector<uint8_t>& record) {
  return reinterpret_cast<tagORVFILLSTYLEDATA_RT*>(record.data());
}

// A bitmap fill's record: kind 8, the flags and the tile size in document units.
struct BitmapFillRecord {
  BitmapFillRecord(uint32_t flags, int32_t tile_width, int32_t tile_height) {
    const uint32_t size = sizeof record;
    const int32_t kind = 8;
    std::memcpy(record, &size, 4), std::memcpy(record + 4, &kind, 4), std::memcpy(record + 12, &flags, 4);
    std::memcpy(record + 16, &tile_width, 4), std::memcpy(record + 20, &tile_height, 4);
  }
  tagORVFILLSTYLEDATA_RT* data() { return reinterpret_cast<tagORVFILLSTYLEDATA_RT*>(record); }
  uint8_t record[24] = {};
};
