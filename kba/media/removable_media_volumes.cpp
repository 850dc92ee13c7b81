// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/removable_media_volumes.h"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/win/text.h"
#include "platform/win/volumes.h"

namespace kba::media {

namespace {

// Remembers which volume last held each of the 26 drive slots, in one process-wide table behind a
// mutex. A slot keeps its volume after the unmount, so a removed root can still be resolved until
// a new volume takes the slot over. The public slot functions take the lock themselves, and the
// helpers that are handed the table expect it to be held. Mount tables, in contrast, are plain
// values, built from parsed lists and compared by root without a lock. IsOnAbsentMedium joins the
// two: it first looks at the remembered slots, then at the volumes mounted now.
struct DriveSlotTable {
  std::mutex mutex;
  std::array<std::optional<kp::MountedVolume>, kDriveSlots> slots;
};

// Shared by the monitor thread, scans and ejects.
DriveSlotTable& Slots() {
  static DriveSlotTable table;
  return table;
}

int FindSlot(const DriveSlotTable& table, const std::wstring& root) {
  for (int slot = 0; slot < kDriveSlots; ++slot) {
    if (table.slots[slot] && table.slots[slot]->root == root) return slot;
  }
  return -1;
}

// A slot never used is not vacant. Only the root is looked up, so another medium mounted at the
// same root keeps the slot occupied.
bool IsVacant(const std::optional<kp::MountedVolume>& slot, const MountTable& mounted) {
  return slot && !mounted.contains(slot->root);
}

int FreeSlot(const DriveSlotTable& table, const MountTable& mounted) {
  for (int slot = 0; slot < kDriveSlots; ++slot) {
    if (!table.slots[slot]) return slot;
  }
  // Slots of departed volumes are reused only once all 26 have been filled, which keeps their
  // memory as long as possible.
  for (int slot = 0; slot < kDriveSlots; ++slot) {
    if (IsVacant(table.slots[slot], mounted)) return slot;
  }
  return -1;
}

bool SameMount(const kp::MountedVolume& a, const kp::MountedVolume& b) {
  return a.source == b.source && a.drive_type == b.drive_type;
}

// The drive volumes of `from` that `to` lacks or holds from another source.
std::vector<kp::MountedVolume> Missing(const MountTable& from, const MountTable& to) {
  std::vector<kp::MountedVolume> missing;
  for (const auto& [root, volume] : from) {
    // The filter looks at `from` alone: a root that turns from removable to fixed is reported as
    // removed but not as arrived.
    if (!IsDriveVolume(volume, false)) continue;
    const auto other = to.find(root);
    if (other == to.end() || !SameMount(volume, other->second)) missing.push_back(volume);
  }
  return missing;
}

MountTable TableOf(std::vector<kp::MountedVolume> volumes) {
  MountTable table;
  // The key is copied from the root before the assignment moves the volume, and a later mount at
  // the same root overwrites the earlier one.
  for (kp::MountedVolume& volume : volumes) table[volume.root] = std::move(volume);
  return table;
}

}  // namespace

bool IsDriveVolume(const kp::MountedVolume& volume, bool with_fixed) {
  switch (volume.drive_type) {
    case DRIVE_REMOVABLE:
    case DRIVE_CDROM: return true;
    case DRIVE_FIXED: return with_fixed && volume.block_device;
    default: return false;
  }
}

MountTable ParseMountTable(std::string_view mountinfo) { return TableOf(kp::ParseMountInfo(mountinfo)); }

MountTable CurrentMountTable() { return TableOf(kp::CurrentMountedVolumes()); }

MountChanges DiffMountTables(const MountTable& before, const MountTable& after) {
  return MountChanges{Missing(before, after), Missing(after, before)};
}

void DriveSet::Add(int slot, const kp::MountedVolume& volume) {
  // Callers pass the -1 of a failed slot lookup straight in; such a volume drops out of the
  // report.
  if (slot < 0 || slot >= kDriveSlots) return;
  mask |= 1u << slot;
  volumes[slot] = volume;
}

int DriveSlotOfLetter(wchar_t letter) {
  // For 'e' the offset 4 gives 'E', and so slot 4.
  const wchar_t upper = letter >= L'a' && letter <= L'z' ? letter - L'a' + L'A' : letter;
  return upper >= L'A' && upper < L'A' + kDriveSlots ? static_cast<int>(upper - L'A') : -1;
}

int DriveSlotOf(const std::wstring& root) {
  DriveSlotTable& table = Slots();
  const std::lock_guard lock(table.mutex);
  return FindSlot(table, root);
}

int AssignDriveSlot(const kp::MountedVolume& volume, const MountTable& mounted) {
  DriveSlotTable& table = Slots();
  const std::lock_guard lock(table.mutex);
  int slot = FindSlot(table, volume.root);
  if (slot < 0) slot = FreeSlot(table, mounted);
  // A slot found by its root is rewritten too, so a remount from another source replaces the
  // remembered one.
  if (slot >= 0) table.slots[slot] = volume;
  return slot;
}

std::optional<kp::MountedVolume> VolumeOfDriveSlot(int slot) {
  if (slot < 0 || slot >= kDriveSlots) return std::nullopt;
  DriveSlotTable& table = Slots();
  const std::lock_guard lock(table.mutex);
  // The copy is made under the lock and stays valid when another thread reassigns the slot.
  return table.slots[slot];
}

DriveSet VacantDriveSlots(const MountTable& mounted) {
  DriveSlotTable& table = Slots();
  const std::lock_guard lock(table.mutex);
  DriveSet vacant;
  for (int slot = 0; slot < kDriveSlots; ++slot) {
    if (IsVacant(table.slots[slot], mounted)) vacant.Add(slot, *table.slots[slot]);
  }
  return vacant;
}

namespace {

// The second test accepts a root's own folder without its trailing slash: "/media/usb" has 10
// characters, the root "/media/usb/" 11.
bool IsBelow(std::wstring_view path, std::wstring_view root) {
  return path.starts_with(root) || (path.size() + 1 == root.size() && root.starts_with(path));
}

// The root of the mounted volume that holds the path: the longest root above it.
std::wstring_view HoldingRoot(const std::wstring& path, const MountTable& mounted) {
  // Views a key of `mounted`, so the result must not outlive that table.
  std::wstring_view holder;
  for (const auto& [root, volume] : mounted) {
    if (root.size() > holder.size() && IsBelow(path, root)) holder = root;
  }
  return holder;
}

}  // namespace

bool IsOnAbsentMedium(const std::wstring& path, const MountTable& mounted) {
  const DriveSet vacant = VacantDriveSlots(mounted);
  for (int slot = 0; slot < kDriveSlots; ++slot) {
    if ((vacant.mask & (1u << slot)) && IsBelow(path, vacant.volumes[slot].root)) return true;
  }
  const std::wstring_view holder = HoldingRoot(path, mounted);
  for (const std::wstring_view media : kp::kMediaMountFolders) {
    // With only "/" mounted, "/media/usb/a.txt" is held by "/", which does not start with
    // "/media/", so the medium is absent; a volume at "/media/usb/" makes it present.
    if (path.starts_with(media)) return !holder.starts_with(media);
  }
  return false;
}

namespace {

// "\\xHH" escapes back to their bytes.
std::string UnescapeLabel(const std::string& name) {
  std::string label;
  for (size_t i = 0; i < name.size(); ++i) {
    // "My\x20Disk" becomes "My Disk"; an incomplete escape is copied as it stands. The casts
    // matter because isxdigit is undefined for negative char values.
    if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      label.push_back(static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16)));
      // The loop's own increment skips the fourth character of the escape.
      i += 3;
    } else {
      label.push_back(name[i]);
    }
  }
  return label;
}

}  // namespace

std::wstring VolumeLabelOf(const std::string& device, const std::string& labelFolder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target = fs::canonical(device, error);
  if (error) return {};
  for (const fs::directory_entry& link : fs::directory_iterator(labelFolder, error)) {
    // A separate error code lets the search pass over a dangling link and go on with the next.
    std::error_code linkError;
    if (fs::canonical(link.path(), linkError) == target && !linkError) {
      return kp::Utf8ToWide(UnescapeLabel(link.path().filename().string()));
    }
  }
  return {};
}

}  // namespace kba::media
