// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes and the files a file or a folder tree holds, as file operations and the trash count
// them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/win/export.h"

namespace kp {

// Bytes of the regular files at or under the path. A link counts nothing and is not
// followed; a missing path or an unreadable folder counts what could be read.
KPLATFORM_API uint64_t TreeFileBytes(const std::filesystem::path& path);

struct TreeContent {
  uint64_t bytes = 0;  // as TreeFileBytes counts them
  uint64_t files = 0;  // the entries that are not folders, links included
};
// Both in one walk.
KPLATFORM_API TreeContent TreeContentOf(const std::filesystem::path& path);
// The same, `examined` (when given) hearing each folder as the walk enters it.
KPLATFORM_API TreeContent TreeContentOf(const std::filesystem::path& path,
                                        const std::function<void(const std::filesystem::path&)>& examined);

}  // namespace kp
