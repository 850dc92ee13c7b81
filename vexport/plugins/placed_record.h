// SPDX-License-Identifier: GPL-3.0-or-later
// The records the foreign-content imports send: a record of a type and size with its style
// references, and the corners and extent of an upright rectangle written into it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kba/styles.h"
#include "platform/win/types.h"

namespace vexport {

using PlacedRecord = std::vector<uint8_t>;

constexpr uint32_t kNoStyleId = 0xFFFFFFFF;
constexpr size_t kRecordBody = 36;

template <typename T>
void PutField(PlacedRecord& record, size_t at, T value) {
  std::memcpy(record.data() + at, &value, sizeof value);
}

// Zeroed, with its header: `refs` style ids at `ids`, their slots after them, the id -1.
inline PlacedRecord NewPlacedRecord(uint32_t type, size_t size, uint32_t flag, uint32_t refs, size_t ids) {
  PlacedRecord record(size, 0);
  const tagORVTRANSPORTHEADER_RT header{static_cast<uint32_t>(size), type, flag, refs, refs ? ids : 0,
                                        refs ? ids + 4 * refs : 0, kNoStyleId};
  std::memcpy(record.data(), &header, sizeof header);
  return record;
}

inline tagORVTRANSPORTHEADER_RT* HeaderOf(PlacedRecord& record) {
  return reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data());
}

// Width and height at 36 and 40 (absolute), then the corners from the top left clockwise.
inline void PutRectangle(PlacedRecord& record, const RECT& r, int32_t width, int32_t height) {
  PutField<int32_t>(record, 36, width);
  PutField<int32_t>(record, 40, height);
  const int32_t corners[8] = {r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom};
  std::memcpy(record.data() + 44, corners, sizeof corners);
}

inline bool IsPointRect(const RECT& r) { return r.left == r.right && r.top == r.bottom; }

}  // namespace vexport
