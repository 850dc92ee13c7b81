// SPDX-License-Identifier: GPL-3.0-or-later
// A scanned page as a TIFF file of its own in the bridge's page folder, which only this user
// may enter: a new name each time, made with O_EXCL and mode 0600, so nobody else can read the
// page, plant a file under its name or swap it.
#pragma once

#include <string>

#include "helpers/scanbox/sane_session.h"

namespace scanbox {

// Makes the folder (mode 0700) when it is missing; false when it is not a folder of this user
// that only this user can enter.
bool EnsurePrivateFolder(const std::string& folder);

// Writes the page with its resolution into a new file of the folder; the file's name (not its
// path), or empty when it cannot be written whole (nothing stays behind then).
std::string WritePageFile(const std::string& folder, const ScannedPage& page);

}  // namespace scanbox
