// SPDX-License-Identifier: GPL-3.0-or-later
// The XML track formats: GPX and C_MAP, read whole and walked with the markup cursor.
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "klu/gps/gps_track_format.h"
#include "klu/utils/markup.h"
#include "platform/win/text.h"

namespace gps_track {
namespace {

// Larger files are refused rather than held in memory several times over.
constexpr long kLargestXmlFile = 512L << 20;

bool ReadWholeFile(std::FILE* file, std::string& bytes) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file);
  if (size < 0 || size > kLargestXmlFile || std::fseek(file, 0, SEEK_SET) != 0) return false;
  bytes.resize(static_cast<size_t>(size));
  return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// GPX bytes as text: UTF-16 with its byte-order mark, UTF-8 with or without one, and UTF-16
// little-endian without a mark when the second byte is 0.
std::wstring DecodeGpx(std::string_view bytes) {
  if (StartsWith(bytes, "\xFE\xFF")) {
    std::string swapped(bytes.substr(2));
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return kp::Utf16LEBytesToWide(swapped.data(), swapped.size() & ~size_t{1});
  }
  if (StartsWith(bytes, "\xFF\xFE")) {
    bytes.remove_prefix(2);
    return kp::Utf16LEBytesToWide(bytes.data(), bytes.size() & ~size_t{1});
  }
  if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (bytes.size() >= 2 && bytes[1] == '\0') return kp::Utf16LEBytesToWide(bytes.data(), bytes.size() & ~size_t{1});
  return kp::Utf8ToWide(bytes);
}

std::string Narrow(const std::wstring& text) { return kp::WideToUtf8(text); }

bool NumberText(const std::wstring& text, double& value) {
  std::string narrow = Narrow(text);
  std::string_view rest = narrow;
  if (!ReadNumber(rest, value)) return false;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\n' || rest.front() == '\r'))
    rest.remove_prefix(1);
  return rest.empty();
}

// Groups of digits after skipping non-digits: `count` numbers of `width` digits each.
template <size_t N>
bool DigitGroups(std::string_view text, const int (&widths)[N], int (&values)[N]) {
  size_t at = 0;
  for (size_t i = 0; i < N; ++i) {
    while (at < text.size() && (text[at] < '0' || text[at] > '9')) ++at;
    int value = 0;
    for (int digit = 0; digit < widths[i]; ++digit, ++at) {
      if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
      value = value * 10 + (text[at] - '0');
    }
    values[i] = value;
  }
  return true;
}

// An ISO 8601 date and time, taken as UTC; fractions and zones are ignored.
bool GpxTime(const std::wstring& text, bool check_year, FILETIME& time) {
  const std::string narrow = Narrow(text);
  if (narrow.size() < 14) return false;
  int values[6] = {};
  if (!DigitGroups(narrow, {4, 2, 2, 2, 2, 2}, values) || (check_year && values[0] == 0)) return false;
  return UtcToLocalTime(values[0], values[1], values[2], values[3], values[4], values[5], 0, time);
}

// The current element of the cursor as a point: its attributes, then "ele" and a "time" after it.
bool GpxPoint(CMarkup& markup, bool check_year, GPSTrackPoint& point) {
  double latitude = 0, longitude = 0;
  if (!NumberText(markup.GetAttrib(L"lat"), latitude) || !NumberText(markup.GetAttrib(L"lon"), longitude)) return false;
  point = GPSTrackPoint{};
  markup.ResetChildPos();
  double altitude = 0;
  if (markup.FindChildElem(L"ele") && NumberText(markup.GetChildData(), altitude)) point.altitude = altitude;
  return markup.FindChildElem(L"time") && GpxTime(markup.GetChildData(), check_year, point.time) &&
         SetPosition(point, latitude, longitude);
}

// Every element named first in `path` from the cursor on, and within each the elements of the
// rest of the path; the last name's elements are points.
int ReadGpxPoints(CMarkup& markup, std::span<const wchar_t* const> path, bool check_year, CGPSTrackList& list) {
  int read = 0;
  const wchar_t* name = path.front();
  while (markup.FindElem(name)) {
    if (path.size() == 1) {
      GPSTrackPoint point{};
      if (GpxPoint(markup, check_year, point)) {
        list.Append(point);
        ++read;
      }
      continue;
    }
    markup.IntoElem();
    read += ReadGpxPoints(markup, path.subspan(1), check_year, list);
    markup.OutOfElem();
  }
  return read;
}

// "degrees minutes word" of a C_MAP coordinate.
bool CMapCoordinate(const std::wstring& text, char positive, char negative, double limit, GPSCoordinate& coordinate) {
  const std::string narrow = Narrow(text);
  std::string_view rest = narrow;
  double degrees = 0, minutes = 0;
  if (!ReadNumber(rest, degrees) || !ReadNumber(rest, minutes)) return false;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  char letter = rest.empty() ? positive : rest.front();
  if (degrees < 0) letter = negative;
  if (letter != positive && letter != negative) return false;
  degrees = std::round(std::fabs(degrees));
  if (degrees > limit || minutes < 0 || minutes >= 60) return false;
  coordinate = MinutesToTrackCoordinate(degrees, minutes, letter);
  return true;
}

bool CMapTextTime(const std::wstring& text, FILETIME& time) {
  int v[6] = {};
  if (!DigitGroups(Narrow(text), {2, 2, 2, 2, 2, 2}, v)) return false;
  return UtcToLocalTime(v[5] < 70 ? 2000 + v[5] : 1900 + v[5], v[4], v[3], v[0], v[1], v[2], 0, time);
}

bool CMapPoint(CMarkup& markup, GPSTrackPoint& point) {
  markup.ResetChildPos();
  if (!markup.FindChildElem(L"LATITUDE") || !CMapCoordinate(markup.GetChildData(), 'N', 'S', 90, point.latitude) ||
      !markup.FindChildElem(L"LONGITUDE") ||
      !CMapCoordinate(markup.GetChildData(), 'E', 'W', 180, point.longitude)) {
    return false;
  }
  double seconds = 0;
  const bool stamped = markup.FindChildElem(L"DATE_TIME") && NumberText(markup.GetChildData(), seconds) &&
                       std::fabs(static_cast<float>(seconds)) >= 0.001f &&
                       std::fabs(static_cast<float>(seconds + 1000)) >= 0.001f;
  bool timed = stamped && UtcTicksToLocalTime(116'444'736'000'000'000.0 + seconds * 1e7, point.time);
  const bool typed = markup.FindChildElem(L"TYPE");
  if (typed && markup.GetChildData() == L"0") return false;
  double altitude = 0;
  if (markup.FindChildElem(L"ALTITUDE") && NumberText(markup.GetChildData(), altitude)) point.altitude = altitude;
  if (!stamped && markup.FindChildElem(L"DATE_TIME_TEXT")) timed = CMapTextTime(markup.GetChildData(), point.time);
  return timed;
}

}  // namespace

void ReadTrackGPX(std::FILE* file, CGPSTrackList& list) {
  std::string bytes;
  CMarkup markup;
  if (!ReadWholeFile(file, bytes) || !markup.SetDoc(DecodeGpx(bytes)) || !markup.FindElem(L"gpx")) return;
  markup.IntoElem();
  static constexpr const wchar_t* kTracks[] = {L"trk", L"trkseg", L"trkpt"};
  static constexpr const wchar_t* kWaypoints[] = {L"wpt"};
  static constexpr const wchar_t* kRoutes[] = {L"rte", L"rtept"};
  if (ReadGpxPoints(markup, kTracks, true, list) == 0 && ReadGpxPoints(markup, kWaypoints, false, list) == 0) {
    ReadGpxPoints(markup, kRoutes, false, list);
  }
}

void ReadTrackCMap(std::FILE* file, CGPSTrackList& list) {
  std::string bytes;
  CMarkup markup;
  if (!ReadWholeFile(file, bytes) || !markup.SetDoc(kp::Utf8ToWide(bytes)) || !markup.FindElem(L"C_MAP")) return;
  markup.IntoElem();
  while (markup.FindElem(L"TRACK")) {
    markup.IntoElem();
    while (markup.FindElem(L"POINT")) {
      GPSTrackPoint point{};
      if (CMapPoint(markup, point)) list.Append(point);
    }
    markup.OutOfElem();
  }
}

}  // namespace gps_track
