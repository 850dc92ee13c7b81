// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/fill/gradient_stops.h"

#include <cstring>

#include "kba/vector/styles/style_records_layout.h"

namespace {

// Loads a gradient's stops into an owned array and answers which colour lies at a position from 0
// to 1. Loading from a fill record checks that the stops fit in it and otherwise leaves the list
// empty. Lookup relies on ascending positions, blends the two neighbours channel by channel, and
// only then applies the colour transform. The array lives until Free.
constexpr size_t kRecordStopSize = 16;
constexpr size_t kStopColorAt = 4;
constexpr size_t kStopPositionAt = 12;
// The fixed fields of a gradient's fill record end with its band count.
constexpr int64_t kFixedFieldsSize = 40;

// One channel of `lower` moved toward `upper` by f, truncated, modulo 256.
uint32_t Channel(uint32_t lower, uint32_t upper, int shift, float f) {
  const int from = static_cast<int>(lower >> shift & 0xFF);
  const int to = static_cast<int>(upper >> shift & 0xFF);
  // From 200 to 100 at f = 0.25 gives 175. The cast drops the fraction toward zero, so the result
  // leans to the lower stop: 10 to 13 at 0.5 gives 11, 13 to 10 gives 12.
  const int moved = from + static_cast<int>(static_cast<float>(to - from) * f);
  return static_cast<uint32_t>(moved & 0xFF) << shift;
}

uint32_t Interpolate(const GradientStop& lower, const GradientStop& upper, float t) {
  // The divisor is above zero, since this is reached only with lower.position < t <
  // upper.position.
  const float f = (t - lower.position) / (upper.position - lower.position);
  return Channel(lower.color, upper.color, 0, f) | Channel(lower.color, upper.color, 8, f) |
         Channel(lower.color, upper.color, 16, f);
}

// The colour before the transform: stops are walked from the last toward the first.
uint32_t RawColorAt(const GradientStop* stops, int count, float t) {
  if (t <= 0) return stops[0].color;
  if (t >= 1) return stops[count - 1].color;
  const GradientStop* upper = nullptr;
  for (int i = count - 1; i >= 0; --i) {
    const GradientStop& stop = stops[i];
    // Of several stops exactly at t the last one wins, because the walk starts at the end.
    if (stop.position == t) return stop.color;
    if (stop.position > t) {
      upper = &stop;
      continue;
    }
    GradientStop lower = stop;
    // With two stops at 0 the walk meets the second, yet the first one's colour is blended,
    // matching the answer for t = 0.
    if (lower.position == 0) lower.color = stops[0].color;
    return upper ? Interpolate(lower, *upper, t) : lower.color;
  }
  return upper->color;  // every stop lies above t
}

}  // namespace

void GradientStopList::Init() {
  stops = nullptr;
  count = 0;
}

void GradientStopList::InitFromStops(const void* record_stops, int stop_count) {
  Init();
  if (stop_count <= 0) return;
  stops = new GradientStop[stop_count];
  count = stop_count;
  for (int j = 0; j < stop_count; ++j) {
    const size_t at = kRecordStopSize * j;
    stops[j] = {RecordGet<uint32_t>(record_stops, at + kStopColorAt), RecordGet<float>(record_stops, at + kStopPositionAt)};
  }
}

void GradientStopList::InitFromFillData(const tagORVFILLSTYLEDATA_RT* fill) {
  const uint32_t size = RecordGet<uint32_t>(fill, 0);
  const int32_t stop_count = RecordGet<int32_t>(fill, 12);
  const int64_t offset = RecordGet<int64_t>(fill, 16);
  // Stops that would lie outside the record are not read: the list stays empty.
  Init();
  // An offset beyond the size is refused before the subtraction, which would otherwise wrap. With
  // size 72 and offset 40, two stops (32 bytes) fit and three do not.
  if (stop_count <= 0 || offset < kFixedFieldsSize || offset > size ||
      static_cast<uint64_t>(stop_count) * kRecordStopSize > size - static_cast<uint64_t>(offset))
    return;
  InitFromStops(reinterpret_cast<const uint8_t*>(fill) + offset, stop_count);
}

void GradientStopList::InsertStop(float position, uint32_t color) {
  // Allocated before the old array goes, so a failure leaves the list as it was.
  GradientStop* grown = new GradientStop[count + 1];
  int from = 0, to = 0;
  while (from < count && !(stops[from].position > position)) grown[to++] = stops[from++];
  grown[to++] = {color, position};
  while (from < count) grown[to++] = stops[from++];
  delete[] stops;
  stops = grown;
  ++count;
}

void GradientStopList::Free() {
  delete[] stops;
  Init();
}

uint32_t GradientStopList::ColorAt(float t, int reverse, IOrvColorTransform* transform) const {
  if (count <= 0) return 0;
  if (reverse) t = 1 - t;
  const uint32_t color = RawColorAt(stops, count, t);
  if (!transform) return color;
  const tagCOLORDATALITE record{0, color, 0};
  // Starts as the untransformed colour, which is what comes back if the transform writes nothing.
  COLORREF out = color;
  transform->TransformColor(&record, &out);
  return out;
}

GradientFields ReadGradientFields(const tagORVFILLSTYLEDATA_RT* fill) {
  return {RecordGet<int32_t>(fill, 4), RecordGet<float>(fill, 24), RecordGet<float>(fill, 28), RecordGet<float>(fill, 32),
          RecordGet<int32_t>(fill, 36)};
}
