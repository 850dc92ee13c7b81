// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes a file or a folder tree holds, as file operations and the trash count them.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/win/export.h"

namespace kp {

// Bytes of the regular files at or under the path. A link counts nothing and is not
// followed; a missing path or an unreadable folder counts what could be read.
KPLATFORM_API uint64_t TreeFileBytes(const std::filesystem::path& path);

}  // namespace kp
