// SPDX-License-Identifier: GPL-3.0-or-later
// The zip container of a vector package: the packet stream as the entry "content.kvd" and an
// optional preview picture as "preview.bmp", dated when the archive is written (local time),
// compressed with deflate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/hresult.h"

namespace vexport {

constexpr int kPackageDeflateLevel = 7;
constexpr int kPackageHighDeflateLevel = 9;

// Writes a new archive at `path` holding `content` as "content.kvd" and, when given, `preview`
// (a Windows bitmap file) as "preview.bmp"; E_FAIL when the archive cannot be made or written.
HRESULT WritePackageArchive(const std::string& path, const std::vector<uint8_t>& content, int level,
                            const std::vector<uint8_t>* preview = nullptr);

// The packet stream of the archive at `path`: the entry "content.kvd" in any case, else the
// first entry whose name ends in ".kvd" in any case. E_FAIL when the file is no archive, has
// no such entry or the entry cannot be read whole.
HRESULT ReadPackageArchive(const std::string& path, std::vector<uint8_t>* content);

}  // namespace vexport
