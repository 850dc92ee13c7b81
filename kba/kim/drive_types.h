// SPDX-License-Identifier: GPL-3.0-or-later
// Drive types for the choice of stream kind. The process keeps the type of every volume it
// met (by the volume's root, where Windows keeps one per drive letter), so each volume is
// asked once, and the volume of every folder it met, so each folder is looked up once; the
// table is never reset while the library is loaded, but for the folders' volumes when other
// queries are installed.
#pragma once

#include "platform/win/types.h"

// The system queries behind the drive types (GetDriveTypeW and GetVolumePathNameW); tests
// put their own in place to stand for network and removable volumes.
struct KimVolumeQueries {
  UINT (*drive_type)(LPCWSTR root);
  BOOL (*volume_path)(LPCWSTR path, LPWSTR root, DWORD capacity);
};

// Installs the queries and answers the ones they replace.
KimVolumeQueries KimSetVolumeQueries(const KimVolumeQueries& queries);

// The drive type of the volume holding the path, from the table when the volume was met
// before; DRIVE_UNKNOWN when its volume cannot be found. Throws std::bad_alloc.
UINT KimCachedDriveType(const wchar_t* path);
