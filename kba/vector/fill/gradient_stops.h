// SPDX-License-Identifier: GPL-3.0-or-later
// The colour stops of a gradient fill and the colour at a position between them. A fill record
// holds its stops as 16-byte entries (colour value 0x00BBGGRR at byte 4, float position at byte
// 12), found from the record's stop count (byte 12) and the byte offset of the first (byte 16).
#pragma once

#include <cstdint>

#include "kba/vector/model/color_transform.h"

struct tagORVFILLSTYLEDATA_RT;

struct GradientStop {
  uint32_t color;
  float position;
};

// The working copy of a gradient's stops, in ascending position, the first at 0 and the last at
// 1. The list owns its array until Free.
struct GradientStopList {
  GradientStop* stops = nullptr;
  int32_t count = 0;

  void Init();
  void InitFromStops(const void* record_stops, int count);
  void InitFromFillData(const tagORVFILLSTYLEDATA_RT* fill);
  // After every stop of an equal position.
  void InsertStop(float position, uint32_t color);
  // Frees the array; the list is empty afterwards.
  void Free();
  // The colour at t (1 - t when reversed), interpolated between the stops around it, through
  // the transform when one is given. Several stops at one position make a hard edge: just below
  // it the first of them counts, at and above it the last.
  uint32_t ColorAt(float t, int reverse, IOrvColorTransform* transform) const;
};

// What a gradient renderer reads of a fill record besides its stops.
struct GradientFields {
  int32_t kind;
  float centre_x, centre_y;  // fractions of the bounds' width from the left, height from the top
  float angle;               // radians
  int32_t bands;
};
GradientFields ReadGradientFields(const tagORVFILLSTYLEDATA_RT* fill);
