// SPDX-License-Identifier: GPL-3.0-or-later
// GPS tracks: time-stamped positions read from the track files of loggers, phones and tracking
// services, in one list ascending by time once sorted. Track times are local times.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim_info.h"
#include "platform/win/types.h"

// One fix. Coordinates as the readers make them: whole degrees over 1, whole minutes over 1,
// seconds in thousandths over 1000, the sign in the hemisphere letter. Fields that a format does
// not give are 0.
struct GPSTrackPoint {
  FILETIME time;  // local time; 0 means none
  GPSCoordinate latitude;
  GPSCoordinate longitude;
  double altitude;  // metres
  double speed;     // knots, from NMEA sentences only
  double course;    // degrees, from NMEA sentences only
};

// The points of a track in the order appended. No caller marks points as skipped, so every
// point is live.
class CGPSTrackList {
 public:
  void Append(const GPSTrackPoint& point) { points_.push_back(point); }
  int GetCount() const { return static_cast<int>(points_.size()); }
  void RemoveAll() { points_.clear(); }
  // Sorts stably: `in_order(a, b)` tells whether a may stand before b; points that are in
  // order either way keep the order in which they were appended.
  void Sort(bool (*in_order)(const GPSTrackPoint& first, const GPSTrackPoint& second));
  const std::vector<GPSTrackPoint>& Points() const { return points_; }

 private:
  std::vector<GPSTrackPoint> points_;
};

// In order when the first point's time is not later than the second's.
bool CompareTrackPointTimes(const GPSTrackPoint& first, const GPSTrackPoint& second);

// The magnitude of decimal degrees as whole degrees, whole minutes and seconds in thousandths
// (the whole count of thousandths rounded half away from zero, so 60 never stands in seconds or
// minutes); the caller sets the letter.
GPSCoordinate DegreesToTrackCoordinate(double degrees);
// Signed decimal degrees ('S' and 'W' negative); parts with denominator 0 count as 0.
double TrackCoordinateToDegrees(const GPSCoordinate* coordinate);

// Appends the points of a track file, whose format is recognised from its content, to the list
// (points already there stay), and sorts the whole list by time when `sort` is set. A null path
// or list, or a file that cannot be opened, leaves the list unchanged. `reference` dates NMEA
// fix sentences that carry no date (may be null).
void ReadGPSTrackFile(const wchar_t* path, CGPSTrackList* list, int sort, const FILETIME* reference);
