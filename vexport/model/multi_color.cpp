// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/multi_color.h"

#include <algorithm>

#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"

namespace vexport {
namespace {

// Finds the colour at a position of a ramp, turns the ramp round, and stores and loads its stops.
// GetColorAt settles the two ends first, then walks the stops in list order for the neighbours and
// mixes red, green and blue separately. The walk keeps the last stop below the position and the
// first one above it, so the stops need to stand in ascending order; AddStop does not sort them.
// Save and Load hand the member vector to SaveColorStops and LoadColorStops, which work on any
// vector of stops.
BYTE Mixed(BYTE lower, BYTE upper, float x) { return static_cast<BYTE>(static_cast<int32_t>(lower + (upper - lower) * x)); }

}  // namespace

COLORREF CMultiColorData::GetColorAt(int32_t position, int32_t reversed) const {
  if (stops_.empty()) return 0;
  // Turned before the range checks: reversed 30 looks up 70, and reversed -5 becomes 105 and gets
  // the last stop.
  if (reversed != 0) position = 100 - position;
  if (position <= 0) return stops_.front().color.GetRGB(1);
  if (position >= 100) return stops_.back().color.GetRGB(1);
  const ColorStop* lower = nullptr;
  const ColorStop* upper = nullptr;
  for (const ColorStop& stop : stops_) {
    if (stop.position == 101) break;
    if (stop.position == static_cast<uint32_t>(position)) return stop.color.GetRGB(1);
    if (stop.position < static_cast<uint32_t>(position)) {
      lower = &stop;
    } else if (upper == nullptr) {
      upper = &stop;
    }
  }
  // With a neighbour on one side only, its colour holds.
  if (lower == nullptr || upper == nullptr) return (lower != nullptr ? lower : upper != nullptr ? upper : &stops_.back())->color.GetRGB(1);
  // Stops at 20 and 60 with position 30 give x = 10 / 40 = 0.25, so channel values 100 and 200 mix
  // to 125. An exact match has already returned, so the divisor is at least 2.
  const float x = static_cast<float>(position - static_cast<int32_t>(lower->position)) /
                  static_cast<float>(upper->position - lower->position);
  const COLORREF from = lower->color.GetRGB(1), to = upper->color.GetRGB(1);
  return RGB(Mixed(GetRValue(from), GetRValue(to), x), Mixed(GetGValue(from), GetGValue(to), x),
             Mixed(GetBValue(from), GetBValue(to), x));
}

void CMultiColorData::Reverse() {
  // Order and positions change together, which keeps ascending stops ascending: 0, 30, 100 become
  // 0, 70, 100.
  std::reverse(stops_.begin(), stops_.end());
  for (ColorStop& stop : stops_) stop.position = 100 - stop.position;
}

int32_t SaveColorStops(CStream* stream, std::vector<ColorStop>& stops, uint32_t context) {
  stream->WriteInt(static_cast<int32_t>(stops.size()));
  for (ColorStop& stop : stops) {
    if (const int32_t error = SaveColorBlock(stream, stop.color, context); error < 0) return error;
    stream->WriteInt(static_cast<int32_t>(stop.position));
  }
  return 0;
}

int32_t LoadColorStops(CStream* stream, std::vector<ColorStop>& stops, CObjBase* parent) {
  stops.clear();
  // Starts negative, so a read that leaves it untouched is refused like a stored negative count.
  int32_t count = -1;
  stream->ReadInt(count);
  if (count < 0) return kErrLoadFailed;
  for (int32_t i = 0; i < count; ++i) {
    CColor color;
    if (const int32_t error = LoadColorBlock(stream, color, parent); error < 0) return error;
    int32_t position = 0;
    stream->ReadInt(position);
    stops.push_back({color, static_cast<uint32_t>(position)});
    // The parent goes to the copy in the vector; the local colour ends with this pass.
    stops.back().color.SetParent(parent);
  }
  return 0;
}

int32_t CMultiColorData::Save(CStream* stream, SaveContext* context) {
  return SaveColorStops(stream, stops_, context->value);
}

int32_t CMultiColorData::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  return LoadColorStops(stream, stops_, Parent());
}

}  // namespace vexport
