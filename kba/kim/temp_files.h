// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap core's temporary files: names beginning with "kim" in the temporary folder.
// Each process registers the files it makes, and its stop deletes those only: the folder is
// shared with other programs, which may be running the core too.
#pragma once

#include <string>

// The temporary folder ($TMPDIR, else /tmp) with a trailing '/'.
std::wstring KimTempFolder();
// Makes a new empty file "kim????.tmp" in the temporary folder and registers it; its path,
// empty when none could be made.
std::wstring KimReserveTempFile();
// Registers another file of this process in the temporary folder (a reserved name with
// another extension), so the stop deletes it too.
void KimRegisterTempFile(const std::wstring& path);
// Deletes the registered files that are still there; run by the bitmap core's stop. A name
// that has become a folder is left alone, and a link is removed itself, never followed.
void KimDeleteTempFiles();
