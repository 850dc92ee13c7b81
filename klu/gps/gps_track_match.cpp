// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/gps_track_match.h"

#include <cmath>
#include <vector>

#include "platform/win/clock.h"

namespace {

// Signed decimal degrees and metres.
struct Fix {
  double latitude, longitude, altitude;
};

// The altitude is copied as stored; the two coordinates become decimal degrees, whose sign the
// callers later turn back into a hemisphere.
Fix FixOf(const GPSTrackPoint& point) {
  return Fix{TrackCoordinateToDegrees(&point.latitude), TrackCoordinateToDegrees(&point.longitude), point.altitude};
}

// Where the time falls: the point found, the fix there (interpolated when asked and possible),
// and whether the time lies outside the track.
struct Lookup {
  // Points into the vector given to LookUp, so a Lookup is usable just as long as that vector is
  // left unchanged.
  const GPSTrackPoint* point;
  Fix fix;
  bool interpolated;
  bool outside;
};

// Needs at least one point, since points[found] is read unconditionally; both callers test
// GetCount() first. The scan stops at the first point later than the target and so relies on
// ascending times. With times 100, 200 and 300 and target 250, later ends at 2 and found is 1.
Lookup LookUp(const std::vector<GPSTrackPoint>& points, uint64_t target, bool interpolate) {
  size_t later = 0;
  while (later < points.size() && kp::FileTimeTicks(points[later].time) <= target) ++later;
  // A target before the first point leaves later at 0; the test keeps the unsigned subtraction
  // from wrapping and falls back to the first point.
  const size_t found = later == 0 ? 0 : later - 1;
  const GPSTrackPoint& point = points[found];
  const uint64_t t0 = kp::FileTimeTicks(point.time);
  // Running off the end is not enough to be outside: a target equal to the last point's time still
  // counts as inside.
  Lookup lookup{&point, FixOf(point), false, later == 0 || (later == points.size() && t0 < target)};
  if (!interpolate || found + 1 >= points.size()) return lookup;
  const uint64_t t1 = kp::FileTimeTicks(points[found + 1].time);
  // An exact hit or a target before the first point keeps the stored fix. The test also protects
  // the unsigned subtractions below from wrapping.
  if (!(target > t0 && t1 > t0)) return lookup;
  // Target 250 between 200 and 300 gives 0.5, the middle of the line.
  const double f = static_cast<double>(target - t0) / static_cast<double>(t1 - t0);
  const Fix next = FixOf(points[found + 1]);
  const auto mix = [f](double a, double b) { return (1 - f) * a + f * b; };
  lookup.fix = Fix{mix(lookup.fix.latitude, next.latitude), mix(lookup.fix.longitude, next.longitude),
                   mix(lookup.fix.altitude, next.altitude)};
  lookup.interpolated = true;
  return lookup;
}

// Whole degrees, whole minutes and the rest in seconds, not rounded.
void SplitDegrees(double value, float& degrees, float& minutes, float& seconds) {
  const double magnitude = std::fabs(value);
  const double whole = std::floor(magnitude);
  const double rest = (magnitude - whole) * 60;
  degrees = static_cast<float>(whole);
  minutes = static_cast<float>(std::floor(rest));
  seconds = static_cast<float>((rest - std::floor(rest)) * 60);
}

// A zero denominator yields 0 instead of a division by zero. The division runs in double, so large
// numerators lose precision just once, in the final cast.
float CoordinatePart(uint32_t numerator, uint32_t denominator) {
  return denominator == 0 ? 0.0f : static_cast<float>(static_cast<double>(numerator) / denominator);
}

}  // namespace

bool MatchTrackPosition(const CGPSTrackList& track, uint64_t target, bool interpolate, float altitude_correction,
                        TrackMatch& match) {
  if (track.GetCount() == 0) return false;
  const Lookup lookup = LookUp(track.Points(), target, interpolate);
  TrackPosition& p = match.position;
  p = TrackPosition{};
  // An interpolated fix exists just as decimal degrees and must be split. Otherwise the point's
  // own fractions are used, which avoids rounding through decimal degrees and back.
  if (lookup.interpolated) {
    SplitDegrees(lookup.fix.latitude, p.latitude_degrees, p.latitude_minutes, p.latitude_seconds);
    SplitDegrees(lookup.fix.longitude, p.longitude_degrees, p.longitude_minutes, p.longitude_seconds);
    p.latitude_hemisphere = lookup.fix.latitude < 0 ? 1 : 0;
    p.longitude_hemisphere = lookup.fix.longitude < 0 ? 1 : 0;
  } else {
    const GPSCoordinate& lat = lookup.point->latitude;
    const GPSCoordinate& lon = lookup.point->longitude;
    p.latitude_degrees = CoordinatePart(lat.degrees_numerator, lat.degrees_denominator);
    p.latitude_minutes = CoordinatePart(lat.minutes_numerator, lat.minutes_denominator);
    p.latitude_seconds = CoordinatePart(lat.seconds_numerator, lat.seconds_denominator);
    p.longitude_degrees = CoordinatePart(lon.degrees_numerator, lon.degrees_denominator);
    p.longitude_minutes = CoordinatePart(lon.minutes_numerator, lon.minutes_denominator);
    p.longitude_seconds = CoordinatePart(lon.seconds_numerator, lon.seconds_denominator);
    // A reference of 0 counts as north, and so does 'N'; other values count as south.
    p.latitude_hemisphere = lat.reference != 0 && lat.reference != 'N' ? 1 : 0;
    p.longitude_hemisphere = lon.reference != 0 && lon.reference != 'E' ? 1 : 0;
  }
  p.altitude = static_cast<float>(lookup.fix.altitude) + altitude_correction;
  match.outside = lookup.outside;
  return true;
}

void GetTrackPositionAtTime(const CGPSTrackList* track, const FILETIME* time, int interpolate, GPSCoordinate* latitude,
                            GPSCoordinate* longitude, double* altitude) {
  // Clearing comes before the checks, so the early return leaves zeros in whichever outputs were
  // asked for.
  if (latitude != nullptr) *latitude = GPSCoordinate{};
  if (longitude != nullptr) *longitude = GPSCoordinate{};
  if (altitude != nullptr) *altitude = 0;
  if (track == nullptr || time == nullptr || track->GetCount() == 0) return;
  const Lookup lookup = LookUp(track->Points(), kp::FileTimeTicks(*time), interpolate != 0);
  if (latitude != nullptr) {
    *latitude = DegreesToTrackCoordinate(lookup.fix.latitude);
    // The letter has to follow the assignment above, which replaces the whole coordinate. A
    // latitude of exactly 0 gets 'N'.
    latitude->reference = lookup.fix.latitude < 0 ? 'S' : 'N';
  }
  if (longitude != nullptr) {
    *longitude = DegreesToTrackCoordinate(lookup.fix.longitude);
    longitude->reference = lookup.fix.longitude < 0 ? 'W' : 'E';
  }
  if (altitude != nullptr) *altitude = lookup.fix.altitude;
}
