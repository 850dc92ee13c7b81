// SPDX-License-Identifier: GPL-3.0-or-later
// The XML track formats: GPX, read in one pass over its markup, and C_MAP, read whole and
// walked with the markup cursor.
#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "klu/gps/gps_track_format.h"
#include "klu/utils/markup.h"
#include "klu/utils/xml_stream.h"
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

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past 10FFFF).
bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    size_t extra = 0;
    uint32_t value = 0, least = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) extra = 1, value = c & 0x1F, least = 0x80;
    else if ((c & 0xF0) == 0xE0) extra = 2, value = c & 0x0F, least = 0x800;
    else if ((c & 0xF8) == 0xF0) extra = 3, value = c & 0x07, least = 0x10000;
    else return false;
    if (i + extra >= bytes.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = value << 6 | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool NumberText(std::string_view text, double& value) {
  std::string_view rest = text;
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
bool GpxTime(std::string_view text, bool check_year, FILETIME& time) {
  if (text.size() < 14) return false;
  int values[6] = {};
  if (!DigitGroups(text, {4, 2, 2, 2, 2, 2}, values) || (check_year && values[0] == 0)) return false;
  return UtcToLocalTime(values[0], values[1], values[2], values[3], values[4], values[5], 0, time);
}

// GPX read in one pass over its markup, without holding its elements: the children of the
// root "gpx" in document order, each with the points read from it (a track's trkseg/trkpt, a
// waypoint itself, a route's rtept), and then the points taken as a cursor over the elements
// would take them: every track's points; without any, the waypoints after the last track;
// without any, the routes after the last waypoint (or track).
class GpxReader : public XmlStreamHandler {
 public:
  // False when the text is not well-formed or declares entities: no point counts then.
  bool Parse(std::string_view utf8) { return XmlStream().Parse(utf8, *this); }

  void TakePoints(CGPSTrackList& list) const {
    size_t after = 0;  // one past the cursor's element among the root's children
    if (Take(Kind::kTrack, 0, list, after) == 0 && Take(Kind::kWaypoint, after, list, after) == 0) {
      Take(Kind::kRoute, after, list, after);
    }
  }

 private:
  enum class Kind { kOther, kTrack, kWaypoint, kRoute };
  struct Entry {
    Kind kind;
    std::vector<GPSTrackPoint> points;
  };
  struct Child {
    std::string name, data;
  };
  // The point element being read: where it stands, its coordinates and its direct children.
  struct Pending {
    size_t depth = 0;  // 0: none
    bool check_year = false;
    std::string latitude, longitude;
    std::vector<Child> children;
  };

  // The points of the entries of the kind from `from` on; `after` is left one past the last
  // such entry (unchanged without one).
  size_t Take(Kind kind, size_t from, CGPSTrackList& list, size_t& after) const {
    size_t read = 0;
    for (size_t i = from; i < entries_.size(); ++i) {
      if (entries_[i].kind != kind) continue;
      for (const GPSTrackPoint& point : entries_[i].points) list.Append(point);
      read += entries_[i].points.size();
      after = i + 1;
    }
    return read;
  }

  static Kind KindOf(std::string_view name) {
    if (name == "trk") return Kind::kTrack;
    if (name == "wpt") return Kind::kWaypoint;
    if (name == "rte") return Kind::kRoute;
    return Kind::kOther;
  }

  // Whether the element just opened at the path's end is a point of the root's current child.
  bool IsPoint(bool& check_year) const {
    if (entries_.empty()) return false;
    const Kind kind = entries_.back().kind;
    const size_t depth = path_.size();
    check_year = kind == Kind::kTrack;
    if (kind == Kind::kWaypoint) return depth == 2;
    if (kind == Kind::kRoute) return depth == 3 && path_[2] == "rtept";
    return kind == Kind::kTrack && depth == 4 && path_[2] == "trkseg" && path_[3] == "trkpt";
  }

  // The point's coordinates, its first "ele" and the first "time" after it (after nothing when
  // it has no "ele").
  bool FinishPoint(GPSTrackPoint& point) const {
    double latitude = 0, longitude = 0;
    if (!NumberText(pending_.latitude, latitude) || !NumberText(pending_.longitude, longitude)) return false;
    point = GPSTrackPoint{};
    const std::vector<Child>& children = pending_.children;
    size_t next = 0;
    for (size_t i = 0; i < children.size(); ++i) {
      if (children[i].name != "ele") continue;
      double altitude = 0;
      if (NumberText(children[i].data, altitude)) point.altitude = altitude;
      next = i + 1;
      break;
    }
    for (size_t i = next; i < children.size(); ++i) {
      if (children[i].name != "time") continue;
      return GpxTime(children[i].data, pending_.check_year, point.time) && SetPosition(point, latitude, longitude);
    }
    return false;
  }

  bool OnStart(const char* name, const char** attributes) override {
    try {
      Open(name, attributes);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  void Open(std::string_view name, const char** attributes) {
    path_.emplace_back(name);
    const size_t depth = path_.size();
    if (path_.front() != "gpx" || depth == 1) return;
    if (depth == 2) entries_.push_back({KindOf(name), {}});
    if (pending_.depth != 0) {
      if (depth == pending_.depth + 1) pending_.children.push_back({std::string(name), {}});
      return;
    }
    bool check_year = false;
    if (!IsPoint(check_year)) return;
    pending_ = Pending{depth, check_year, {}, {}, {}};
    for (const char** attribute = attributes; attribute[0]; attribute += 2) {
      const std::string_view key = attribute[0];
      if (key == "lat") pending_.latitude = attribute[1];
      if (key == "lon") pending_.longitude = attribute[1];
    }
  }

  bool OnEnd() override {
    try {
      if (pending_.depth != 0 && path_.size() == pending_.depth) {
        GPSTrackPoint point{};
        if (FinishPoint(point)) entries_.back().points.push_back(point);
        pending_ = Pending{};
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    path_.pop_back();
    return true;
  }

  // Text counts only directly inside a point's child.
  bool OnText(std::string_view text) override {
    if (pending_.depth == 0 || path_.size() != pending_.depth + 1) return true;
    try {
      pending_.children.back().data.append(text);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  std::vector<std::string> path_;
  std::vector<Entry> entries_;
  Pending pending_;
};

// GPX bytes as UTF-8: UTF-16 (see DecodeGpx) converted, UTF-8 taken without its mark, and
// text that is not valid UTF-8 mended as the wide conversion mends it.
std::string GpxUtf8(std::string bytes) {
  const std::string_view view = bytes;
  const bool utf16 = StartsWith(view, "\xFE\xFF") || StartsWith(view, "\xFF\xFE") ||
                     (!StartsWith(view, "\xEF\xBB\xBF") && bytes.size() >= 2 && bytes[1] == '\0');
  if (utf16 || !IsValidUtf8(view)) return kp::WideToUtf8(DecodeGpx(view));
  if (StartsWith(view, "\xEF\xBB\xBF")) bytes.erase(0, 3);
  return bytes;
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
  const bool stamped = markup.FindChildElem(L"DATE_TIME") && NumberText(Narrow(markup.GetChildData()), seconds) &&
                       std::fabs(static_cast<float>(seconds)) >= 0.001f &&
                       std::fabs(static_cast<float>(seconds + 1000)) >= 0.001f;
  bool timed = stamped && UtcTicksToLocalTime(116'444'736'000'000'000.0 + seconds * 1e7, point.time);
  const bool typed = markup.FindChildElem(L"TYPE");
  if (typed && markup.GetChildData() == L"0") return false;
  double altitude = 0;
  if (markup.FindChildElem(L"ALTITUDE") && NumberText(Narrow(markup.GetChildData()), altitude)) point.altitude = altitude;
  if (!stamped && markup.FindChildElem(L"DATE_TIME_TEXT")) timed = CMapTextTime(markup.GetChildData(), point.time);
  return timed;
}

}  // namespace

void ReadTrackGPX(std::FILE* file, CGPSTrackList& list) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) return;
  GpxReader reader;
  if (reader.Parse(GpxUtf8(std::move(bytes)))) reader.TakePoints(list);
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
