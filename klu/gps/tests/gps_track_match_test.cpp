// SPDX-License-Identifier: GPL-3.0-or-later
// Positions of a track at photo times: the cases at the edges of a track, and many times along
// a longer track against an interpolation computed by numpy.
#include "klu/gps/gps_track_match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint64_t kSecond = 10'000'000;
constexpr uint64_t kTen = 127'000'000'000 * kSecond;  // some day at a whole second, "10:00:00"

// The numerators hold only the size of the angle, so the sign has to be put into the reference
// letter here; otherwise -33.5 would read as north.
GPSTrackPoint Point(uint64_t time, double latitude, double longitude, double altitude) {
  GPSTrackPoint point{};
  point.time = kp::MakeFileTime(time);
  point.latitude = DegreesToTrackCoordinate(latitude);
  point.latitude.reference = latitude < 0 ? 'S' : 'N';
  point.longitude = DegreesToTrackCoordinate(longitude);
  point.longitude.reference = longitude < 0 ? 'W' : 'E';
  point.altitude = altitude;
  return point;
}

// Appends in the given order without sorting, so callers list their points by ascending time.
CGPSTrackList Track(const std::vector<GPSTrackPoint>& points) {
  CGPSTrackList track;
  for (const GPSTrackPoint& point : points) track.Append(point);
  return track;
}

// Joins the float parts in double precision: 50, 0 and 18 give 50 + 18/3600 = 50.005. A nonzero
// hemisphere flag, meaning south or west, makes the result negative.
double Signed(float degrees, float minutes, float seconds, int hemisphere) {
  const double value = degrees + minutes / 60.0 + seconds / 3600.0;
  return hemisphere != 0 ? -value : value;
}

TEST(GpsTrackMatch, EdgesOfTheTrack) {
  const CGPSTrackList track = Track({Point(kTen, 50, 14, 250), Point(kTen + 60 * kSecond, 50.01, 14, 260)});
  // Two points 0.2 degrees apart on the globe but 359.8 apart as numbers. The expected midpoint is
  // (179.9 - 179.9) / 2 = 0, so interpolation does not go the short way round.
  const CGPSTrackList antimeridian =
      Track({Point(kTen, 0, 179.9, 0), Point(kTen + 60 * kSecond, 0, -179.9, 0)});
  struct Case {
    const char* name;
    const CGPSTrackList* track;
    uint64_t target;
    bool interpolate;
    float correction;
    double latitude, longitude, altitude;
    bool outside;
  };
  // Without interpolation the earlier point is taken, even halfway to the next. Outside the track
  // the nearest end point is still returned, and the flag tells the caller; a time exactly on the
  // last point counts as inside. The correction is added after interpolating: (250 + 260) / 2 - 10
  // = 245.
  const Case cases[] = {
      {"between, not interpolated", &track, kTen + 30 * kSecond, false, 0, 50, 14, 250, false},
      {"between, interpolated", &track, kTen + 30 * kSecond, true, 0, 50.005, 14, 255, false},
      {"before the first point", &track, kTen - kSecond, true, 0, 50, 14, 250, true},
      {"at the last point", &track, kTen + 60 * kSecond, true, 0, 50.01, 14, 260, false},
      {"after the last point", &track, kTen + 61 * kSecond, true, 0, 50.01, 14, 260, true},
      {"altitude corrected", &track, kTen, false, -10, 50, 14, 240, false},
      {"interpolated altitude corrected", &track, kTen + 30 * kSecond, true, -10, 50.005, 14, 245, false},
      {"across the antimeridian as plain numbers", &antimeridian, kTen + 30 * kSecond, true, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    TrackMatch match{};
    ASSERT_TRUE(MatchTrackPosition(*c.track, c.target, c.interpolate, c.correction, match)) << c.name;
    const TrackPosition& p = match.position;
    EXPECT_NEAR(Signed(p.latitude_degrees, p.latitude_minutes, p.latitude_seconds, p.latitude_hemisphere), c.latitude,
                1e-6)
        << c.name;
    EXPECT_NEAR(Signed(p.longitude_degrees, p.longitude_minutes, p.longitude_seconds, p.longitude_hemisphere),
                c.longitude, 1e-5)
        << c.name;
    EXPECT_FLOAT_EQ(p.altitude, c.altitude) << c.name;
    EXPECT_EQ(match.outside, c.outside) << c.name;
  }
  TrackMatch match{};
  // The tolerance on the signed sum would also accept 49 degrees 59 minutes 78 seconds, so the
  // split into parts is checked separately.
  ASSERT_TRUE(MatchTrackPosition(track, kTen + 30 * kSecond, true, 0, match));
  EXPECT_EQ(match.position.latitude_minutes, 0);
  EXPECT_NEAR(match.position.latitude_seconds, 18.0, 1e-3) << "50.005 degrees are 50 0 18.000";
  TrackMatch untouched{};
  // The 7 is a marker: for an empty track the match returns false and must leave the caller's
  // result as it was.
  untouched.position.altitude = 7;
  EXPECT_FALSE(MatchTrackPosition(CGPSTrackList(), kTen, true, 0, untouched));
  EXPECT_EQ(untouched.position.altitude, 7);
}

TEST(GpsTrackMatch, PositionAtTimeTakesTheHemisphereOfTheResult) {
  // Both axes change sign between the points. Halfway, the latitude is (-0.001 + 0.003) / 2 =
  // 0.001 and the longitude (-0.002 + 0.006) / 2 = 0.002, so letters copied from the first point
  // would put the result south and west.
  const CGPSTrackList track = Track({Point(kTen, -0.001, -0.002, 0), Point(kTen + 4 * kSecond, 0.003, 0.006, 0)});
  const FILETIME middle = kp::MakeFileTime(kTen + 2 * kSecond);
  GPSCoordinate latitude{}, longitude{};
  double altitude = 1;
  GetTrackPositionAtTime(&track, &middle, 1, &latitude, &longitude, &altitude);
  EXPECT_EQ(char(latitude.reference), 'N');
  EXPECT_NEAR(TrackCoordinateToDegrees(&latitude), 0.001, 1e-6);
  EXPECT_EQ(char(longitude.reference), 'E');
  EXPECT_NEAR(TrackCoordinateToDegrees(&longitude), 0.002, 1e-6);
  // With the interpolation flag at 0 the first point comes back unchanged. Its 0.001 degrees are
  // 3.6 seconds of arc, which thousandths of a second hold exactly, hence the tighter tolerance.
  GetTrackPositionAtTime(&track, &middle, 0, &latitude, &longitude, &altitude);
  EXPECT_NEAR(TrackCoordinateToDegrees(&latitude), -0.001, 1e-9);
  // Without a track the outputs are cleared, not left with the values of the call before, which
  // the zero denominator shows.
  GetTrackPositionAtTime(nullptr, &middle, 1, &latitude, &longitude, &altitude);
  EXPECT_EQ(latitude.degrees_denominator, 0u);
  EXPECT_EQ(altitude, 0);
}

TEST(GpsTrackMatch, InterpolationAlongATrackAgreesWithNumpy) {
  // Uneven steps, both hemispheres, two points at the same time.
  std::vector<GPSTrackPoint> points;
  std::ostringstream track;
  // The default six digits would lose part of the coordinates, and numpy would then interpolate
  // slightly different points.
  track.precision(15);
  uint64_t time = kTen;
  for (int i = 0; i < 40; ++i) {
    // Steps vary between 7 and 35 seconds. Point 20 gets a step of 0 and so shares its time with
    // point 19, which a division by the length of the interval would not survive.
    time += (i == 20 ? 0 : (7 + i * 13 % 29)) * kSecond;
    const GPSTrackPoint point = Point(time, -1.5 + i * 0.0731, 151.2 - i * 0.1173, 100 + i * 3.5);
    points.push_back(point);
    // The degrees are read back from the stored point, already rounded to thousandths of a second
    // of arc, so both sides interpolate the same numbers and only the interpolation itself is
    // compared.
    track << (time - kTen) / kSecond << ' ' << TrackCoordinateToDegrees(&point.latitude) << ' '
          << TrackCoordinateToDegrees(&point.longitude) << ' ' << point.altitude << '\n';
  }
  const CGPSTrackList list = Track(points);
  std::ostringstream targets;
  // Targets run from -5 to 703.63 seconds. The first point is at 7 seconds, so the first few lie
  // before the track and check the clamping there. Two decimals fit into the stream's default
  // precision.
  for (int k = 0; k < 300; ++k) targets << (k * 2.37 - 5) << '\n';
  const auto folder = kelvo::test::MakeTempDir("match");
  kelvo::test::WriteFileBytes(folder / "track.txt", track.str());
  kelvo::test::WriteFileBytes(folder / "targets.txt", targets.str());
  // Between the last point not later than the time and the next one; clamped at the ends.
  const char* script = R"(
import numpy as np, sys
t, lat, lon, alt = np.loadtxt(sys.argv[1], unpack=True)
for x in np.loadtxt(sys.argv[2]):
    i = max(np.searchsorted(t, x, side='right') - 1, 0)
    if i + 1 < len(t) and t[i] < x and t[i + 1] > t[i]:
        f = (x - t[i]) / (t[i + 1] - t[i])
        print(*((1 - f) * a[i] + f * a[i + 1] for a in (lat, lon, alt)))
    else:
        print(lat[i], lon[i], alt[i])
)";
  // In the script side='right' minus 1 picks the last of several points with equal times, and
  // max(..., 0) holds early targets at the first point. The test for t[i + 1] > t[i] keeps the
  // division away from an empty interval.
  kelvo::test::WriteFileBytes(folder / "interpolate.py", script);
  const kelvo::test::RunResult run = kelvo::test::RunProgram(
      "/usr/bin/python3", {(folder / "interpolate.py").string(), (folder / "track.txt").string(),
                           (folder / "targets.txt").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::istringstream expected(run.out);
  for (int k = 0; k < 300; ++k) {
    double latitude = 0, longitude = 0, altitude = 0;
    ASSERT_TRUE(expected >> latitude >> longitude >> altitude);
    const double seconds = k * 2.37 - 5;
    // The offset is negative for the first targets. Added to the unsigned kTen it wraps to the
    // right value, so -5 seconds gives kTen - 50'000'000 ticks. Rounding removes the
    // floating-point noise of k * 2.37.
    const uint64_t target = kTen + static_cast<int64_t>(std::llround(seconds * kSecond));
    TrackMatch match{};
    ASSERT_TRUE(MatchTrackPosition(list, target, true, 0, match));
    const TrackPosition& p = match.position;
    EXPECT_NEAR(Signed(p.latitude_degrees, p.latitude_minutes, p.latitude_seconds, p.latitude_hemisphere), latitude,
                1e-5)
        << seconds;
    EXPECT_NEAR(Signed(p.longitude_degrees, p.longitude_minutes, p.longitude_seconds, p.longitude_hemisphere),
                longitude, 1e-5)
        << seconds;
    EXPECT_NEAR(p.altitude, altitude, 1e-3) << seconds;
    const FILETIME at = kp::MakeFileTime(target);
    GPSCoordinate lat{}, lon{};
    double alt = 0;
    // The second entry point must place the same moment in the same spot, though it returns
    // rationals with a reference letter in place of float parts with a flag.
    GetTrackPositionAtTime(&list, &at, 1, &lat, &lon, &alt);
    EXPECT_NEAR(TrackCoordinateToDegrees(&lat), latitude, 1e-5) << seconds;
    EXPECT_NEAR(TrackCoordinateToDegrees(&lon), longitude, 1e-5) << seconds;
  }
}

// Photos taken along a track, geotagged by a second tagger from their shooting times and by
// the match from the same track file, under two time zones (photo times are local).
TEST(GpsTrackMatch, PhotosPlacedAsASecondTaggerPlacesThem) {
  const auto folder = kelvo::test::MakeTempDir("geotag");
  std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                    "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
  for (int i = 0; i < 6; ++i) {
    char point[200];
    // The points run from 15:20:00 to 15:35:35 UTC, 3 minutes 7 seconds apart. Every shot below
    // falls between two of them, so none may be reported as outside the track.
    std::snprintf(point, sizeof point, "<trkpt lat=\"%.6f\" lon=\"%.6f\"><time>2009-04-04T15:%02d:%02dZ</time></trkpt>\n",
                  -34.9 + i * 0.0123, 138.6 - i * 0.0171, 20 + i * 3, i * 7);
    gpx += point;
  }
  kelvo::test::WriteFileBytes(folder / "track.gpx", gpx + "</trkseg></trk></gpx>\n");
  const std::vector<std::string> shots = {"15:21:10", "15:25:01", "15:33:30", "15:34:59"};
  for (const char* zone : {"UTC", "Australia/Adelaide"}) {
    // The shooting times are the same moments written as local times of the zone.
    const std::map<std::string, std::string> env = {{"TZ", zone}};
    // The zone must be set before the track is read, since the reader turns its UTC times into
    // local ones. The tagger runs as its own process and gets the same zone through env. tzset is
    // called because localtime_r is not required to look at TZ itself.
    setenv("TZ", zone, 1);
    tzset();
    CGPSTrackList track;
    ReadGPSTrackFile((folder / "track.gpx").wstring().c_str(), &track, 1, nullptr);
    for (size_t i = 0; i < shots.size(); ++i) {
      std::tm utc{};
      strptime(("2009-04-04 " + shots[i]).c_str(), "%Y-%m-%d %H:%M:%S", &utc);
      // timegm reads the fields as UTC whatever the zone, so the moment is the same in both rounds
      // and only its local spelling changes.
      const std::time_t moment = timegm(&utc);
      std::tm local{};
      localtime_r(&moment, &local);
      char taken[32];
      std::strftime(taken, sizeof taken, "%Y:%m:%d %H:%M:%S", &local);
      const auto photo = folder / ("photo" + std::to_string(i) + ".jpg");
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "8x8", "xc:gray", photo.string()}).exit_code, 0);
      // The tagger reads the shooting time from the file as it was: written first, then tagged.
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original",
                                                              std::string("-DateTimeOriginal=") + taken, photo.string()})
                    .exit_code,
                0);
      // DateTimeOriginal carries no zone, so the tagger takes it as local time in the zone from
      // env and converts it to UTC before looking it up in the track.
      const kelvo::test::RunResult tag = kelvo::test::RunProgram(
          "/usr/bin/exiftool", {"-q", "-overwrite_original", "-geotag", (folder / "track.gpx").string(),
                                "-geotime<DateTimeOriginal", photo.string()},
          env);
      ASSERT_EQ(tag.exit_code, 0) << tag.err;
      const kelvo::test::RunResult read =
          kelvo::test::RunProgram("/usr/bin/exiftool", {"-n", "-s3", "-GPSLatitude", "-GPSLongitude", photo.string()});
      std::istringstream values(read.out);
      double latitude = 0, longitude = 0;
      // If the tagger wrote no position there is nothing to extract, and this stops with its
      // message instead of comparing against zeros.
      ASSERT_TRUE(values >> latitude >> longitude) << zone << " " << taken << tag.err;
      // Local wall-clock time as FILETIME ticks: the UTC offset is added first, then the
      // 11,644,473,600 seconds from 1601 to 1970. For Adelaide on that day the offset is 10:30, or
      // 37800 seconds, so 15:21:10 UTC becomes 01:51:10 on 5 April, matching the local times in
      // the track.
      const uint64_t target = (static_cast<uint64_t>(moment + local.tm_gmtoff) + 11'644'473'600ull) * kSecond;
      TrackMatch match{};
      ASSERT_TRUE(MatchTrackPosition(track, target, true, 0, match));
      const TrackPosition& p = match.position;
      EXPECT_NEAR(Signed(p.latitude_degrees, p.latitude_minutes, p.latitude_seconds, p.latitude_hemisphere), latitude, 1e-5)
          << zone << " " << taken;
      EXPECT_NEAR(Signed(p.longitude_degrees, p.longitude_minutes, p.longitude_seconds, p.longitude_hemisphere),
                  longitude, 1e-5)
          << zone << " " << taken;
      EXPECT_FALSE(match.outside);
    }
  }
  // Keeps the last zone of the loop from reaching tests that run later in this process.
  unsetenv("TZ");
  tzset();
}

}  // namespace
