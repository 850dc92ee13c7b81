// SPDX-License-Identifier: GPL-3.0-or-later
// The line-based track formats: NMEA 0183 logs, OziExplorer tracks, PCX5 text and three CSV
// layouts of loggers and tracking services.
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "klu/gps/gps_track_format.h"

namespace gps_track {
namespace {

// Parses the track formats made of text lines, one point to a line at most, and appends the good
// points to the caller's list. Each reader walks the file with LineReader, splits the line into
// views, checks the fields and converts them through the shared time and coordinate helpers. The
// CSV readers go through ReadAfterHeader, whose callback answers false to end the file. A line
// with a bad position or date is mostly skipped, but some malformed records stop the reading, and
// points appended before that stay.
constexpr double kTicksPerDay = 864'000'000'000.0;
constexpr double kUnixEpochTicks = 116'444'736'000'000'000.0;

// Empty fields are kept, so "a,,b" gives three and field numbers stay fixed; an empty line gives
// one empty field. The fields are views into the caller's text and become invalid when the next
// line is read into it.
std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t at = line.find(separator); at != std::string_view::npos; at = line.find(separator, start)) {
    fields.push_back(line.substr(start, at - start));
    start = at + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Nothing is checked here: the caller must know that two digits stand at `at`.
int TwoDigits(std::string_view text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// `text` is a copy, so the caller's view does not move. Whatever is left after the number, even a
// space, makes the field invalid.
bool WholeNumber(std::string_view text, double& value) { return ReadNumber(text, value) && text.empty(); }

// hhmmss with an optional fraction of seconds: the time of day, the fraction in milliseconds.
bool NMEATimeOfDay(std::string_view field, std::array<int, 4>& time) {
  if (field.size() < 6 || !AllDigits(field.substr(0, 6))) return false;
  time = {TwoDigits(field, 0), TwoDigits(field, 2), TwoDigits(field, 4), 0};
  if (field.size() == 6) return true;
  // A bare point as in "123519." is refused, since AllDigits is false for empty text.
  if (field[6] != '.' || !AllDigits(field.substr(7))) return false;
  // The view keeps the point, so ".25" reads as 0.25 and becomes 250 milliseconds.
  std::string_view fraction_text = field.substr(6);
  double fraction = 0;
  ReadNumber(fraction_text, fraction);
  time[3] = static_cast<int>(std::lround(fraction * 1000));
  // A fraction such as .9996 rounds to 1000 and is refused, as there is no carry into the seconds.
  return time[3] < 1000;
}

bool SingleCharacter(std::string_view field) { return field.size() == 1; }

// ddmm.mmmm with its hemisphere letter.
bool NMEAToTrackCoordinate(std::string_view field, std::string_view letter, char positive, char negative,
                           double limit, GPSCoordinate& coordinate) {
  double value = 0;
  if (!WholeNumber(field, value) || value < 0 || !SingleCharacter(letter)) return false;
  if (letter[0] != positive && letter[0] != negative) return false;
  // The last two digits before the point are minutes: 4830.75 splits into 48 degrees and 30.75
  // minutes.
  const double degrees = std::floor(value / 100);
  const double minutes = value - degrees * 100;
  if (degrees > limit || minutes >= 60) return false;
  coordinate = MinutesToTrackCoordinate(degrees, minutes, letter[0]);
  return true;
}

// An empty field is a valid 0. `ok` is only ever cleared, so one flag can gather the outcome of
// several fields; the caller sets it to true first.
double OptionalNumber(std::string_view field, bool& ok) {
  double value = 0;
  if (!field.empty() && !WholeNumber(field, value)) ok = false;
  return value;
}

// A fix sentence lends its altitude to the next recommended-minimum sentence.
double ParseNMEAGGA(const std::vector<std::string_view>& f) {
  std::array<int, 4> time{};
  GPSCoordinate latitude{}, longitude{};
  double altitude = 0;
  // The whole sentence must be well formed before its altitude counts, although time and position
  // are then dropped. The size test comes first because the other tests index the fields.
  if (f.size() < 12 || !NMEATimeOfDay(f[1], time) || !NMEAToTrackCoordinate(f[2], f[3], 'N', 'S', 90, latitude) ||
      !NMEAToTrackCoordinate(f[4], f[5], 'E', 'W', 180, longitude) || !SingleCharacter(f[6]) ||
      !WholeNumber(f[9], altitude) || !SingleCharacter(f[10])) {
    return 0;
  }
  // Field 10 is the unit of field 9; an altitude in any unit but metres counts as none, which is
  // 0.
  return f[10] == "M" ? altitude : 0;
}

// On false the point may be partly filled, so the caller must drop it. Ranges of the clock and
// calendar fields are left to UtcToLocalTime.
bool ParseNMEARMC(const std::vector<std::string_view>& f, GPSTrackPoint& point) {
  std::array<int, 4> time{};
  if (f.size() < 10 || !NMEATimeOfDay(f[1], time) || !SingleCharacter(f[2]) || f[3].empty() ||
      !NMEAToTrackCoordinate(f[3], f[4], 'N', 'S', 90, point.latitude) ||
      !NMEAToTrackCoordinate(f[5], f[6], 'E', 'W', 180, point.longitude)) {
    return false;
  }
  bool ok = true;
  point.speed = OptionalNumber(f[7], ok);
  point.course = OptionalNumber(f[8], ok);
  // The date is ddmmyy; cutting at six characters drops a checksum that follows directly when this
  // is the last field.
  const std::string_view date = f[9].substr(0, 6);
  if (!ok || !AllDigits(date) || date.size() != 6) return false;
  // Two-digit years below 76 belong to this century: 75 gives 2075 and 76 gives 1976.
  const int year = TwoDigits(date, 4);
  return UtcToLocalTime(year < 76 ? 2000 + year : 1900 + year, TwoDigits(date, 2), TwoDigits(date, 0), time[0],
                        time[1], time[2], time[3], point.time);
}

// The hemisphere letter and number of a PCX5 coordinate: "N40.5", "-40.5", "40.5".
bool PCX5Coordinate(std::string_view token, char positive, char negative, bool& is_negative, double& value) {
  is_negative = false;
  if (!token.empty() && (token[0] == positive || token[0] == negative)) {
    is_negative = token[0] == negative;
    token.remove_prefix(1);
  }
  if (!WholeNumber(token, value)) return false;
  // On success the value is never negative and the sign stands only in `is_negative`. PCX5Degrees
  // relies on this, since floor would split a negative number wrongly.
  if (value < 0) {
    is_negative = true;
    value = -value;
  }
  return true;
}

enum class PCX5Unit { kDegrees, kDegreesMinutes, kDegreesMinutesSeconds };

// The value in the file's unit as decimal degrees.
double PCX5Degrees(double value, PCX5Unit unit) {
  // The digits are packed by unit: 4830.75 in degrees and minutes and 483045 in degrees, minutes
  // and seconds both give 48.5125.
  switch (unit) {
    case PCX5Unit::kDegrees: return value;
    case PCX5Unit::kDegreesMinutes: {
      const double degrees = std::floor(value / 100);
      return degrees + (value - degrees * 100) / 60;
    }
    case PCX5Unit::kDegreesMinutesSeconds: {
      const double degrees = std::floor(value / 10000);
      const double rest = value - degrees * 10000;
      const double minutes = std::floor(rest / 100);
      return degrees + minutes / 60 + (rest - minutes * 100) / 3600;
    }
  }
  return value;
}

// Letter case does not matter. An unknown name gives 0, which LocalTime later refuses as a month.
int MonthOfAbbreviation(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (text.size() != 3) return 0;
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (upper == kMonths[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Dropping the empty fields makes a run of spaces count as one separator, so columns padded for
// alignment keep their numbers.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  for (std::string_view token : Split(line, ' ')) {
    if (!token.empty()) tokens.push_back(token);
  }
  return tokens;
}

// The tokens are the T mark, latitude, longitude, a date such as 05-MAY-10, a time, and an
// altitude that may be absent.
bool ParsePCX5TrackLine(std::string_view line, PCX5Unit unit, GPSTrackPoint& point) {
  const std::vector<std::string_view> t = Tokens(line);
  bool south = false, west = false;
  double latitude = 0, longitude = 0;
  if (t.size() < 5 || !PCX5Coordinate(t[1], 'N', 'S', south, latitude) ||
      !PCX5Coordinate(t[2], 'E', 'W', west, longitude)) {
    return false;
  }
  const std::vector<std::string_view> date = Split(t[3], '-');
  const std::vector<std::string_view> time = Split(t[4], ':');
  // The lengths and digits are checked here because TwoDigits below reads two characters
  // unconditionally.
  if (date.size() != 3 || time.size() != 3 || !AllDigits(date[0]) || !AllDigits(date[2]) || date[2].size() != 2)
    return false;
  for (std::string_view part : time) {
    if (part.size() != 2 || !AllDigits(part)) return false;
  }
  const int day = static_cast<int>(ParseTrackNumber(date[0].substr(0, 2)));
  const int month = MonthOfAbbreviation(date[1]);
  const int short_year = TwoDigits(date[2], 0);
  // The century turns at a different year than in the NMEA sentences: 70 gives 2070 and 71 gives
  // 1971.
  const int year = short_year <= 70 ? 2000 + short_year : 1900 + short_year;
  if (!UtcToLocalTime(year, month, day, TwoDigits(time[0], 0), TwoDigits(time[1], 0), TwoDigits(time[2], 0), 0,
                      point.time)) {
    return false;
  }
  int altitude = 0;
  if (t.size() > 5) {
    std::string_view text = t[5];
    // The result is ignored on purpose of the default: an unreadable altitude stays 0 and the
    // point is still kept.
    ReadInteger(text, altitude);
  }
  point.altitude = altitude;
  const double lat = PCX5Degrees(latitude, unit), lon = PCX5Degrees(longitude, unit);
  // The sign is applied only after the unit conversion, which works on magnitudes.
  return SetPosition(point, south ? -lat : lat, west ? -lon : lon);
}

// "degrees minutes letter" of the tracking service, up to the comma after it.
bool ServiceCoordinate(std::string_view& rest, char negative, double limit, GPSCoordinate& coordinate) {
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  const std::vector<std::string_view> parts = Tokens(rest.substr(0, comma));
  // `rest` moves past the comma before the parts are checked, so a failed call has already
  // consumed the field; the caller gives up on the file then.
  rest.remove_prefix(comma + 1);
  double degrees = 0, minutes = 0;
  if (parts.size() != 3 || !WholeNumber(parts[0], degrees) || !WholeNumber(parts[1], minutes)) return false;
  const bool is_negative = parts[2] == std::string_view(&negative, 1);
  degrees = std::fabs(degrees);
  if (degrees > limit || minutes < 0 || minutes >= 60) return false;
  // Any letter other than `negative` counts as the positive one of the pair, so N or E is written
  // whatever stood in the file.
  coordinate = MinutesToTrackCoordinate(degrees, minutes, is_negative ? negative : (negative == 'S' ? 'N' : 'E'));
  return true;
}

bool Near(double value, double target) { return std::fabs(static_cast<float>(value - target)) < 0.001f; }

// Reads every line after a header that must begin with `header`; `parse` appends points and
// answers false when the rest of the file is not to be read.
template <typename Parse>
void ReadAfterHeader(std::FILE* file, std::string_view header, Parse parse) {
  LineReader lines(file);
  std::string line;
  // Only the beginning must match, so further columns after the known ones do no harm.
  if (!lines.Next(line) || !StartsWith(line, header)) return;
  while (lines.Next(line) && parse(std::string_view(line))) {
  }
}

// "y/m/d" or "h:m:s" as three numbers.
std::array<int, 3> ThreeNumbers(std::string_view text, char separator) {
  std::array<int, 3> values{};
  const std::vector<std::string_view> parts = Split(text, separator);
  for (size_t i = 0; i < values.size() && i < parts.size(); ++i) {
    // Clamping keeps the cast to int defined for very long digit strings, while the ends, -1 and
    // 100,000, still lie outside every range LocalTime accepts. Parts that are missing stay 0.
    values[i] = static_cast<int>(std::fmin(std::fmax(ParseTrackNumber(parts[i]), -1), 1e5));
  }
  return values;
}

}  // namespace

void ReadTrackNMEA(std::FILE* file, CGPSTrackList& list) {
  LineReader lines(file);
  std::string line;
  double altitude = 0;
  while (lines.Next(line)) {
    if (StartsWith(line, "$GPGGA")) {
      // A fix sentence that does not parse answers 0, which also clears the altitude of an earlier
      // one.
      altitude = ParseNMEAGGA(Split(line, ','));
    } else if (StartsWith(line, "$GPRMC")) {
      GPSTrackPoint point{};
      if (ParseNMEARMC(Split(line, ','), point)) {
        point.altitude = altitude;
        list.Append(point);
      }
      // Each altitude serves one sentence, whether or not it gave a point. After a fix at 545.4 m
      // the next $GPRMC gets 545.4, and a second one without a new fix gets 0.
      altitude = 0;
    }
  }
}

void ReadTrackOziPLT(std::FILE* file, CGPSTrackList& list) {
  LineReader lines(file);
  std::string line;
  // The six header lines are skipped unread; a shorter file has no points.
  for (int header = 0; header < 6; ++header) {
    if (!lines.Next(line)) return;
  }
  while (lines.Next(line)) {
    const std::vector<std::string_view> f = Split(line, ',');
    double latitude = 0, longitude = 0, days = 0;
    int feet = 0;
    std::string_view altitude = f.size() > 3 ? f[3] : std::string_view();
    // A line whose fields do not parse ends the reading. The altitude alone may have text after
    // its number, so "1200.5" passes as 1200 feet.
    if (f.size() < 5 || !WholeNumber(f[0], latitude) || !WholeNumber(f[1], longitude) ||
        !ReadInteger(altitude, feet) || !WholeNumber(f[4], days)) {
      return;
    }
    GPSTrackPoint point{};
    // -777 is treated as no altitude; other values go from feet to metres, 100 becoming 30.48.
    point.altitude = feet == -777 ? 0 : feet * 0.3048;
    // Adding 109205 moves the day count to the 1601 start of file times: day 25569 becomes 134774,
    // which is 1 January 1970. A line that fails here is skipped, not the rest of the file.
    if (SetPosition(point, latitude, longitude) && UtcTicksToLocalTime((days + 109205) * kTicksPerDay, point.time))
      list.Append(point);
  }
}

// A U line sets the unit for the track lines after it, until the next U line; before the first one
// the unit is degrees.
void ReadTrackPCX5(std::FILE* file, CGPSTrackList& list) {
  LineReader lines(file);
  std::string line;
  PCX5Unit unit = PCX5Unit::kDegrees;
  while (lines.Next(line)) {
    if (StartsWith(line, "U")) {
      // DMS must be looked for before DM, because every text with DMS contains DM as well.
      unit = line.find("DEG") != std::string::npos   ? PCX5Unit::kDegrees
             : line.find("DMS") != std::string::npos ? PCX5Unit::kDegreesMinutesSeconds
             : line.find("DM") != std::string::npos  ? PCX5Unit::kDegreesMinutes
                                                     : PCX5Unit::kDegrees;
    } else if (StartsWith(line, "T")) {
      GPSTrackPoint point{};
      if (ParsePCX5TrackLine(line, unit, point)) list.Append(point);
    }
  }
}

void ReadTrackServiceCSV(std::FILE* file, CGPSTrackList& list) {
  ReadAfterHeader(file, "LATITUDE,LONGITUDE,DATE_TIME,DATE_TIME_TEXT,TYPE", [&](std::string_view rest) {
    GPSTrackPoint point{};
    double seconds = 0;
    int type = 0;
    // The order matters, as each call consumes its field from `rest`: latitude, longitude, then
    // the seconds, which must end at a comma.
    if (!ServiceCoordinate(rest, 'S', 90, point.latitude) || !ServiceCoordinate(rest, 'W', 180, point.longitude) ||
        !ReadNumber(rest, seconds) || rest.empty() || rest.front() != ',') {
      return false;
    }
    // `rest` still begins with the comma after the seconds, so the search starts at 1 and finds
    // the one that closes the text column. From ",noon,1" only "1" remains for the type.
    const size_t type_at = rest.find(',', 1);
    if (type_at == std::string_view::npos) return false;
    rest.remove_prefix(type_at + 1);
    if (!ReadInteger(rest, type)) return false;
    // Returning true skips this record alone, whereas the malformed ones above return false and
    // end the file.
    if (Near(seconds, 0)) return true;
    // The seconds count from 1970, so they are scaled to ticks and added to that date's file time.
    const bool timed = !Near(seconds, -1000) && UtcTicksToLocalTime(kUnixEpochTicks + seconds * 1e7, point.time);
    if (timed && type != 0) list.Append(point);
    return true;
  });
}

void ReadTrackWgs84CSV(std::FILE* file, CGPSTrackList& list) {
  ReadAfterHeader(file, "created;wgs84_lat;wgs84_long;s42_lat;s42_long;speed;altitude", [&](std::string_view line) {
    const std::vector<std::string_view> f = Split(line, ';');
    if (f.size() < 7) return false;
    std::string_view stamp = f[0];
    // The stamp may stand in quotes; it holds "d.m.y h:m:s", and a missing time of day reads as
    // midnight.
    if (!stamp.empty() && stamp.front() == '"') stamp.remove_prefix(1);
    if (!stamp.empty() && stamp.back() == '"') stamp.remove_suffix(1);
    const std::vector<std::string_view> parts = Tokens(stamp);
    const auto date = ThreeNumbers(parts.empty() ? std::string_view() : parts[0], '.');
    const auto time = ThreeNumbers(parts.size() < 2 ? std::string_view() : parts[1], ':');
    GPSTrackPoint point{};
    point.altitude = ParseTrackNumber(f[6]);
    // The year is the last of the three numbers. LocalTime is used here because the stamp is taken
    // as local already, without a zone shift.
    if (date[2] != 0 && LocalTime(date[2], date[1], date[0], time[0], time[1], time[2], point.time) &&
        SetPosition(point, ParseTrackNumber(f[1]), ParseTrackNumber(f[2]))) {
      list.Append(point);
    }
    return true;
  });
}

void ReadTrackLoggerCSV(std::FILE* file, CGPSTrackList& list) {
  ReadAfterHeader(file, "INDEX,RCR,DATE,TIME,VALID,LATITUDE,N/S,LONGITUDE,E/W,HEIGHT", [&](std::string_view line) {
    const std::vector<std::string_view> f = Split(line, ',');
    if (f.size() < 10) return false;
    const auto date = ThreeNumbers(f[2], '/');
    const auto time = ThreeNumbers(f[3], ':');
    GPSTrackPoint point{};
    point.altitude = ParseTrackNumber(f[9]);
    // The letter alone gives the sign. Without fabs, "-48.5" with S would be negated twice and
    // land in the north.
    const double latitude = std::fabs(ParseTrackNumber(f[5])), longitude = std::fabs(ParseTrackNumber(f[7]));
    // Here the date runs year first and is UTC, so it is shifted to local time. A bad date or
    // position drops the record and reading goes on.
    if (date[0] != 0 && UtcToLocalTime(date[0], date[1], date[2], time[0], time[1], time[2], 0, point.time) &&
        SetPosition(point, f[6] == "S" ? -latitude : latitude, f[8] == "W" ? -longitude : longitude)) {
      list.Append(point);
    }
    return true;
  });
}

}  // namespace gps_track
