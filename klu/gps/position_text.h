// SPDX-License-Identifier: GPL-3.0-or-later
// Positions read from text that people type or paste and that web maps report: degrees,
// minutes and seconds with letters, signed decimal degrees, or the first point of a KML text.
#pragma once

#include <string_view>

#include "klu/gps/gps_track_match.h"

// Reads a position from free text into `position` (null text: nothing). The six degree, minute
// and second values are reset and the hemispheres set to north and east first; the altitude
// is kept unless a KML point gives one. A text beginning with "<" is read as KML when it is
// well-formed XML. Otherwise the numbers of the text are taken in order: six are degrees,
// minutes and seconds of latitude and longitude, each followed by its letter; two or three are
// decimal degrees of latitude and longitude; four are degrees and minutes of each; a single
// one sets both degrees. A comma separates numbers: it is never a decimal separator.
void ParsePositionText(const char* text, TrackPosition& position);

// Reads the point of the first placemark of a KML document (kml, Document, Placemark or Folder
// and Placemark, Point, coordinates: longitude, latitude, altitude). False only when the text
// is not well-formed XML; a document without such a point changes nothing.
bool ParseKmlPoint(std::string_view text, TrackPosition& position);
