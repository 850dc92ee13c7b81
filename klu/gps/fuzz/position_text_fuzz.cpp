// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary text as a typed or pasted position and as a KML point. Every value read is
// finite and the hemispheres are one of the two sides.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "klu/gps/position_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckPosition(const TrackPosition& p) {
  for (float value : {p.latitude_degrees, p.latitude_minutes, p.latitude_seconds, p.longitude_degrees,
                      p.longitude_minutes, p.longitude_seconds, p.altitude}) {
    Check(std::isfinite(value));
  }
  Check(p.latitude_hemisphere == 0 || p.latitude_hemisphere == 1);
  Check(p.longitude_hemisphere == 0 || p.longitude_hemisphere == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TrackPosition position{};
  ParsePositionText(text.c_str(), position);
  CheckPosition(position);
  TrackPosition point{};
  ParseKmlPoint(text, point);
  CheckPosition(point);
  return 0;
}
