// SPDX-License-Identifier: GPL-3.0-or-later
// The position of a track at a time: the last point not later than the time (the first point
// before the track), or a straight line between that point and the next.
#pragma once

#include <cstdint>

#include "klu/gps/gps_track.h"

// A position as the GPS dialogs hold it: non-negative degrees, minutes and seconds with the
// hemisphere (latitude 0 north, 1 south; longitude 0 east, 1 west) and the altitude in metres.
struct TrackPosition {
  float latitude_degrees, latitude_minutes, latitude_seconds;
  float longitude_degrees, longitude_minutes, longitude_seconds;
  int latitude_hemisphere, longitude_hemisphere;
  float altitude;
};

struct TrackMatch {
  TrackPosition position;
  bool outside;  // the time lies before the first point or after the last
};

// The match of a photo taken at `target` (local file time count): with `interpolate` between the
// point found and the next one, `altitude_correction` added to the altitude. False, with the
// match untouched, for a track without points.
bool MatchTrackPosition(const CGPSTrackList& track, uint64_t target, bool interpolate, float altitude_correction,
                        TrackMatch& match);

// The same position as the track stores positions; all zero for a null track or time or an
// empty track. The hemisphere letters follow the signs of the result.
void GetTrackPositionAtTime(const CGPSTrackList* track, const FILETIME* time, int interpolate, GPSCoordinate* latitude,
                            GPSCoordinate* longitude, double* altitude);
