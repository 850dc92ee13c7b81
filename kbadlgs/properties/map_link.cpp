// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/map_link.h"

#include <cwctype>
#include <string_view>
#include <vector>

#include "kba/kim_info.h"
#include "kba/text_templates.h"
#include "kbadlgs/properties/web_address.h"
#include "platform/ui/styles.h"

namespace {

// Decides whether a photo's position can be shown on a map, and opens it there. ExpandMapLink
// first gives the template a scheme, then lets the template code fill in the item's values, and
// OpenMapLink hands the result to the browser. Nothing is kept between calls.
constexpr uint32_t kLongitudeItem = 82, kLatitudeItem = 83;
constexpr size_t kLinkCapacity = 1024;

bool HasCoordinate(IKdaItem *item, uint32_t id) {
  // Both tests are needed: the call must succeed and must itself have set the present flag, since
  // the flags start at zero.
  GPSCoordinate coordinate{};
  InfoItemDetails details{};
  details.id = id;
  details.size = sizeof coordinate;
  return item->GetDetailValue(&coordinate, &details) == S_OK && (details.flags & kInfoFlagPresent);
}

// A scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
bool HasScheme(std::wstring_view text) {
  if (text.empty() || !std::iswalpha(text[0]) || text[0] >= 0x80) return false;
  // The first character outside the scheme set ends the search, so in "a/b:c" the slash is met
  // before the colon and the text counts as having no scheme.
  for (wchar_t c : text.substr(1)) {
    if (c == L':') return true;
    if (c >= 0x80 || !(std::iswalnum(c) || c == L'+' || c == L'-' || c == L'.')) return false;
  }
  return false;
}

}  // namespace

std::wstring WithWebScheme(const std::wstring &address) {
  return HasScheme(address) ? address : L"http://" + address;
}

bool HasGpsPosition(IKdaItem *item) {
  return item && HasCoordinate(item, kLongitudeItem) && HasCoordinate(item, kLatitudeItem);
}

bool IsMapLinkAvailable(IKdaItem *item, const wchar_t *linkTemplate) {
  return linkTemplate && *linkTemplate && HasGpsPosition(item);
}

std::wstring ExpandMapLink(IKdaItem *item, const wchar_t *linkTemplate) {
  if (!item || !linkTemplate || !*linkTemplate) return {};
  const std::wstring source = WithWebScheme(linkTemplate);
  // The capacity counts the terminating zero, which leaves 1023 characters for the link.
  std::vector<wchar_t> link(kLinkCapacity, L'\0');
  const wchar_t *sources[] = {source.c_str()};
  wchar_t *outputs[] = {link.data()};
  const size_t capacities[] = {link.size()};
  Kda::ReplaceExifInStringsW(item, 1, sources, outputs, capacities, 0, nullptr, 0, Kda::kReplaceWebAddressValues,
                             nullptr);
  return link.data();
}

intptr_t OpenMapLink(IKdaItem *item, const wchar_t *linkTemplate) {
  return OpenWebAddress(ExpandMapLink(item, linkTemplate).c_str(), SW_SHOWNORMAL);
}
