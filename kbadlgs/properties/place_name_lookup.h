// SPDX-License-Identifier: GPL-3.0-or-later
// The origin page's questions to the GeoNames place-name web service about a photo's GPS
// position: the nearest populated place, the nearest named feature and a nearby Wikipedia
// article. Each question is one plain HTTP request whose path the photo's position fills in;
// the XML reply is read only as far as the bounded body goes.
#pragma once

#include <optional>
#include <string>

#include "kba/folder_items.h"
#include "klu/utils/web_download.h"

// Where the service answers and what one reply may take.
struct PlaceNameService {
  std::wstring host;
  unsigned port = 80;
  klu::web::HttpGetLimits limits;
};

// The service named by the setting "GeonamesHost" under the application's root: a host name,
// or a host name, a colon and a port; the public service's host when the setting is absent or
// unusable. Replies are held to 1 MiB and 30 seconds.
PlaceNameService PlaceNameServiceFromSettings();

// The texts one reply gave; a field stays empty (nullopt) when its element was missing.
struct PlaceNameFields {
  std::optional<std::wstring> city;
  std::optional<std::wstring> state;
  std::optional<std::wstring> country;
  std::optional<std::wstring> location;
};

// The nearest populated place: its name the city, its country, its first administrative
// division the state, and its distance (with "km") the location. False when no reply arrived.
bool LookUpNearestPlace(const PlaceNameService& service, IKdaItem* item, PlaceNameFields* fields);
// The nearest named feature: its name the location. False when no reply arrived.
bool LookUpNearestFeature(const PlaceNameService& service, IKdaItem* item, PlaceNameFields* fields);
// The address of the first article near the photo (read as an http address when it has no
// scheme), empty when none arrived.
std::wstring LookUpWikipediaArticle(const PlaceNameService& service, IKdaItem* item, const wchar_t* pathTemplate);

// The article request's path template for the "GeonamesOpenWiki" setting and the user
// interface's language code: Czech and German interfaces ask for articles in their language
// unless the setting is 2.
std::wstring WikipediaPathTemplate(int openWiki, const char* languageCode);
