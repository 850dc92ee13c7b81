// SPDX-License-Identifier: GPL-3.0-or-later
// The volumes behind drive masks: which mounted volumes count as drives, the changes between
// two mount tables, and the process-wide table of drive slots.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"
#include "platform/win/volumes.h"

namespace kba::media {

constexpr int kDriveSlots = 26;

// The mounted volumes by root; of several mounts at one root the last (covering) one.
using MountTable = std::map<std::wstring, kp::MountedVolume>;

// Removable and optical volumes count as drives; with `with_fixed` (a full scan) also fixed
// volumes on a block device. Pseudo, remote and RAM file systems never do.
bool IsDriveVolume(const kp::MountedVolume& volume, bool with_fixed);

MountTable ParseMountTable(std::string_view mountinfo);
// The table of /proc/self/mountinfo.
MountTable CurrentMountTable();

// The removable and optical volumes that went away and that came between two mount tables
// (a root mounted again from another source counts as both), each in root order. The tables
// are compared as they were parsed: a medium pulled out before it was unmounted has lost its
// device entry by the time of the change, so the old table must not be classified again.
struct MountChanges {
  std::vector<kp::MountedVolume> removed;
  std::vector<kp::MountedVolume> arrived;
};
MountChanges DiffMountTables(const MountTable& before, const MountTable& after);

// The volumes of one report, by drive bit.
struct DriveSet {
  DWORD mask = 0;
  std::array<kp::MountedVolume, kDriveSlots> volumes;

  void Add(int slot, const kp::MountedVolume& volume);
};

// The slot of a drive letter (either case), or -1.
int DriveSlotOfLetter(wchar_t letter);
// The slot of a volume root, or -1.
int DriveSlotOf(const std::wstring& root);
// The slot of a volume root, given a slot of its own when it has none: a slot never used or one
// whose volume is not in `mounted`; -1 when none is free.
int AssignDriveSlot(const kp::MountedVolume& volume, const MountTable& mounted);
// The volume that last held the slot, if any.
std::optional<kp::MountedVolume> VolumeOfDriveSlot(int slot);
// The slots whose volumes are not in `mounted`.
DriveSet VacantDriveSlots(const MountTable& mounted);

// Whether the path lies on a removable medium that is not mounted now: below the root of a
// drive slot's volume that `mounted` lacks, or below a folder where desktops mount media
// ("/media/", "/run/media/", "/mnt/") with no volume of `mounted` mounted below that folder
// over it.
bool IsOnAbsentMedium(const std::wstring& path, const MountTable& mounted);

// The label of the device from the links of the label folder (/dev/disk/by-label: one link
// per labelled device, named by the label with "\\xHH" for bytes that a name cannot hold); empty
// when no link leads to the device.
std::wstring VolumeLabelOf(const std::string& device, const std::string& labelFolder = "/dev/disk/by-label");

}  // namespace kba::media
