// SPDX-License-Identifier: GPL-3.0-or-later
// Volumes: the mount points of the system stand where Windows has drive roots and mounted
// folders. A volume's root is its mount point with a trailing '/' ("/" for the root file
// system, "/media/disk/" for a mounted disk).
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

namespace kp {

// One entry of a mount table.
struct MountedVolume {
  std::wstring root;        // the mount point with a trailing '/'
  UINT drive_type = 0;      // as GetDriveTypeW answers for the root
  std::string source;       // what is mounted: a device path ("/dev/sr0") or a name ("tmpfs")
  bool block_device = false;  // backed by a block device (major number not 0)
};

// The entries of a text in the format of /proc/self/mountinfo, in mount order (a later entry
// covers an earlier one at the same mount point); lines that do not parse are skipped.
KPLATFORM_API std::vector<MountedVolume> ParseMountInfo(std::string_view text);

// The entries of this process's mount table (/proc/self/mountinfo), in mount order.
KPLATFORM_API std::vector<MountedVolume> CurrentMountedVolumes();

// The whole text of an open mount table (or a file in its format) from its start, read by
// offset: the kernel's table is read again through the descriptor its changes are polled on.
KPLATFORM_API std::string ReadMountTableText(int fd);

// The folders under which desktops mount removable media, each with a trailing '/'.
inline constexpr std::wstring_view kMediaMountFolders[] = {L"/media/", L"/run/media/", L"/mnt/"};

}  // namespace kp
