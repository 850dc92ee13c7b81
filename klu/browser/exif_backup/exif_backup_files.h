// SPDX-License-Identifier: GPL-3.0-or-later
// The backup of a photo's metadata beside it: "<photo's full name>.exifbak", hidden, written
// and read back by the support library.
#pragma once

#include <string>

// The backup's name, at most 259 characters; false when the photo's path leaves no room for
// the suffix (the name is never cut short).
bool ExifBackupName(const std::wstring& photo, std::wstring& backup);
// Whether the photo's backup file exists.
bool HasExifBackup(const std::wstring& photo);
// Writes the photo's metadata into its backup, replacing an earlier one; false on failure.
bool BackUpExif(const std::wstring& photo);
// Puts the backed-up blocks back into the photo: all of them, or those the user chooses.
bool RestoreExif(const std::wstring& photo, bool all);
