// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the object records: the style arrays of the header, checked against the record's own
// size before anything is read, and the places of the frame objects' fields.
#pragma once

#include <cstdint>

#include "kba/styles.h"

// Frame objects: nominal width and height, then the four frame points, then the class's data.
constexpr uint32_t kNominalWidthAt = 36;
constexpr uint32_t kNominalHeightAt = 40;
constexpr uint32_t kFrameAt = 44;
constexpr uint32_t kShapeDataAt = 76;

struct StyleRef {
  uint32_t id;
  uint32_t kind;
};

// True when the record holds at least its header and its two style arrays lie inside it (a
// record without styles always fits).
bool RecordStylesFit(const tagORVTRANSPORTHEADER_RT* record);
// Pair `index` of a record whose arrays fit.
StyleRef RecordStyleRef(const tagORVTRANSPORTHEADER_RT* record, uint32_t index);
