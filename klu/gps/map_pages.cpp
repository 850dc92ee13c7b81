// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/map_pages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <string_view>

#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/text.h"

namespace {

// Builds the HTML map pages and holds the address and track helpers around them.
// ReadMapPageSettings takes registry values and reduces the centre and map type to forms that fit
// into the script. BuildMapPage then joins the page's pieces and replaces the KELVO_ marks, or
// returns a short notice when MapPageLoadsLibrary finds no key or no address the key may go to.
// The pieces open and close each other's tags, so their order matters. TrackPointsToDraw thins a
// track to a list of points for drawing.
constexpr wchar_t kGeneralKey[] = L"Preferences\\General";
constexpr wchar_t kDefaultScriptAddress[] = L"https://maps.googleapis.com";
constexpr UINT kDefaultLatitudeText = 30252, kDefaultLongitudeText = 30280, kKeyNeededText = 30668;
constexpr wchar_t kFallbackLatitude[] = L"50.08966694", kFallbackLongitude[] = L"14.3979917";
constexpr const wchar_t* kMapTypes[] = {L"ROADMAP", L"SATELLITE", L"HYBRID", L"TERRAIN"};
constexpr int kDrawnPointsPerTrack = 500;
constexpr double kFarApart = 0.01;

bool StartsWithNoCase(std::wstring_view text, std::wstring_view start) {
  // Without the length check the loop would read past the end of a shorter text. An empty start
  // matches everything.
  if (text.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    if (std::towlower(text[i]) != std::towlower(start[i])) return false;
  }
  return true;
}

// The text as a finite number within ±limit, written back in the shortest form; none otherwise.
std::wstring CoordinateText(const std::wstring& text, double limit) {
  const std::string narrow = kp::WideToUtf8(text);
  double value = 0;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  // The whole text must be used up: "50,1" stops at the comma and is refused, as are trailing
  // spaces. from_chars accepts "inf" and "nan", hence the test for a finite value.
  if (error != std::errc() || end != narrow.data() + narrow.size() || !std::isfinite(value) ||
      std::fabs(value) > limit) {
    return {};
  }
  char out[64];
  // "050.10" comes back as "50.1", with a dot in every locale, as the script needs.
  const auto written = std::to_chars(out, out + sizeof out, value);
  return kp::Utf8ToWide(std::string(out, written.ptr));
}

std::wstring Centre(const wchar_t* name, UINT defaultText, const wchar_t* fallback, double limit) {
  // The resource text serves as the default for the registry read. A value that is present but
  // unusable, such as a latitude of 91, goes straight to the fixed fallback instead.
  std::wstring text = CoordinateText(LoadRegString(kGeneralKey, name, LoadText(defaultText).c_str()), limit);
  return text.empty() ? fallback : text;
}


std::wstring HtmlText(const std::wstring& text) {
  std::wstring out;
  // One pass over the input, so the ampersands of inserted entities are not escaped again. Quotes
  // stay as they are, which suits element text but not attribute values.
  for (const wchar_t c : text) {
    if (c == L'<') out += L"&lt;";
    else if (c == L'>') out += L"&gt;";
    else if (c == L'&') out += L"&amp;";
    else out += c;
  }
  return out;
}

// The head element stays open here for the scripts that follow; kPageBody closes it.
constexpr wchar_t kPageHead[] =
    L"<!DOCTYPE html>\n<html><head><title>KLU: Google Maps</title>\n"
    L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    L"<meta name=\"viewport\" content=\"initial-scale=1.0, user-scalable=no\">\n"
    L"<style>html,body{height:100%;margin:0}#map_canvas{width:100%;height:100%}</style>\n";

// The script of both pages; KELVO_CLICK is the interactive page's click listener.
constexpr wchar_t kPageScript[] =
    L"<script>\n"
    L"var map;var markersArray=[];var initialized=false;\n"
    L"function initialize(){var centre=new google.maps.LatLng(KELVO_LATITUDE,KELVO_LONGITUDE);\n"
    L"map=new google.maps.Map(document.getElementById('map_canvas'),"
    L"{zoom:8,center:centre,mapTypeId:google.maps.MapTypeId.KELVO_MAPTYPE});\n"
    L"KELVO_CLICK"
    L"initialized=true;}\n"
    L"function addMarker(lat,lon){var p=new google.maps.LatLng(lat,lon);"
    L"var m=new google.maps.Marker({position:p,map:map});var first=markersArray.length==0;markersArray.push(m);"
    L"var b=map.getBounds();if(first||!b||!b.contains(p))map.panTo(p);}\n"
    L"function deleteOverlays(){for(var i=0;i<markersArray.length;i++)markersArray[i].setMap(null);"
    L"markersArray.length=0;}\n"
    L"function showOverlays(){for(var i=0;i<markersArray.length;i++)markersArray[i].setMap(map);}\n"
    L"function replaceMarkers(lat,lon){deleteOverlays();addMarker(lat,lon);}\n"
    L"function getMapZoom(){return map.getZoom();}\n"
    L"function setMapZoom(zoom){map.setZoom(zoom);}\n";

// Goes inside initialize(), after the map exists. A click turns into a navigation such as
// "Loc:50.1 14.4", which the program showing the page has to catch and read.
constexpr wchar_t kClickListener[] =
    L"google.maps.event.addListener(map,'click',function(e){"
    L"document.location.href='Loc:'+e.latLng.lat()+' '+e.latLng.lng();});\n";

// showTrack puts a new line into trackline without removing the former one, so deleteTrack has to
// run before a track is replaced. The points are added between the two calls.
constexpr wchar_t kTrackScript[] =
    L"var trackPointsArray=[];var trackline=null;\n"
    L"function deleteTrack(){trackPointsArray=[];if(trackline){trackline.setMap(null);trackline=null;}}\n"
    L"function addTrackPoint(lat,lon){trackPointsArray.push(new google.maps.LatLng(lat,lon));}\n"
    L"function showTrack(){trackline=new google.maps.Polyline({path:trackPointsArray,strokeColor:\"#FF0000\","
    L"strokeOpacity:0.6,strokeWeight:2});trackline.setMap(map);}\n";

// Closes the script element that kPageScript opened, so kTrackScript must be added before it. The
// functions that use map work only once onload has run initialize().
constexpr wchar_t kPageBody[] =
    L"</script>\n</head><body style=\"margin:0\" onload=\"initialize()\"><div id=\"map_canvas\"></div></body></html>\n";

void ReplaceAll(std::wstring& text, std::wstring_view what, const std::wstring& by) {
  // The search goes on behind the inserted text, so a replacement that contains the mark is not
  // replaced again. The mark must not be empty, as an empty one is found at every position.
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + by.size())) {
    text.replace(at, what.size(), by);
  }
}

}  // namespace

MapPageSettings ReadMapPageSettings() {
  MapPageSettings settings;
  // BuildMapPage appends a path that begins with a slash, so trailing ones are removed, however
  // many there are.
  settings.script_address = LoadRegString(kGeneralKey, L"GoogleMapsScript", kDefaultScriptAddress);
  while (!settings.script_address.empty() && settings.script_address.back() == L'/') settings.script_address.pop_back();
  settings.key = LoadRegString(kGeneralKey, L"GoogleMapsKey", L"");
  const std::wstring type = LoadRegString(kGeneralKey, L"GoogleMapType", L"ROADMAP");
  settings.map_type = L"ROADMAP";
  // The comparison is exact, including case. The result is copied from the table because it
  // becomes a bare name in the script; an unknown type leaves ROADMAP.
  for (const wchar_t* known : kMapTypes) {
    if (type == known) settings.map_type = known;
  }
  settings.latitude = Centre(L"GPSLatitude", kDefaultLatitudeText, kFallbackLatitude, 90);
  settings.longitude = Centre(L"GPSLongitude", kDefaultLongitudeText, kFallbackLongitude, 180);
  return settings;
}

bool KeyMayGoTo(const std::wstring& address) {
  if (StartsWithNoCase(address, L"https://")) return address.size() > 8;
  if (!StartsWithNoCase(address, L"http://")) return false;
  const std::wstring_view rest = std::wstring_view(address).substr(7);
  for (const std::wstring_view host : {L"127.0.0.1", L"localhost", L"[::1]"}) {
    // The name must end there or be followed by a port or path: "localhost:8080" passes, while
    // "localhost.example" does not, although it starts the same way.
    if (StartsWithNoCase(rest, host) &&
        (rest.size() == host.size() || rest[host.size()] == L':' || rest[host.size()] == L'/')) {
      return true;
    }
  }
  return false;
}

bool MapPageLoadsLibrary(const MapPageSettings& settings) {
  return !settings.key.empty() && KeyMayGoTo(settings.script_address);
}

std::wstring BuildMapPage(const MapPageSettings& settings, bool interactive) {
  // This notice carries no script, so the key is not sent anywhere.
  if (!MapPageLoadsLibrary(settings)) {
    return L"<!DOCTYPE html>\n<html><head><title>KLU: Map key needed</title>\n"
           L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>\n<body><p>" +
           HtmlText(LoadText(kKeyNeededText)) + L"</p></body></html>\n";
  }
  std::wstring page = kPageHead;
  // In an HTML attribute "&amp;" is read as a plain "&", which separates the parameters. The key
  // is percent-encoded so that its characters cannot end the value early.
  page += L"<script src=\"" + settings.script_address + L"/maps/api/js?sensor=false&amp;key=" +
          PercentEncodeQueryValue(settings.key) + L"\"></script>\n";
  page += kPageScript;
  if (interactive) page += kTrackScript;
  page += kPageBody;
  // On the other page the mark is replaced by nothing, which leaves initialize() valid script.
  ReplaceAll(page, L"KELVO_CLICK", interactive ? kClickListener : L"");
  ReplaceAll(page, L"KELVO_LATITUDE", settings.latitude);
  ReplaceAll(page, L"KELVO_LONGITUDE", settings.longitude);
  ReplaceAll(page, L"KELVO_MAPTYPE", settings.map_type);
  return page;
}

namespace {

// "scheme://host[:port]" of the address in lower case; empty without "://" or a host.
std::wstring OriginOf(const std::wstring& url) {
  const size_t scheme = url.find(L"://");
  if (scheme == std::wstring::npos || scheme == 0) return {};
  // If no path, query or fragment follows, end is npos and substr takes the rest of the text.
  const size_t end = url.find_first_of(L"/?#", scheme + 3);
  std::wstring origin = url.substr(0, end);
  if (origin.size() == scheme + 3) return {};
  // The port stays as written, so an address that spells out the default port differs from one
  // that omits it.
  for (wchar_t& c : origin) c = static_cast<wchar_t>(std::towlower(c));
  return origin;
}

}  // namespace

bool SameOrigin(const std::wstring& url, const std::wstring& base) {
  const std::wstring origin = OriginOf(base);
  // Two addresses without an origin both give an empty text; the first test keeps them from
  // counting as equal.
  return !origin.empty() && OriginOf(url) == origin;
}

std::wstring NormaliseMapServerAddress(std::wstring address) {
  // Without this an empty address would turn into a bare scheme.
  if (address.empty()) return address;
  if (!StartsWithNoCase(address, L"http://")) address.insert(0, L"http://");
  // Removes a single trailing slash or backslash, not a run of them.
  if (address.back() == L'/' || address.back() == L'\\') address.pop_back();
  return address;
}

std::vector<std::pair<double, double>> TrackPointsToDraw(const CGPSTrackList& track) {
  const auto& points = track.Points();
  // 1700 points give a step of 3, while 499 would give 0 and are raised to 1. The division rounds
  // down, so 500 is a guide and not a limit: 999 points still have a step of 1.
  const size_t step = std::max<size_t>(1, points.size() / kDrawnPointsPerTrack);
  std::vector<std::pair<double, double>> drawn;
  double lastLatitude = 0, lastLongitude = 0;
  for (size_t k = 0; k < points.size(); ++k) {
    const double latitude = TrackCoordinateToDegrees(&points[k].latitude);
    const double longitude = TrackCoordinateToDegrees(&points[k].longitude);
    // Besides every step-th point, the last one is wanted, and so is a point more than 0.01
    // degrees from the last drawn one in either direction, which keeps fast stretches in shape.
    const bool wanted = k % step == 0 || std::fabs(latitude - lastLatitude) > kFarApart ||
                        std::fabs(longitude - lastLongitude) > kFarApart || k + 1 == points.size();
    // A point at exactly 0, 0 is left out even if it is the last. It does not update the last
    // drawn position, so the next point is compared with the one before it.
    if (!wanted || (latitude == 0 && longitude == 0)) continue;
    drawn.emplace_back(latitude, longitude);
    lastLatitude = latitude;
    lastLongitude = longitude;
  }
  return drawn;
}

std::wstring PercentEncodeQueryValue(const std::wstring& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::wstring out;
  // Works on UTF-8 bytes, so one character can give several escapes: "é" becomes %C3%A9. The
  // unsigned type keeps bytes above 127 positive for isalnum and for the shift that picks the hex
  // digit.
  for (const unsigned char c : kp::WideToUtf8(value)) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<wchar_t>(c);
    } else {
      out += {L'%', static_cast<wchar_t>(kHex[c >> 4]), static_cast<wchar_t>(kHex[c & 15])};
    }
  }
  return out;
}
