// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/styles.h"

#include <algorithm>

namespace vexport::view {

// Inserts a gradient's colour stops in ascending position and blends them into one colour for a
// position from 0 to 100. The lookup walks the stops once and takes its bounds from the
// neighbours, so it depends on that order. Lightness changes overwrite the stored colours, and
// later lookups start from the adjusted ones.
void CFillStyle::GetParams(int32_t* type, int32_t* centre_x, int32_t* centre_y, int32_t* angle,
                           int32_t* steps) const {
  *type = GetType();
  *centre_x = CStyleWords::GetParamA();
  *centre_y = GetParamC();
  *angle = CStyleWords::GetParamB();
  *steps = step_count_;
}

void CFillStyle::AddColorStop(CColor color, uint32_t position, int32_t unique) {
  auto at = [position](const ColorStop& stop) { return stop.position >= position; };
  const auto place = std::find_if(stops_.begin(), stops_.end(), at);
  if (unique && place != stops_.end() && place->position == position) return;
  // Goes ahead of any stop at the same position, so an exact lookup finds the newest duplicate
  // first.
  stops_.insert(place, ColorStop{color, position});
}

COLORREF CFillStyle::GetColorAt(int32_t position, int32_t reverse) const {
  if (stops_.empty()) return 0;
  // Mirrors the position before the range checks: 30 reads as 70, and 120 becomes -20, which takes
  // the last stop.
  if (reverse) position = 100 - position;
  if (position == 0) return stops_.front().color.GetRGB(1);
  if (position < 0 || position >= 100) return stops_.back().color.GetRGB(1);

  COLORREF lower = 0;  // black from 0 when no stop lies below
  COLORREF upper = 0;
  uint32_t below = 0;
  uint32_t above = 0;
  bool bounded = false;
  for (const ColorStop& stop : stops_) {
    if (stop.position == static_cast<uint32_t>(position)) return stop.color.GetRGB(1);
    if (stop.position == 101) {  // ends the search: black at 0
      bounded = true;
      break;
    }
    if (stop.position < static_cast<uint32_t>(position)) {
      below = stop.position;
      lower = stop.color.GetRGB(1);
      continue;
    }
    above = stop.position;
    upper = stop.color.GetRGB(1);
    bounded = true;
    break;
  }
  // Past the last stop, or with nothing between the bounds, the lower colour holds.
  if (!bounded || above == below) return lower;
  // Stops at 20 and 60 with position 30 give x = 10 / 40 = 0.25; a channel going from 200 to 100
  // becomes 175.
  const float x = static_cast<float>(position - static_cast<int32_t>(below)) /
                  static_cast<float>(static_cast<int32_t>(above) - static_cast<int32_t>(below));
  auto channel = [x](BYTE from, BYTE to) {
    return static_cast<BYTE>(static_cast<int32_t>(from + (to - from) * x));
  };
  return RGB(channel(GetRValue(lower), GetRValue(upper)), channel(GetGValue(lower), GetGValue(upper)),
             channel(GetBValue(lower), GetBValue(upper)));
}

void CFillStyle::AdjustLightness(int32_t percent) {
  color_.AdjustBright(percent);
  // The range test relies on the order of the type constants; other types change only the base
  // colour.
  if (GetType() < kLinear || GetType() > kContour) return;
  for (ColorStop& stop : stops_) stop.color.AdjustBright(percent);
}

}  // namespace vexport::view
