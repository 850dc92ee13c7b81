// SPDX-License-Identifier: GPL-3.0-or-later
// Which mounted volumes the location chooser treats as drives. Linux has no drive letters: a
// drive is a mount point, named by its folder.
#pragma once

#include <string>
#include <vector>

#include "platform/win/volumes.h"

// The mount that covers the folder (with or without a trailing '/'): the last one mounted
// there; null when none is.
const kp::MountedVolume* VolumeMountedAt(const std::vector<kp::MountedVolume>& table, const std::wstring& folder);

// The fixed drives, as the folders of their mount points ("/" first, then in mount order).
// A fixed drive is a disk file system of this machine: the covering mount at its point, of the
// fixed type (neither removable, optical, network nor memory), backed by a block device that
// is not a loop device (loop mounts are disk images and packaged programs, not disks), and
// mounted on a folder (a bind mount of one file is no drive).
std::vector<std::wstring> FixedDriveRoots(const std::vector<kp::MountedVolume>& table);

// A floppy disk: a removable volume mounted from a floppy device (/dev/fd<N>).
bool IsFloppyVolume(const kp::MountedVolume& volume);
