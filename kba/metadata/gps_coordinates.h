// SPDX-License-Identifier: GPL-3.0-or-later
// GPS coordinates in the text form of XMP ("DDD,MM,SSk" or "DDD,MM.mmk", k the hemisphere
// letter), besides the exported conversions of kba/kim_info_support.h.
#pragma once

#include <string>
#include <string_view>

#include "kba/kim_info_support.h"

// The coordinate of an XMP text; false when the text is not of either form.
bool KimGPSCoordinateFromXmp(std::string_view text, GPSCoordinate& coordinate);
// The XMP text of a coordinate as whole degrees and decimal minutes ("48,51.5N"); empty when
// the reference is not one of the four letters.
std::string KimGPSCoordinateToXmp(const GPSCoordinate& coordinate);
