// SPDX-License-Identifier: GPL-3.0-or-later
// The companion files that travel with a photo when it is copied or moved: the backup of its
// EXIF block, its XMP and THM side files, its sound note and, when asked, the other files of
// the same name.
#pragma once

#include <filesystem>
#include <vector>

#include "kba/media_side_files.h"

// Appends to the list the existing companion files of the file (none for a folder or a missing
// path) of the given kinds (the first four when kinds is null), leaving out those the list holds
// already, so that a companion that is listed itself, or found twice, appears once.
void CollectCompanionFiles(const std::filesystem::path& file, std::vector<std::filesystem::path>* list,
                           const tagKdaSideFileKinds* kinds);
