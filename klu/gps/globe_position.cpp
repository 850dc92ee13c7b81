// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/globe_position.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "klu/gps/gps_track_format.h"
#include "klu/utils/markup.h"
#include "platform/win/text.h"

namespace {

// Turns KML text into a point, and a point's numbers into the values of GPS items. A file is read
// into memory and goes on as text; the text becomes a CMarkup document, a depth-first search stops
// at a placemark, and the point is read from there. The helpers share that document's cursor, so
// each depends on where the one before left it. Numbers are parsed into scratch values and reach
// the caller's point after the range check.
constexpr long kLargestPlacemarkFile = 1L << 20;
// Placemarks nested deeper in folders than this are not looked for.
constexpr int kDeepestPlacemark = 16;
// The largest altitude the GPS item holds in thousandths of a metre.
constexpr double kHighestAltitude = 4294967.0;

// NaN fails these comparisons, so it is refused like a value out of range. The altitude limit
// keeps thousandths of a metre within 32 bits: 4294967.0 m becomes 4294967000.
bool OnEarth(const GlobePoint& point) {
  return std::fabs(point.latitude) <= 90 && std::fabs(point.longitude) <= 180 &&
         std::fabs(point.altitude) <= kHighestAltitude;
}

bool OnlySpace(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Takes the comma off the front; any other text is left as it was, which lets the caller try for
// an optional altitude.
bool Separator(std::string_view& text) {
  if (text.empty() || text.front() != ',') return false;
  text.remove_prefix(1);
  return true;
}

// "longitude,latitude" with an optional ",altitude", nothing else but white space.
bool CoordinatesText(const std::wstring& data, GlobePoint& point) {
  const std::string narrow = kp::WideToUtf8(data);
  std::string_view rest = narrow;
  GlobePoint read{0, 0, 0};
  if (!gps_track::ReadNumber(rest, read.longitude) || !Separator(rest) ||
      !gps_track::ReadNumber(rest, read.latitude)) {
    return false;
  }
  // A comma after the latitude promises an altitude, so the text is refused when no number
  // follows. "8.5,47.25" keeps altitude 0; a second coordinate pair is refused as trailing text.
  if (Separator(rest) && !gps_track::ReadNumber(rest, read.altitude)) return false;
  if (!OnlySpace(rest) || !OnEarth(read)) return false;
  point = read;
  return true;
}

bool NumberData(const std::wstring& data, double& value) {
  const std::string narrow = kp::WideToUtf8(data);
  std::string_view rest = narrow;
  return gps_track::ReadNumber(rest, value) && OnlySpace(rest);
}

// The child of the current element with the name, as a number.
bool ChildNumber(CMarkup& markup, const wchar_t* name, double& value) {
  // Child searches run forward from the last one found; starting over lets latitude and longitude
  // stand in either order.
  markup.ResetChildPos();
  return markup.FindChildElem(name) && NumberData(markup.GetChildData(), value);
}

// Within the current placemark: the point, or without one the view's target.
bool PlacemarkPoint(CMarkup& markup, GlobePoint& point) {
  markup.ResetChildPos();
  // A placemark with a Point is judged by it alone: unusable coordinates do not fall back on
  // LookAt.
  const bool has_point = markup.FindChildElem(L"Point");
  if (!has_point) {
    markup.ResetChildPos();
    if (!markup.FindChildElem(L"LookAt")) return false;
  }
  // Makes Point or LookAt the current element, so the searches below look among its children.
  markup.IntoElem();
  bool read = false;
  if (has_point) {
    read = markup.FindChildElem(L"coordinates") && CoordinatesText(markup.GetChildData(), point);
  } else {
    GlobePoint target{0, 0, 0};
    read = ChildNumber(markup, L"latitude", target.latitude) && ChildNumber(markup, L"longitude", target.longitude) &&
           OnEarth(target);
    if (read) point = target;
  }
  markup.OutOfElem();
  return read;
}

// Depth first through the current level: the first placemark becomes the current element.
bool FindPlacemark(CMarkup& markup, int depth) {
  while (markup.FindElem()) {
    if (markup.GetTagName() == L"Placemark") return true;
    // The limit bounds the recursion on deeply nested input.
    if (depth < kDeepestPlacemark && markup.IntoElem()) {
      // Returns without OutOfElem, which keeps the cursor on the placemark for PlacemarkPoint.
      if (FindPlacemark(markup, depth + 1)) return true;
      markup.OutOfElem();
    }
  }
  return false;
}

}  // namespace

bool ReadGlobePlacemark(std::string_view kml, GlobePoint& point) {
  CMarkup markup;
  if (!markup.SetDoc(kp::Utf8ToWide(kml)) || !markup.FindElem(L"kml") || !markup.IntoElem()) return false;
  return FindPlacemark(markup, 0) && PlacemarkPoint(markup, point);
}

bool ReadGlobePlacemarkFile(const wchar_t* path, GlobePoint& point) {
  if (!path) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(kp::WideToUtf8(path).c_str(), "rb"),
                                                             &std::fclose);
  if (!file) return false;
  // One byte more than the limit shows a file that is too large: 1048576 bytes pass, 1048577 do
  // not.
  std::string bytes(kLargestPlacemarkFile + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  return bytes.size() <= static_cast<size_t>(kLargestPlacemarkFile) && ReadGlobePlacemark(bytes, point);
}

GPSCoordinate GlobeCoordinate(double degrees, char positive, char negative) {
  // Limited before the cast, since converting a double too large for uint32_t is undefined.
  // -0.1275 gives 1275000/10000000 with the negative letter.
  const double magnitude = std::fmin(std::round(std::fabs(degrees) * 10'000'000), 4294967295.0);
  return GPSCoordinate{static_cast<uint32_t>(magnitude), 10'000'000, 0, 1, 0, 1,
                       static_cast<uint32_t>(degrees < 0 ? negative : positive)};
}

void GlobeAltitude(double metres, uint32_t& numerator, uint32_t& denominator) {
  numerator = static_cast<uint32_t>(std::fmin(std::round(std::fabs(metres) * 1000), 4294967295.0));
  denominator = 1000;
}
