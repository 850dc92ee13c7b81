// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the object records: the one check of a record before it is read, the style pairs of
// its header, and the places of the frame objects' fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/styles.h"
#include "kba/vector/transport/transport_records.h"

// Frame objects: nominal width and height, then the four frame points, then the class's data.
constexpr uint32_t kNominalWidthAt = 36;
constexpr uint32_t kNominalHeightAt = 40;
constexpr uint32_t kFrameAt = 44;
constexpr uint32_t kShapeDataAt = 76;
static_assert(kNominalWidthAt == offsetof(tagORVCURVE_RT, width) && kFrameAt == offsetof(tagORVCURVE_RT, frame) &&
              kShapeDataAt == sizeof(tagORVCURVE_RT) && kShapeDataAt == offsetof(tagORVRECTANGLE_RT, corner_flags));

struct StyleRef {
  uint32_t id;
  uint32_t kind;
};

// The transport check of a record handed to an object: its claimed size, its style arrays, its
// payload and packed outline. An object is given records of this process and of outside alike.
bool RecordSound(const tagORVTRANSPORTHEADER_RT* record);
// Pair `index` of a sound record.
StyleRef RecordStyleRef(const tagORVTRANSPORTHEADER_RT* record, uint32_t index);
