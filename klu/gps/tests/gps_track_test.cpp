// SPDX-License-Identifier: GPL-3.0-or-later
// Track files written here in every format are read, as local times under two time zones, and
// the formats that a second reader knows are read by both and compared.
#include "klu/gps/gps_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Sets the time zone for one test and restores the one before.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    // The value is copied at once, because the pointer from getenv may no longer be valid after
    // setenv.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    // The optional tells a variable that was not set from one that was set but empty; the first
    // must be removed again, not set to an empty string.
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// Prints the stored time as it is, with no zone conversion, so the expected texts are the local
// times that the reader produced.
std::string TimeText(const FILETIME& time) {
  using namespace std::chrono;
  // FILETIME counts 100-nanosecond ticks from 1601; subtracting the ticks up to 1970 gives Unix
  // time, and 10,000 ticks make a millisecond.
  const int64_t ticks = static_cast<int64_t>(kp::FileTimeTicks(time)) - 116'444'736'000'000'000;
  const sys_time<milliseconds> at{milliseconds(ticks / 10'000)};
  // floor rounds towards the past, so the time of day left over is never negative, even before
  // 1970.
  const auto day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss clock{at - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld.%03ld", int(date.year()), unsigned(date.month()),
                unsigned(date.day()), long(clock.hours().count()), long(clock.minutes().count()),
                long(clock.seconds().count()), long(clock.subseconds().count()));
  return text;
}

// Degrees and minutes are divided as integers, so a fraction held in them would be cut off; the
// coordinates printed here carry their fraction in the seconds. Denominators must not be zero.
// 8.25 degrees west prints as "8 15 0.000 W".
std::string CoordinateText(const GPSCoordinate& c) {
  char text[40];
  std::snprintf(text, sizeof text, "%u %u %.3f %c", c.degrees_numerator / c.degrees_denominator,
                c.minutes_numerator / c.minutes_denominator, double(c.seconds_numerator) / c.seconds_denominator,
                char(c.reference));
  return text;
}

// One point as "time | latitude | longitude | altitude".
std::string PointText(const GPSTrackPoint& p) {
  char altitude[32];
  std::snprintf(altitude, sizeof altitude, "%.1f", p.altitude);
  return TimeText(p.time) + " | " + CoordinateText(p.latitude) + " | " + CoordinateText(p.longitude) + " | " +
         altitude;
}

// The file name is the same for every format, so the reader has to recognise the format from the
// content. Points stay in file order because the sort argument is 0.
CGPSTrackList ReadText(const std::string& bytes, const char* zone) {
  const fs::path path = kelvo::test::MakeTempDir("track") / "track.dat";
  kelvo::test::WriteFileBytes(path, bytes);
  // In force for the reading alone: the zone before it is back when the function returns.
  ZoneScope scope(zone);
  CGPSTrackList list;
  ReadGPSTrackFile(path.wstring().c_str(), &list, 0, nullptr);
  return list;
}

std::vector<std::string> PointTexts(const CGPSTrackList& list) {
  std::vector<std::string> texts;
  for (const GPSTrackPoint& point : list.Points()) texts.push_back(PointText(point));
  return texts;
}

// A sentence with its checksum.
std::string Nmea(const std::string& body) {
  unsigned sum = 0;
  // The checksum is the exclusive or of the characters between "$" and "*", written as two
  // hexadecimal digits. The body "A" would give "$A*41".
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

std::string Gpx(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\">\n" + body + "\n</gpx>\n";
}

// Coordinates are passed as text, so a case controls the exact digits in the file.
std::string Trkpt(const char* lat, const char* lon, const std::string& children) {
  return std::string("<trkpt lat=\"") + lat + "\" lon=\"" + lon + "\">" + children + "</trkpt>";
}

// Six lines come before the points. The 2 on the last of them does not limit the reading: the
// comparison with the second reader puts 12 points after this header and expects them all.
const std::string kOziHeader =
    "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
    "0,2,255,track,0,0,2,8421376\r\n2\r\n";

// The points are expected as PointText prints them, in file order; an empty list means that
// nothing may be read from the file.
struct TrackCase {
  const char* name;
  const char* zone;
  std::string file;
  std::vector<std::string> points;
};

TEST(GpsTrackFile, FormatsReadIntoLocalTimes) {
  // The first time has half a second, which is dropped. The second has neither T nor Z and is
  // still taken as UTC. A point without an elevation gets altitude 0.
  const std::string track = "<trk><trkseg>" + Trkpt("50.5", "-8.25", "<ele>250.5</ele><time>2009-05-12T14:23:05.5Z</time>") +
                            Trkpt("-33.5", "151.2", "<time>2009-07-12 14:23:06</time>") + "</trkseg></trk>";
  // Waypoints count only in a file without track points. Added to a timed track this one is left
  // out, and added to a track whose points are all unusable it still is, so that file gives
  // nothing.
  const std::string waypoint = "<wpt lat=\"10\" lon=\"20\"><time>2010-01-01T00:00:00Z</time></wpt>";
  // A point needs a full date and time: one without a time and one with a date alone are both
  // dropped.
  const std::string untimed = "<trk><trkseg>" + Trkpt("1", "2", "") + Trkpt("1", "2", "<time>2009-05-12</time>") +
                              "</trkseg></trk>";
  // In the NMEA case the altitude comes from the GGA sentence and the date from the RMC one. A GGA
  // height in a unit other than M is not used, status V does not reject a point, and an RMC
  // without latitude or with the GN prefix adds none. 4807.038 is 48 degrees 7.038 minutes, so 7
  // minutes 2.28 seconds. In the Ozi case day 39945.5 is noon on 12 May 2009, -777 feet stands for
  // no altitude, and 1000 feet become 304.8 metres.
  const std::vector<TrackCase> cases = {
      {"gpx tracks before waypoints", "UTC", Gpx(track + waypoint),
       {"2009-05-12 14:23:05.000 | 50 30 0.000 N | 8 15 0.000 W | 250.5",
        "2009-07-12 14:23:06.000 | 33 30 0.000 S | 151 12 0.000 E | 0.0"}},
      {"gpx waypoints alone", "UTC", Gpx(waypoint + "<wpt lat=\"1\" lon=\"1\"/>"),
       {"2010-01-01 00:00:00.000 | 10 0 0.000 N | 20 0 0.000 E | 0.0"}},
      {"gpx untimed track points and a date alone", "UTC", Gpx(untimed), {}},
      {"gpx waypoints before untimed tracks", "UTC", Gpx(waypoint + untimed), {}},
      {"gpx routes", "UTC", Gpx("<rte><rtept lat=\"1.5\" lon=\"2\"><time>2010-01-01T10:00:00Z</time></rtept></rte>"),
       {"2010-01-01 10:00:00.000 | 1 30 0.000 N | 2 0 0.000 E | 0.0"}},
      {"gpx local time by the date's rules", "Australia/Adelaide",
       Gpx("<trk><trkseg>" + Trkpt("1", "2", "<time>2009-01-12T00:00:00Z</time>") +
           Trkpt("1", "2", "<time>2009-07-12T00:00:00Z</time>") + "</trkseg></trk>"),
       {"2009-01-12 10:30:00.000 | 1 0 0.000 N | 2 0 0.000 E | 0.0",
        "2009-07-12 09:30:00.000 | 1 0 0.000 N | 2 0 0.000 E | 0.0"}},
      {"kml", "UTC", "<?xml version=\"1.0\"?>\n<kml><Placemark><Point><coordinates>1,2</coordinates></Point>"
                     "</Placemark></kml>\n", {}},
      {"nmea", "UTC",
       Nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
           Nmea("GPRMC,123519.5,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") +
           Nmea("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,F,46.9,M,,") +
           Nmea("GPRMC,123520,V,4807.038,S,01131.000,W,,,230394,003.1,W") +
           Nmea("GPRMC,123521,A,,N,01131.000,W,,,230394,003.1,W") +
           Nmea("GNRMC,123522,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
       {"1994-03-23 12:35:19.500 | 48 7 2.280 N | 11 31 0.000 E | 545.4",
        "1994-03-23 12:35:20.000 | 48 7 2.280 S | 11 31 0.000 W | 0.0"}},
      {"ozi", "UTC", kOziHeader + "  50.500000,  -8.250000,0, -777,39945.5000000, 12-May-09, 12:00:00 PM\r\n"
                                  "  50.500000,  -8.250000,0, 1000,39945.5000000, 12-May-09, 12:00:00 PM\r\n"
                                  "  50.5, -8.25\r\n  1,1,0,1,39945.5\r\n",
       {"2009-05-12 12:00:00.000 | 50 30 0.000 N | 8 15 0.000 W | 0.0",
        "2009-05-12 12:00:00.000 | 50 30 0.000 N | 8 15 0.000 W | 304.8"}},
      {"ozi header alone", "UTC", kOziHeader.substr(0, 60), {}},
      {"pcx5", "UTC",
       "H  SOFTWARE NAME & VERSION\r\nT  N50.5 W008.25 01-JAN-02 12:00:00 500\r\nT  -33.5 151.2 01-jan-02\r\n"
       "U  LAT LON DM\r\nT  N5030.000 W00815.000 31-DEC-99 23:59:59\r\n"
       "U  LAT LON DMS\r\nT  N503000.0 W081500.0 01-FEB-70 00:00:00 -5\r\n",
       {"2002-01-01 12:00:00.000 | 50 30 0.000 N | 8 15 0.000 W | 500.0",
        "1999-12-31 23:59:59.000 | 50 30 0.000 N | 8 15 0.000 W | 0.0",
        "2070-02-01 00:00:00.000 | 50 30 0.000 N | 8 15 0.000 W | -5.0"}},
      {"c_map", "UTC",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<C_MAP>\n<TRACK><POINT><LATITUDE>50 30.5 N</LATITUDE>"
       "<LONGITUDE>-8 15.25 E</LONGITUDE><DATE_TIME>0</DATE_TIME><ALTITUDE>12</ALTITUDE>"
       "<DATE_TIME_TEXT>14:23:05 12.05.09</DATE_TIME_TEXT></POINT>"
       "<POINT><LATITUDE>50 30.5 N</LATITUDE><LONGITUDE>8 15.25 E</LONGITUDE><DATE_TIME>1242138185</DATE_TIME>"
       "<TYPE>0</TYPE></POINT>"
       "<POINT><LATITUDE>50 30.5 S</LATITUDE><LONGITUDE>8 15.25 W</LONGITUDE><DATE_TIME>1242138185</DATE_TIME>"
       "<TYPE>1</TYPE></POINT></TRACK></C_MAP>\n",
       {"2009-05-12 14:23:05.000 | 50 30 30.000 N | 8 15 15.000 W | 12.0",
        "2009-05-12 14:23:05.000 | 50 30 30.000 S | 8 15 15.000 W | 0.0"}},
      {"tracking service csv", "UTC",
       "LATITUDE,LONGITUDE,DATE_TIME,DATE_TIME_TEXT,TYPE\n50 30.5 N,8 15.25 W,1242138185,x,1\n"
       "50 30.5 S,8 15.25 E,-1000,x,1\n50 30.5 S,8 15.25 E,1242138186,x,0\n50 30.5 S,8 15.25 E,0,x,1\n"
       "50 30.5 S,8 15.25 E,1242138187,x,1\n5030.5,8 15.25 E,1242138188,x,1\n50 30.5 S,8 15.25 E,1242138189,x,1\n",
       {"2009-05-12 14:23:05.000 | 50 30 30.000 N | 8 15 15.000 W | 0.0",
        "2009-05-12 14:23:07.000 | 50 30 30.000 S | 8 15 15.000 E | 0.0"}},
      {"wgs 84 csv, times as written", "Australia/Adelaide",
       "created;wgs84_lat;wgs84_long;s42_lat;s42_long;speed;altitude\n"
       "\"12.05.2009  14:23:05\";-33.5;151,2;0;0;0;10.5\n\"12.05.0000 14:23:05\";1;1;0;0;0;0\n"
       "\"12.05.2009 14:23:06\";1;1;0;0;0\n\"12.05.2009 14:23:07\";1;1;0;0;0;0\n",
       {"2009-05-12 14:23:05.000 | 33 30 0.000 S | 151 12 0.000 E | 10.5"}},
      {"logger csv", "UTC",
       "INDEX,RCR,DATE,TIME,VALID,LATITUDE,N/S,LONGITUDE,E/W,HEIGHT,SPEED\n"
       "1,T,2009/05/12,14:23:05,SPS,50.500000,N,8.250000,W,250.5,0\n"
       "2,T,0000/05/12,14:23:06,SPS,50.500000,N,8.250000,W,250.5,0\n"
       "3,T,2009/05/12,14:23:07,SPS,33.500000,S,151.2,E,-2,0\n4,T,2009/05/12\n5,T,2009/05/12,14:23:09,SPS,1,N,1,E,1\n",
       {"2009-05-12 14:23:05.000 | 50 30 0.000 N | 8 15 0.000 W | 250.5",
        "2009-05-12 14:23:07.000 | 33 30 0.000 S | 151 12 0.000 E | -2.0"}},
      {"logger csv without its height column", "UTC",
       "INDEX,RCR,DATE,TIME,VALID,LATITUDE,N/S,LONGITUDE,E/W\n1,T,2009/05/12,14:23:05,SPS,50.5,N,8.25,W,1\n", {}},
  };
  // Some bad rows are skipped and others end the reading. In the tracking service csv a time of 0
  // or below or type 0 drops just that row, but the coordinate 5030.5 without its parts also costs
  // the good row after it. In the WGS 84 csv the year 0000 drops one row, while the row with six
  // fields instead of seven ends the file. That case also keeps its times as written, although the
  // zone is Adelaide.
  for (const TrackCase& c : cases) {
    // For PCX5 the U line sets how later digits are split: N5030.000 under DM and N503000.0 under
    // DMS are both 50 degrees 30 minutes. Its two-digit year 99 means 1999, but 70 means 2070. In
    // the C_MAP case a DATE_TIME of 0 falls back to the text form, -8 with the letter E comes out
    // as west, and a point of type 0 is dropped.
    EXPECT_EQ(PointTexts(ReadText(c.file, c.zone)), c.points) << c.name;
  }
}

TEST(GpsTrackFile, GpxInEveryEncodingItIsWrittenIn) {
  // The declaration inside says UTF-8 and stays so in the UTF-16 files, so the reader must go by
  // the mark or the bytes and not by the declared name.
  const std::string text = Gpx("<trk><trkseg>" + Trkpt("50.5", "-8.25", "<time>2009-05-12T14:23:05Z</time>") +
                               "</trkseg></trk>");
  const std::string little = kp::WideToUtf16LEBytes(kp::Utf8ToWide(text), false);
  std::string big = little;
  // Swapping the two bytes of each unit turns little endian into big endian.
  for (size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
  // The file without a declaration is made by cutting the first line off. The last one has no mark
  // either, so its encoding shows only in its bytes.
  const std::vector<std::pair<const char*, std::string>> files = {
      {"utf-8", text}, {"utf-8 with mark", "\xEF\xBB\xBF" + text},
      {"utf-8 without declaration", text.substr(text.find('\n') + 1)},
      {"utf-16le with mark", "\xFF\xFE" + little}, {"utf-16be with mark", "\xFE\xFF" + big},
      {"utf-16le without mark", little}};
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(PointTexts(ReadText(bytes, "UTC")),
              std::vector<std::string>{"2009-05-12 14:23:05.000 | 50 30 0.000 N | 8 15 0.000 W | 0.0"})
        << name;
  }
}

TEST(GpsTrackFile, FilesReadOneAfterAnotherSortIntoOneTrack) {
  const fs::path folder = kelvo::test::MakeTempDir("tracks");
  // The whole degrees of latitude serve as the point's label, so the order can be read from them
  // afterwards.
  const auto point = [](const char* lat, const char* time) {
    return Trkpt(lat, "1", std::string("<time>2009-05-12T") + time + "Z</time>");
  };
  kelvo::test::WriteFileBytes(folder / "a.gpx", Gpx("<trk><trkseg>" + point("1", "10:00:02") + point("2", "10:00:00") +
                                                    "</trkseg></trk>"));
  kelvo::test::WriteFileBytes(folder / "b.gpx", Gpx("<trk><trkseg>" + point("3", "10:00:01") + point("4", "10:00:02") +
                                                    "</trkseg></trk>"));
  ZoneScope scope("UTC");
  CGPSTrackList list;
  // Sorting is off, so the later point stays in front. This is what makes an unwanted sort by the
  // next calls visible.
  ReadGPSTrackFile((folder / "a.gpx").wstring().c_str(), &list, 0, nullptr);
  // This call and the two after it ask for sorting but have no file, no path or no list. They must
  // neither change the list nor crash.
  ReadGPSTrackFile((folder / "missing.gpx").wstring().c_str(), &list, 1, nullptr);
  ReadGPSTrackFile(nullptr, &list, 1, nullptr);
  ReadGPSTrackFile((folder / "a.gpx").wstring().c_str(), nullptr, 1, nullptr);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Points()[0].latitude.degrees_numerator, 1u) << "a file that is not there sorts nothing";
  // The sort covers the whole list, not just the points added by this call.
  ReadGPSTrackFile((folder / "b.gpx").wstring().c_str(), &list, 1, nullptr);
  std::vector<uint32_t> order;
  for (const GPSTrackPoint& p : list.Points()) order.push_back(p.latitude.degrees_numerator);
  // Points 1 and 4 have the same time, 10:00:02. The one read first stays in front, so the sort
  // must be stable.
  EXPECT_EQ(order, (std::vector<uint32_t>{2, 3, 1, 4}));
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
}

// The points of a file as the second reader gives them: signed degrees and local time.
struct ReferencePoint {
  double latitude, longitude;
  std::string time;  // "YYYY-MM-DD HH:MM:SS.mmm"
};

// Has gpsbabel convert the track to csv on its standard output. The zone goes only into that
// program's environment, so its local times match those ReadText produces under the same zone, and
// this process keeps its own.
std::vector<ReferencePoint> ReadWithSecondReader(const fs::path& file, const char* format, const char* zone) {
  const kelvo::test::RunResult run = kelvo::test::RunProgram(
      "/usr/bin/gpsbabel", {"-t", "-i", format, "-f", file.string(), "-o", "unicsv", "-F", "-"}, {{"TZ", zone}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream lines(run.out);
  // Cuts the line at a carriage return and splits it at every comma; quoted fields are not
  // handled.
  const auto fields = [](const std::string& line) {
    std::vector<std::string> f;
    std::istringstream text(line.substr(0, line.find('\r')));
    for (std::string field; std::getline(text, field, ',');) f.push_back(field);
    return f;
  };
  std::string line;
  std::getline(lines, line);
  const std::vector<std::string> header = fields(line);
  // A name that is not in the header gives header.size(), one past the last column, which the
  // check on the largest index below catches for all four at once.
  const auto column = [&](const char* name) {
    return size_t(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const size_t latitude = column("Latitude"), longitude = column("Longitude"), date = column("Date"),
               time = column("Time");
  if (std::max({latitude, longitude, date, time}) >= header.size()) {
    // Records a failure without a fatal stop, which ASSERT could not do in a function that returns
    // a value. The empty result then fails the caller's check on the number of points too.
    ADD_FAILURE() << "columns of the second reader: " << line;
    return {};
  }
  std::vector<ReferencePoint> points;
  while (std::getline(lines, line)) {
    const std::vector<std::string> f = fields(line);
    // Lines with a different number of fields than the header, such as an empty one, are not
    // points.
    if (f.size() != header.size()) continue;
    // Brought to the form TimeText prints: a time of eight characters, "HH:MM:SS", gets its
    // missing milliseconds, and slashes in the date become dashes.
    std::string stamp = f[date] + " " + f[time] + (f[time].size() == 8 ? ".000" : "");
    for (char& c : stamp) c = c == '/' ? '-' : c;
    points.push_back({std::stod(f[latitude]), std::stod(f[longitude]), stamp});
  }
  return points;
}

// Milliseconds of "YYYY-MM-DD HH:MM:SS.mmm".
int64_t TimeMilliseconds(const std::string& text) {
  std::tm parts{};
  int milliseconds = 0;
  // The digits after the point are read as a whole number, so there must be exactly three: ".500"
  // is 500 milliseconds but ".5" would count as 5.
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour,
              &parts.tm_min, &parts.tm_sec, &milliseconds);
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  // timegm applies no zone rules, so local times land on an even scale and the difference of two
  // is exact even around a clock change.
  return int64_t{timegm(&parts)} * 1000 + milliseconds;
}

TEST(GpsTrackFile, ReadsAsTheSecondReaderDoes) {
  // Points across the end of daylight saving in Adelaide (2009-04-04 16:30 UTC), spread over
  // both hemispheres of each axis.
  std::string gpx, nmea, ozi = kOziHeader;
  for (int i = 0; i < 12; ++i) {
    const double latitude = -84.123456 + i * 15.3170123, longitude = -179.54321 + i * 31.0719751;
    // Steps of 4217 seconds put point 1 at 16:10:17 UTC and point 2 at 17:20:34, on either side of
    // the change at 16:30. The Adelaide offset therefore differs within one file.
    const std::time_t utc = 1238857200 + i * 4217;  // 2009-04-04 15:00:00 UTC on
    std::tm t{};
    gmtime_r(&utc, &t);
    char text[160];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    // to_string writes six decimals, the same precision as the Ozi lines below.
    gpx += Trkpt(std::to_string(latitude).c_str(), std::to_string(longitude).c_str(), std::string("<time>") + text + "</time>");
    const double lat = std::fabs(latitude), lon = std::fabs(longitude);
    // NMEA joins whole degrees and minutes into one number and keeps the sign in a letter:
    // -84.123456 becomes 8407.4074,S. The minutes need their leading zero, or 7.4074 would run
    // into the degrees as 847.4074. The time carries tenths of a second that differ from point to
    // point, so fractions are compared as well.
    std::snprintf(text, sizeof text, "GPRMC,%02d%02d%02d.%d,A,%02d%07.4f,%c,%03d%07.4f,%c,1.5,90.0,%02d%02d%02d,,",
                  t.tm_hour, t.tm_min, t.tm_sec, i % 10, int(lat), (lat - int(lat)) * 60, latitude < 0 ? 'S' : 'N',
                  int(lon), (lon - int(lon)) * 60, longitude < 0 ? 'W' : 'E', t.tm_mday, t.tm_mon + 1, t.tm_year % 100);
    nmea += Nmea(text);
    // The format counts days with a fraction, and 25569 is the day number of 1 January 1970. Seven
    // decimals of a day are about 0.009 seconds.
    std::snprintf(text, sizeof text, "%11.6f,%11.6f,0,%d,%.7f,x,y\r\n", latitude, longitude, i * 100,
                  utc / 86400.0 + 25569);
    ozi += text;
  }
  const fs::path folder = kelvo::test::MakeTempDir("second_reader");
  const std::vector<std::pair<const char*, std::string>> files = {
      {"gpx", Gpx("<trk><trkseg>" + gpx + "</trkseg></trk>")}, {"nmea", nmea}, {"ozi", ozi}};
  for (const char* zone : {"UTC", "Australia/Adelaide"}) {
    for (const auto& [format, bytes] : files) {
      const fs::path file = folder / (std::string("track.") + format);
      kelvo::test::WriteFileBytes(file, bytes);
      const std::vector<ReferencePoint> expected = ReadWithSecondReader(file, format, zone);
      // Both readers get the same bytes under the same zone, so rounding done while writing the
      // text is common to them and does not count as a difference.
      const CGPSTrackList ours = ReadText(bytes, zone);
      // Must hold before the loop, which indexes our points by the position in the other list.
      ASSERT_EQ(ours.Points().size(), expected.size()) << format << " " << zone;
      // Two empty results would agree without comparing anything.
      ASSERT_FALSE(expected.empty());
      for (size_t i = 0; i < expected.size(); ++i) {
        const GPSTrackPoint& point = ours.Points()[i];
        // Half a thousandth of a second of arc, and the reference's six decimals.
        EXPECT_NEAR(TrackCoordinateToDegrees(&point.latitude), expected[i].latitude, 6.5e-7) << format << i;
        EXPECT_NEAR(TrackCoordinateToDegrees(&point.longitude), expected[i].longitude, 6.5e-7) << format << i;
        // Day fractions of the logger format stand for whole seconds only within a second.
        const int64_t tolerance = std::string(format) == "ozi" ? 1000 : 0;
        // GPX and NMEA times must agree to the millisecond; only the day fractions get a second of
        // leeway.
        EXPECT_LE(std::llabs(TimeMilliseconds(TimeText(point.time)) - TimeMilliseconds(expected[i].time)), tolerance)
            << format << " " << zone << " " << TimeText(point.time) << " against " << expected[i].time;
      }
    }
  }
}

TEST(GpsTrackFile, DegreesAndTrackCoordinates) {
  struct Case {
    double degrees;
    uint32_t whole, minutes, thousandths;
  };
  // Rounding to thousandths of a second carries upwards: 0.99999999 degrees is 59 minutes 59.99996
  // seconds and becomes 1 0 0, not 0 59 60. In the same way 8.2541666 is 15 minutes 14.99976
  // seconds and gives 15000 thousandths. 10.0000002778 is the smallest step, one thousandth. For
  // -33.5 the numerators hold the size without the sign.
  for (const Case& c : {Case{-33.5, 33, 30, 0}, Case{50.005, 50, 0, 18000}, Case{10.0000002778, 10, 0, 1},
                        Case{0.99999999, 1, 0, 0}, Case{8.2541666, 8, 15, 15000}}) {
    const GPSCoordinate coordinate = DegreesToTrackCoordinate(c.degrees);
    EXPECT_EQ(coordinate.degrees_numerator, c.whole) << c.degrees;
    EXPECT_EQ(coordinate.minutes_numerator, c.minutes) << c.degrees;
    EXPECT_EQ(coordinate.seconds_numerator, c.thousandths) << c.degrees;
  }
  // Numerator and denominator alternate, so this is 33 + 30/60 + 36/3600 = 33.51, made negative by
  // the letter S.
  const GPSCoordinate south{33, 1, 30, 1, 36000, 1000, 'S'};
  EXPECT_DOUBLE_EQ(TrackCoordinateToDegrees(&south), -33.51);
  // A part with a zero denominator counts as zero instead of causing a division by it, so only the
  // 30 minutes remain.
  const GPSCoordinate no_parts{33, 0, 30, 1, 0, 0, 'E'};
  EXPECT_DOUBLE_EQ(TrackCoordinateToDegrees(&no_parts), 0.5);
  EXPECT_EQ(TrackCoordinateToDegrees(nullptr), 0);
}

}  // namespace
