// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/drive_combo/mounted_drives.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace {

// Lets "/mnt/" and "/mnt" compare equal; the size test keeps "/" from becoming empty.
std::wstring WithoutTrailingSlash(std::wstring folder) {
  while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  return folder;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsFolder(const std::wstring& path) {
  // With an error code, a path that cannot be examined counts as no folder instead of throwing.
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(path), error);
}

}  // namespace

const kp::MountedVolume* VolumeMountedAt(const std::vector<kp::MountedVolume>& table, const std::wstring& folder) {
  const std::wstring wanted = WithoutTrailingSlash(folder);
  // Searched from the back, so of two mounts at one folder the later is found.
  const auto covering = std::find_if(table.rbegin(), table.rend(), [&](const kp::MountedVolume& volume) {
    return WithoutTrailingSlash(volume.root) == wanted;
  });
  // Points into the caller's table, so it lasts only as long as that table stays unchanged.
  return covering == table.rend() ? nullptr : &*covering;
}

std::vector<std::wstring> FixedDriveRoots(const std::vector<kp::MountedVolume>& table) {
  std::vector<std::wstring> roots;
  for (const kp::MountedVolume& volume : table) {
    const std::wstring folder = WithoutTrailingSlash(volume.root);
    if (VolumeMountedAt(table, folder) != &volume) continue;  // covered by a later mount
    if (volume.drive_type != DRIVE_FIXED || !volume.block_device || StartsWith(volume.source, "/dev/loop")) continue;
    if (!IsFolder(folder) || std::find(roots.begin(), roots.end(), folder) != roots.end()) continue;
    roots.push_back(folder);
  }
  const auto root = std::find(roots.begin(), roots.end(), L"/");
  // Moves "/" to the front and keeps the order of the rest: /a, /b, /, /c becomes /, /a, /b, /c.
  if (root != roots.end()) std::rotate(roots.begin(), root, std::next(root));
  return roots;
}

bool IsFloppyVolume(const kp::MountedVolume& volume) {
  const std::string& source = volume.source;
  // "/dev/fd" is 7 characters long, so the size test demands at least one digit; without it the
  // digit check would pass on an empty rest.
  return volume.drive_type == DRIVE_REMOVABLE && StartsWith(source, "/dev/fd") && source.size() > 7 &&
         std::all_of(source.begin() + 7, source.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}
