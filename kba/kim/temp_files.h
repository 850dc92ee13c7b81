// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap core's temporary files: names beginning with "kim" in the temporary folder.
#pragma once

#include <string>

// The temporary folder ($TMPDIR, else /tmp) with a trailing '/'.
std::wstring KimTempFolder();
// Deletes every file of the temporary folder matching "kim*.*"; run by the bitmap core's
// stop. Folders are left alone.
void KimDeleteTempFiles();
