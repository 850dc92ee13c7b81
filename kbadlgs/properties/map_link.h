// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog's map button: the photo's position opened in the
// user's browser through the GPS link template of the settings.
#pragma once

#include <cstdint>
#include <string>

#include "kba/folder_items.h"

// The address as it stands when it begins with a scheme, else read as an http address (a bare
// host and path, as a browser's address bar takes it).
std::wstring WithWebScheme(const std::wstring &address);

// Whether the item has both a longitude and a latitude.
bool HasGpsPosition(IKdaItem *item);

// Whether the map button is enabled: the item has both a longitude and a
// latitude and the link template is not empty.
bool IsMapLinkAvailable(IKdaItem *item, const wchar_t *linkTemplate);

// The link template expanded for the item, at most 1023 characters, the values
// percent-encoded as parts of a web address. A template without a scheme (a
// bare host, as a browser's address bar takes it) is read as an http address.
std::wstring ExpandMapLink(IKdaItem *item, const wchar_t *linkTemplate);

// Opens the expanded link as a web page in a normal window; OpenWebAddress's
// result.
intptr_t OpenMapLink(IKdaItem *item, const wchar_t *linkTemplate);
