// SPDX-License-Identifier: GPL-3.0-or-later
// The zip package in which a photo's metadata carries its develop settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kdrk {

// A settings file is small: a package member claiming more is refused without being read.
constexpr size_t kMaxPackagedSettingsBytes = 1 << 20;

// The bytes of a member of the package held in memory; nothing when the package cannot be
// read, the member is missing, empty, larger than `limit` (whatever its header says) or fails
// its checksum. The member is read in bounded pieces.
std::optional<std::string> PackagedMember(std::string_view package, const char* member, size_t limit);
// The member "settings.xml" up to its limit.
std::optional<std::string> PackagedSettings(std::string_view package);

}  // namespace kdrk
