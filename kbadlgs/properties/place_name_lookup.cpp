// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/place_name_lookup.h"

#include <strings.h>

#include <cwctype>
#include <initializer_list>
#include <memory>
#include <vector>

#include "kba/registry.h"
#include "kba/text_templates.h"
#include "kbadlgs/properties/map_link.h"
#include "klu/utils/markup.h"
#include "platform/win/text.h"

namespace {

// Builds requests to the place-name service and picks texts out of its XML replies. The caller
// gets a PlaceNameService from the settings and passes it to each lookup. Every lookup goes
// through Ask, which expands the path for the photo and fetches the reply as text, and then
// through ReadReply, which fills only the texts it finds.
constexpr wchar_t kDefaultHost[] = L"api.geonames.org";
constexpr size_t kMaxReplyBytes = size_t{1} << 20;
constexpr long kReplySeconds = 30;
constexpr size_t kPathCapacity = 4096;

constexpr wchar_t kNearestPlacePath[] =
    L"/findNearbyPlaceName?lat={CAM_LATITUDE#F:D}&lng={CAM_LONGITUDE#F:D}&style=FULL";
constexpr wchar_t kNearestFeaturePath[] = L"/findNearby?lat={CAM_LATITUDE#F:D}&lng={CAM_LONGITUDE#F:D}&style=FULL";
constexpr wchar_t kWikipediaPath[] = L"/findNearbyWikipedia?lat={CAM_LATITUDE#F:D}&lng={CAM_LONGITUDE#F:D}";

// "host" or "host:port" with a port from 1 to 65535; false for anything else.
bool ParseHost(const std::wstring& setting, PlaceNameService* service) {
  const size_t colon = setting.find(L':');
  // Without a colon, find returns npos and substr takes the whole setting as the host, with port
  // 80.
  const std::wstring host = setting.substr(0, colon);
  if (host.empty()) return false;
  unsigned port = 80;
  if (colon != std::wstring::npos) {
    const std::wstring digits = setting.substr(colon + 1);
    // Five digits at most keep the sum below from overflowing; "99999" passes here and is turned
    // down by the range check. A second colon fails as a non-digit.
    if (digits.empty() || digits.size() > 5) return false;
    port = 0;
    for (wchar_t c : digits) {
      if (c < L'0' || c > L'9') return false;
      port = port * 10 + static_cast<unsigned>(c - L'0');
    }
    if (port == 0 || port > 65535) return false;
  }
  // The service is written only once everything has been checked, so a failed parse leaves its
  // host and port unchanged.
  service->host = host;
  service->port = port;
  return true;
}

// The reply to the path template expanded for the item (values encoded for an address), as
// text; nullopt when no reply arrived.
std::optional<std::wstring> Ask(const PlaceNameService& service, IKdaItem* item, const wchar_t* pathTemplate) {
  std::vector<wchar_t> path(kPathCapacity, L'\0');
  const wchar_t* sources[] = {pathTemplate};
  wchar_t* outputs[] = {path.data()};
  const size_t capacities[] = {path.size()};
  Kda::ReplaceExifInStringsW(item, 1, sources, outputs, capacities, 0, nullptr, 0, Kda::kReplaceWebAddressValues,
                             nullptr);
  BYTE* data = nullptr;
  int size = 0;
  if (!klu::web::HttpGetToMemoryAt(service.host.c_str(), service.port, path.data(), nullptr, nullptr, FALSE, &data,
                                   &size, service.limits)) {
    return std::nullopt;
  }
  // After a successful request the buffer belongs to this function, and the unique_ptr frees it
  // with delete[] even if the conversion throws.
  const std::unique_ptr<BYTE[]> body(data);
  // The length comes from size, so the body needs no terminating zero.
  return kp::Utf8ToWide(std::string(reinterpret_cast<const char*>(body.get()), static_cast<size_t>(size)));
}

// The texts of the named children of the reply's `geonames` element's first `element` child, each
// looked up from the first child again; false when the reply is not well-formed or lacks the
// element (every text then stays nullopt).
bool ReadReply(const std::wstring& reply, const wchar_t* element,
               std::initializer_list<std::pair<const wchar_t*, std::optional<std::wstring>*>> children) {
  CMarkup document;
  if (!document.SetDoc(reply) || !document.FindElem(L"geonames") || !document.IntoElem() ||
      !document.FindElem(element)) {
    return false;
  }
  for (const auto& [name, text] : children) {
    // Going back to the first child lets the names be listed in any order. Without it, a child
    // standing before the one just found would be missed.
    document.ResetChildPos();
    if (document.FindChildElem(name)) *text = document.GetChildData();
  }
  return true;
}

}  // namespace

PlaceNameService PlaceNameServiceFromSettings() {
  PlaceNameService service{kDefaultHost, 80, klu::web::HttpGetLimits{kMaxReplyBytes, kReplySeconds}};
  wchar_t* setting = KbaLoadRegStringW(L"", L"GeonamesHost", kDefaultHost, 0);
  if (setting && !ParseHost(setting, &service)) service.host = kDefaultHost;
  // The loaded string is freed last, after ParseHost has copied the host out of it.
  KbaFreeLoadedStringW(setting);
  return service;
}

bool LookUpNearestPlace(const PlaceNameService& service, IKdaItem* item, PlaceNameFields* fields) {
  const std::optional<std::wstring> reply = Ask(service, item, kNearestPlacePath);
  if (!reply) return false;
  std::optional<std::wstring> distance;
  // The result is not checked: a reply that cannot be read leaves the fields unset and the lookup
  // still returns true, since true means only that a reply arrived.
  ReadReply(*reply, L"geoname",
            {{L"name", &fields->city}, {L"countryName", &fields->country}, {L"distance", &distance},
             {L"adminName1", &fields->state}});
  // The distance is kept as the service's text, so "1.5" becomes "1.5km"; without one the location
  // stays unset.
  if (distance) fields->location = *distance + L"km";
  return true;
}

bool LookUpNearestFeature(const PlaceNameService& service, IKdaItem* item, PlaceNameFields* fields) {
  const std::optional<std::wstring> reply = Ask(service, item, kNearestFeaturePath);
  if (!reply) return false;
  ReadReply(*reply, L"geoname", {{L"name", &fields->location}});
  return true;
}

std::wstring LookUpWikipediaArticle(const PlaceNameService& service, IKdaItem* item, const wchar_t* pathTemplate) {
  const std::optional<std::wstring> reply = Ask(service, item, pathTemplate);
  std::optional<std::wstring> address;
  if (reply) ReadReply(*reply, L"entry", {{L"wikipediaUrl", &address}});
  // No reply, no entry and an empty address all end as an empty string, so a scheme is never put
  // before nothing.
  return address && !address->empty() ? WithWebScheme(*address) : std::wstring();
}

std::wstring WikipediaPathTemplate(int openWiki, const char* languageCode) {
  const std::wstring path = kWikipediaPath;
  // Codes are compared without regard to case, so "ger" adds "&lang=de". Setting 2, a null code or
  // another code such as "US" leaves the path without a language.
  if (openWiki != 2 && languageCode) {
    if (strcasecmp(languageCode, "CZ") == 0) return path + L"&lang=cs";
    if (strcasecmp(languageCode, "GER") == 0) return path + L"&lang=de";
  }
  return path;
}
