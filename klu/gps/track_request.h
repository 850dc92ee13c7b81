// SPDX-License-Identifier: GPL-3.0-or-later
// What the GPS import asks of the online vehicle-tracking service: its address, a setting, and
// the request for the track of a time range.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

struct TrackingService {
  std::wstring host;  // empty when none is set
  unsigned port = 443;
};

// `Preferences\General` `TrackingService`: "host" or "host:port" (a port of 1 to 65535);
// anything else gives no host.
TrackingService ReadTrackingService();

// A file time as whole seconds since 1970 (a local file time read as such).
int64_t FileTimeToUnixSeconds(const FILETIME& time);

// The request path for the key's track, the key percent-encoded, with "&from=" and "&till="
// for the ends that are not 0; empty when the path would be longer than 4095 characters.
std::wstring TrackingRequestPath(const std::wstring& key, const FILETIME& from, const FILETIME& till);
