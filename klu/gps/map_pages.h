// SPDX-License-Identifier: GPL-3.0-or-later
// The web map pages of the GPS dialogs: the two pages the suite writes around the web map
// service's script library (an interactive one that reports clicks and draws tracks, and a
// display-only one), their settings, the page shown when no service key is set, the map
// server's address, and the thinning of long tracks before they are drawn.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "klu/gps/gps_track.h"

// The title of both map pages; a browser showing it shows one of them.
inline constexpr wchar_t kMapPageTitle[] = L"KLU: Google Maps";

// What the pages are built from, as the settings give it.
struct MapPageSettings {
  std::wstring script_address;  // the script library's address, without a trailing "/"
  std::wstring key;             // the service key; empty when none is set
  std::wstring map_type;        // one of ROADMAP, SATELLITE, HYBRID, TERRAIN
  std::wstring latitude, longitude;  // the centre, as decimal numbers
};

// Reads `Preferences\General`: `GoogleMapsScript`, `GoogleMapsKey`, `GoogleMapType`,
// `GPSLatitude` and `GPSLongitude`. A map type outside the fixed list becomes ROADMAP; a
// centre that is not a finite number within ±90 (±180) becomes the language module's default.
MapPageSettings ReadMapPageSettings();

// Every byte of the UTF-8 text percent-encoded but the unreserved characters, as a query
// value.
std::wstring PercentEncodeQueryValue(const std::wstring& value);

// Whether the key may go to the address: an https address, or http on the loopback interface.
bool KeyMayGoTo(const std::wstring& address);

// Whether the pages load the script library: a key is set and may go to its address.
bool MapPageLoadsLibrary(const MapPageSettings& settings);

// The page text: the interactive page (clicks reported as "Loc:" navigations, track drawing)
// or the display-only one. Without a key, or with an address the key may not go to, the page
// that says a key is needed and where to set it, which loads nothing.
std::wstring BuildMapPage(const MapPageSettings& settings, bool interactive);

// Whether the address lies at the origin (scheme, host and port, in any case) of the base
// address; false when either has none.
bool SameOrigin(const std::wstring& url, const std::wstring& base);

// The map server's address from the `MisysLink` setting: "http://" in front unless it begins
// with it (any case), one trailing "\" or "/" removed; empty stays empty.
std::wstring NormaliseMapServerAddress(std::wstring address);

// The live points of the track to draw, as signed decimal (latitude, longitude): every
// step-th point (step: points / 500, at least 1), every point more than 0.01 degree away from
// the last one drawn, and the last point, none of them exactly at 0, 0.
std::vector<std::pair<double, double>> TrackPointsToDraw(const CGPSTrackList& track);
