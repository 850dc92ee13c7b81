// SPDX-License-Identifier: GPL-3.0-or-later
// Names of the UDF volume: its writer takes them from its Joliet names, at most 103 UTF-16
// units each and nothing outside the Basic Multilingual Plane, and reads its list of files a
// line at a time.
#pragma once

#include <string>
#include <string_view>

constexpr size_t kUdfNameUnits = 103;

// The name as the UDF volume can hold it: characters outside the Basic Multilingual Plane and
// control characters become "_"; a name still too long keeps its extension and the start of
// its base, with "~" and the number between. The name itself when it fits.
std::wstring UdfDiscName(std::wstring_view name, int number);
// A path of the graft-points list with "\" and "=" escaped by a backslash.
std::string EscapeGraftPoint(std::string_view path);
