// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/gps_track.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>

#include "klu/gps/gps_track_format.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// Reads a track file into a point list and holds the number, time and coordinate helpers that the
// format readers share. ReadGPSTrackFile recognises the format from the opening lines, rewinds and
// hands the open file to one reader, which appends its points. Readers turn text into numbers,
// then into local file times and degree, minute and second fractions. File times count ticks of
// 100 nanoseconds, hence ten million to a second.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;  // 1601-01-01 to 1970-01-01

double CoordinatePart(uint32_t numerator, uint32_t denominator) {
  return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void SkipSpaces(std::string_view& text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
}

// The format of an open file, from its first line or two.
enum class TrackFormat { kLoggerCSV, kWgs84CSV, kServiceCSV, kCMap, kPCX5, kGPX, kOziPLT, kNMEA };

// Besides the UTF-8 mark, this accepts FF FE and FE FF, the UTF-16 marks of either byte order.
bool HasByteOrderMark(std::string_view line) {
  if (gps_track::StartsWith(line, "\xEF\xBB\xBF")) return true;
  auto mark = [](char c) { return c == '\xFE' || c == '\xFF'; };
  return line.size() >= 2 && mark(line[0]) && mark(line[1]);
}

TrackFormat RecogniseTrackFormat(std::FILE* file) {
  using gps_track::StartsWith;
  gps_track::LineReader lines(file);
  std::string first, second;
  lines.Next(first);
  const bool markup = StartsWith(first, "<");
  const bool map_in_first = markup && first.find("<C_MAP>") != std::string::npos;
  std::string tested = first;
  // A file may open with an XML declaration, so the second line decides then. "<?xml ...?>"
  // followed by "<C_MAP>" gives kCMap; followed by "<gpx" it falls through to the markup test and
  // gives kGPX.
  if (markup && !map_in_first && lines.Next(second)) tested = second;
  // The three CSV readers check a longer header than these tests do, so a file that matches here
  // but lacks HEIGHT, for example, yields no points.
  if (StartsWith(tested, "INDEX,RCR,DATE,TIME,VALID,LATITUDE,N/S,LONGITUDE,E/W")) return TrackFormat::kLoggerCSV;
  if (StartsWith(tested, "created;wgs84_lat;wgs84_long;")) return TrackFormat::kWgs84CSV;
  if (StartsWith(tested, "LATITUDE,LONGITUDE,DATE_TIME")) return TrackFormat::kServiceCSV;
  if (StartsWith(tested, "<C_MAP>") || map_in_first) return TrackFormat::kCMap;
  if (StartsWith(tested, "H ") || StartsWith(tested, "T ")) return TrackFormat::kPCX5;
  // This has to follow the C_MAP test, because such a file is markup too and would be taken for
  // GPX.
  if (HasByteOrderMark(tested) || markup) return TrackFormat::kGPX;
  if (StartsWith(first, "Ozi")) return TrackFormat::kOziPLT;
  // Anything else, an empty file included, goes to the NMEA reader, which passes over lines it
  // does not know.
  return TrackFormat::kNMEA;
}

void ReadTrackFormat(TrackFormat format, std::FILE* file, CGPSTrackList& list) {
  switch (format) {
    case TrackFormat::kLoggerCSV: return gps_track::ReadTrackLoggerCSV(file, list);
    case TrackFormat::kWgs84CSV: return gps_track::ReadTrackWgs84CSV(file, list);
    case TrackFormat::kServiceCSV: return gps_track::ReadTrackServiceCSV(file, list);
    case TrackFormat::kCMap: return gps_track::ReadTrackCMap(file, list);
    case TrackFormat::kPCX5: return gps_track::ReadTrackPCX5(file, list);
    case TrackFormat::kGPX: return gps_track::ReadTrackGPX(file, list);
    case TrackFormat::kOziPLT: return gps_track::ReadTrackOziPLT(file, list);
    case TrackFormat::kNMEA: return gps_track::ReadTrackNMEA(file, list);
  }
}

}  // namespace

// std::stable_sort needs a strict "less than", but `in_order` also answers true for equal points.
// Swapping the arguments and negating gives the strict form: for equal times in_order(b, a) is
// true, so neither point counts as less and both keep their places.
void CGPSTrackList::Sort(bool (*in_order)(const GPSTrackPoint& first, const GPSTrackPoint& second)) {
  std::stable_sort(points_.begin(), points_.end(),
                   [in_order](const GPSTrackPoint& a, const GPSTrackPoint& b) { return !in_order(b, a); });
}

// The comparison must include equality, since Sort negates it. Points without a time count as 0
// and sort to the front.
bool CompareTrackPointTimes(const GPSTrackPoint& first, const GPSTrackPoint& second) {
  return kp::FileTimeTicks(first.time) <= kp::FileTimeTicks(second.time);
}

GPSCoordinate DegreesToTrackCoordinate(double degrees) {
  // Rounded as a whole count of thousandths first, so that 59.9996 seconds carry into the
  // minute instead of standing as 60.000.
  const double thousandths = std::round(std::fabs(degrees) * 3'600'000);
  // The cap keeps the whole degrees within 32 bits and the cast defined; fmin also answers the cap
  // for NaN.
  const auto total = static_cast<uint64_t>(std::fmin(thousandths, 4.0e9 * 3'600'000));
  // 48.5125 degrees is 174,645,000 thousandths: 48 degrees, 2910 whole minutes of which 30 remain,
  // and 45,000 thousandths, that is 45.000 seconds.
  return GPSCoordinate{static_cast<uint32_t>(total / 3'600'000), 1, static_cast<uint32_t>(total / 60'000 % 60), 1,
                       static_cast<uint32_t>(total % 60'000), 1000, 0};
}

double TrackCoordinateToDegrees(const GPSCoordinate* coordinate) {
  if (coordinate == nullptr) return 0;
  const double degrees = CoordinatePart(coordinate->degrees_numerator, coordinate->degrees_denominator) +
                         CoordinatePart(coordinate->minutes_numerator, coordinate->minutes_denominator) / 60 +
                         CoordinatePart(coordinate->seconds_numerator, coordinate->seconds_denominator) / 3600;
  // A coordinate whose letter is still 0, as DegreesToTrackCoordinate leaves it, counts as
  // positive.
  return coordinate->reference == 'S' || coordinate->reference == 'W' ? -degrees : degrees;
}

void ReadGPSTrackFile(const wchar_t* path, CGPSTrackList* list, int sort, const FILETIME* /*reference*/) {
  if (path == nullptr || list == nullptr) return;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(kp::WideToUtf8(path).c_str(), "rb"), &std::fclose);
  if (!file) return;
  const TrackFormat format = RecogniseTrackFormat(file.get());
  // Recognition has used up one or two lines, and the readers check or count their header from the
  // first.
  std::rewind(file.get());
  ReadTrackFormat(format, file.get(), *list);
  // The sort covers points from earlier files as well, so a caller with several files can pass 0
  // and sort once at the end.
  if (sort) list->Sort(&CompareTrackPointTimes);
}

namespace gps_track {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool ReadNumber(std::string_view& text, double& value) {
  std::string_view rest = text;
  SkipSpaces(rest);
  // std::from_chars does not accept a leading plus sign, so it is taken off first.
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  double parsed = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parsed);
  // std::from_chars also reads "inf" and "nan", which no field here may hold.
  if (error != std::errc() || !std::isfinite(parsed)) return false;
  rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  text = rest;
  value = parsed;
  return true;
}

bool ReadInteger(std::string_view& text, int& value) {
  std::string_view rest = text;
  SkipSpaces(rest);
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  int parsed = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parsed);
  // A value beyond int is an error too, not a clipped number. "12.5" succeeds with 12 and leaves
  // ".5" in the text.
  if (error != std::errc()) return false;
  rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  text = rest;
  value = parsed;
  return true;
}

double ParseTrackNumber(std::string_view text) {
  size_t end = 0;
  if (end < text.size() && text[end] == '-') ++end;
  const auto digits = [&] {
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  };
  digits();
  std::string number(text.substr(0, end));
  if (end < text.size() && (text[end] == '.' || text[end] == ',')) {
    const size_t fraction = ++end;
    digits();
    // The fraction is joined with a point whatever the file used, as std::from_chars knows no
    // comma: "12,5m" becomes "12.5".
    number += '.';
    number += text.substr(fraction, end - fraction);
  }
  double value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return std::isfinite(value) ? value : 0;
}

bool UtcTicksToLocalTime(double ticks, FILETIME& time) {
  // The bound lies just below the int64_t limit, so the cast is defined; the negated form also
  // refuses NaN.
  if (!(ticks > 0 && ticks < 9.2e18)) return false;
  const int64_t utc = static_cast<int64_t>(ticks);
  const std::time_t seconds = static_cast<std::time_t>(utc / kTicksPerSecond - kUnixEpochSeconds);
  std::tm local{};
  int64_t offset = 0;
  if (localtime_r(&seconds, &local) != nullptr) {
    // The offset is in seconds east of UTC and includes daylight saving on that date: 7200 adds
    // 72,000,000,000 ticks.
    offset = local.tm_gmtoff;
  } else {
    // No rules for that date: the current offset.
    FILETIME now = kp::MakeFileTime(static_cast<uint64_t>(utc)), shifted{};
    if (!FileTimeToLocalFileTime(&now, &shifted)) return false;
    time = shifted;
    return true;
  }
  const int64_t shifted = utc + offset * kTicksPerSecond;
  // A western offset can push a time early in 1601 below zero, and 0 itself means a point without
  // a time.
  if (shifted <= 0) return false;
  time = kp::MakeFileTime(static_cast<uint64_t>(shifted));
  return true;
}

bool LocalTime(int year, int month, int day, int hour, int minute, int second, FILETIME& time) {
  const auto in = [](int value, int low, int high) { return value >= low && value <= high; };
  // Day 31 passes for any month here; whether the month has it is left to SystemTimeToFileTime.
  if (!in(year, 1601, 30827) || !in(month, 1, 12) || !in(day, 1, 31)) return false;
  const SYSTEMTIME system{static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day),
                          static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second), 0};
  if (!in(hour, 0, 23) || !in(minute, 0, 59) || !in(second, 0, 59)) return false;
  return SystemTimeToFileTime(&system, &time) != FALSE;
}

bool UtcToLocalTime(int year, int month, int day, int hour, int minute, int second, int milliseconds,
                    FILETIME& time) {
  FILETIME utc{};
  if (!LocalTime(year, month, day, hour, minute, second, utc) || milliseconds < 0 || milliseconds > 999) return false;
  // Present-day tick counts exceed the 53 bits of a double, but 10,000 ticks is a multiple of 16,
  // the spacing of doubles at that size, so whole milliseconds stay exact.
  return UtcTicksToLocalTime(static_cast<double>(kp::FileTimeTicks(utc) + milliseconds * 10'000ull), time);
}

bool SetPosition(GPSTrackPoint& point, double latitude, double longitude) {
  // Written as a negation so that NaN, which fails every comparison, is refused.
  if (!(std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180)) return false;
  point.latitude = DegreesToTrackCoordinate(latitude);
  point.latitude.reference = latitude < 0 ? 'S' : 'N';
  point.longitude = DegreesToTrackCoordinate(longitude);
  point.longitude.reference = longitude < 0 ? 'W' : 'E';
  return true;
}

// The sign comes from the letter alone, so callers pass non-negative parts: 48 and 30.75 become 48
// degrees, 30 minutes, 45.000 seconds.
GPSCoordinate MinutesToTrackCoordinate(double degrees, double minutes, char letter) {
  GPSCoordinate coordinate = DegreesToTrackCoordinate(degrees + minutes / 60);
  coordinate.reference = static_cast<unsigned char>(letter);
  return coordinate;
}

bool LineReader::Next(std::string& line) {
  char buffer[1023];
  if (std::fgets(buffer, sizeof buffer, file_) == nullptr) return false;
  line.assign(buffer);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // A blank line gives true with an empty string; only the end of the file or a read error ends a
  // caller's loop.
  return true;
}

}  // namespace gps_track
