// SPDX-License-Identifier: GPL-3.0-or-later
// Volumes: the mount points of the system stand where Windows has drive roots and mounted
// folders. A volume's root is its mount point with a trailing '/' ("/" for the root file
// system, "/media/disk/" for a mounted disk).
#pragma once

#include "platform/win/errors.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// Drive types of GetDriveTypeW.
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

// The type of the volume mounted at the path (with or without a trailing '/'); a path that
// is no mount point, or does not exist, is DRIVE_NO_ROOT_DIR. A null path asks for the volume
// of the current folder. Network file systems (NFS, SMB, sshfs and the like) are
// DRIVE_REMOTE, ISO 9660 and UDF DRIVE_CDROM, tmpfs and ramfs DRIVE_RAMDISK, a block device
// that the kernel marks removable DRIVE_REMOVABLE, everything else DRIVE_FIXED.
extern "C" KPLATFORM_API UINT GetDriveTypeW(LPCWSTR lpRootPathName);

// The root of the volume that holds the path (which need not exist; a relative path is
// taken from the current folder), with a trailing '/'. A buffer too small fails with
// ERROR_FILENAME_EXCED_RANGE.
extern "C" KPLATFORM_API BOOL GetVolumePathNameW(LPCWSTR lpszFileName, LPWSTR lpszVolumePathName,
                                                 DWORD cchBufferLength);
