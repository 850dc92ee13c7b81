// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary text as a placemark a globe viewer handed over. A point read is on the earth
// and its altitude one the photo can hold; a text that is refused leaves the point untouched.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "klu/gps/globe_position.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GlobePoint point{1000, 1000, 1000};
  if (!ReadGlobePlacemark(std::string_view(reinterpret_cast<const char*>(data), size), point)) {
    Check(point.latitude == 1000 && point.longitude == 1000 && point.altitude == 1000);
    return 0;
  }
  Check(std::fabs(point.latitude) <= 90 && std::fabs(point.longitude) <= 180);
  Check(std::isfinite(point.altitude) && std::fabs(point.altitude) * 1000 <= 4294967295.0);
  return 0;
}
