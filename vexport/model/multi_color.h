// SPDX-License-Identifier: GPL-3.0-or-later
// A colour ramp: colour stops at positions from 0 to 100, the colour between two stops, and the
// ramp turned end for end.
#pragma once

#include <cstdint>
#include <vector>

#include "vexport/model/color.h"

namespace vexport {

constexpr uint32_t kTypeMultiColorData = 33;

struct ColorStop {
  CColor color;
  uint32_t position;  // 0 to 100; 101 ends the ramp for GetColorAt
};

// Stops stored as a count, then each stop's colour as an object block and its position; the
// loaded stops replace `stops`, their colours given `parent`.
int32_t SaveColorStops(CStream* stream, std::vector<ColorStop>& stops, uint32_t context);
int32_t LoadColorStops(CStream* stream, std::vector<ColorStop>& stops, CObjBase* parent);

class CMultiColorData : public CObjBase {
 public:
  uint32_t GetType() override { return kTypeMultiColorData; }
  // The stops in their stored form.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  // The colour at a position (from the far end with `reversed`): the first stop's at 0 and
  // below, the last stop's at 100 and above, else mixed between its neighbours; black without
  // stops.
  COLORREF GetColorAt(int32_t position, int32_t reversed) const;
  // Stop i and stop count-1-i change places; each position q becomes 100 - q.
  void Reverse();
  void Assign(const CMultiColorData& source) { stops_ = source.stops_; }
  void Clear() { stops_.clear(); }
  void AddStop(const CColor& color, uint32_t position) { stops_.push_back({color, position}); }
  const std::vector<ColorStop>& Stops() const { return stops_; }

 private:
  std::vector<ColorStop> stops_;
};

}  // namespace vexport
