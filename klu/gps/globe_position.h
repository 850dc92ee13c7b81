// SPDX-License-Identifier: GPL-3.0-or-later
// The position a globe viewer hands over: a KML placemark, as the viewer copies it to the
// clipboard or saves it to a file, read as untrusted text into a point and into the GPS items
// a photo stores.
#pragma once

#include <cstdint>
#include <string_view>

#include "kba/kim_info.h"

struct GlobePoint {
  double latitude;   // decimal degrees, south negative
  double longitude;  // decimal degrees, west negative
  double altitude;   // metres
};

// The first placemark of the KML text: its point's "longitude,latitude[,altitude]" or, for a
// placemark without a point, the latitude and longitude its view looks at, with altitude 0.
// False, with the point unchanged, for text that is not KML, holds no such placemark or gives
// numbers that are not a position on the earth.
bool ReadGlobePlacemark(std::string_view kml, GlobePoint& point);
// The same from a KML file of at most 1 MiB; false for a file that cannot be read.
bool ReadGlobePlacemarkFile(const wchar_t* path, GlobePoint& point);

// A signed coordinate as the GPS items store one taken from the globe: degrees in ten-millionths,
// minutes and seconds 0/1, the letter `positive` or, below 0, `negative`.
GPSCoordinate GlobeCoordinate(double degrees, char positive, char negative);
// The altitude in thousandths of a metre, as an unsigned rational of its magnitude.
void GlobeAltitude(double metres, uint32_t& numerator, uint32_t& denominator);
