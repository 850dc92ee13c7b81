// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's older versions 7 to 12 as the current user's settings show them: a version is
// present when it stored its cache path.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// One flag per version 7 to 12, in that order: "CachePath" (version 12: "CachePathEx") under
// the version's "Preferences\Cache" key is not empty.
std::array<int32_t, 6> DetectOlderVersions();
// The highest version whose flag is set; 0 when none is.
int NewestOlderVersion(const std::array<int32_t, 6>& present);
// "Software\KELVO\Kelvo Lumiva <version>" and the product name "Kelvo Lumiva <version>".
std::wstring VersionTree(int version);
std::wstring VersionName(int version);
// A string value of a key below the current user's "Software" key; empty when missing.
std::wstring ReadSoftwareRegString(const std::wstring& key, const wchar_t* name);
