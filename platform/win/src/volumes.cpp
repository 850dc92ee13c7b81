// SPDX-License-Identifier: GPL-3.0-or-later
// Volumes from the kernel's mount table (/proc/self/mountinfo): roots are mount points and the
// drive type comes from the file-system type and the block device's removable flag.
#include "platform/win/volumes.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

struct MountEntry {
  std::string mount_point;
  std::string fs_type;
  std::string device;  // "major:minor"
  std::string source;
};

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

// Mount points escape blanks, tabs, newlines and backslashes as a backslash and three octal digits.
std::string Unescape(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool escaped = text[i] == '\\' && i + 3 < text.size() && IsOctalDigit(text[i + 1]) &&
                         IsOctalDigit(text[i + 2]) && IsOctalDigit(text[i + 3]);
    if (!escaped) {
      plain += text[i];
      continue;
    }
    plain += static_cast<char>(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) | (text[i + 3] - '0'));
    i += 3;
  }
  return plain;
}

// One line: id, parent, major:minor, root, mount point, options, optional fields, "-",
// file-system type, source, super options.
std::optional<MountEntry> ParseMountLine(const std::string& line) {
  std::istringstream fields(line);
  std::vector<std::string> parts;
  for (std::string part; fields >> part;) parts.push_back(part);
  if (parts.size() < 6) return std::nullopt;
  const auto separator = std::find(parts.begin() + 6, parts.end(), "-");
  if (separator == parts.end() || separator + 1 == parts.end()) return std::nullopt;
  const std::string source = separator + 2 < parts.end() ? Unescape(*(separator + 2)) : std::string();
  return MountEntry{Unescape(parts[4]), *(separator + 1), parts[2], source};
}

// The entries of a mount table in mount order, so that a later entry covers an earlier one.
std::vector<MountEntry> ParseMounts(std::istream& table) {
  std::vector<MountEntry> mounts;
  for (std::string line; std::getline(table, line);) {
    if (auto entry = ParseMountLine(line)) mounts.push_back(std::move(*entry));
  }
  return mounts;
}

using MountTable = std::vector<MountEntry>;

// Pseudo file systems and other mounts without a device have major number 0.
bool IsBlockDevice(const std::string& device) { return !device.empty() && !device.starts_with("0:"); }

bool IsRemovableDevice(const std::string& device) {
  if (!IsBlockDevice(device)) return false;
  std::error_code error;
  fs::path node = fs::canonical(fs::path("/sys/dev/block") / device, error);
  if (error) return false;
  // A partition carries no flag of its own; its disk does.
  if (fs::exists(node / "partition", error)) node = node.parent_path();
  std::ifstream flag(node / "removable");
  char value = '0';
  return flag >> value && value == '1';
}

// This process's mount table, kept between calls: the kernel marks an open mount table with
// POLLPRI once a mount or unmount has happened since the table was last polled, so the table
// is read and parsed again only then. A folder's volume is asked for many times while folders
// are listed, and each reading of the table costs tens of microseconds. The removable flags of
// the table's block devices are kept with it: a mounted device keeps its flag, and reading it
// walks the device's folders in sysfs each time.
class KeptMountTable {
 public:
  std::shared_ptr<const MountTable> Current() {
    std::lock_guard lock(mutex_);
    if (owner_ != getpid()) Reopen();
    if (fd_ < 0) return std::make_shared<const MountTable>();
    if (!table_ || ChangedSincePolled()) {
      std::istringstream text(kp::ReadMountTableText(fd_));
      table_ = std::make_shared<const MountTable>(ParseMounts(text));
      removable_.clear();
    }
    return table_;
  }

  bool IsRemovable(const std::string& device) {
    std::lock_guard lock(mutex_);
    const auto known = removable_.find(device);
    if (known != removable_.end()) return known->second;
    const bool removable = IsRemovableDevice(device);
    removable_.emplace(device, removable);
    return removable;
  }

 private:
  // A forked child shares the parent's open table and its change mark: it opens its own.
  void Reopen() {
    if (fd_ >= 0) close(fd_);
    fd_ = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    owner_ = getpid();
    table_.reset();
  }

  bool ChangedSincePolled() const {
    pollfd table{fd_, POLLPRI, 0};
    return poll(&table, 1, 0) > 0 && (table.revents & (POLLPRI | POLLERR)) != 0;
  }

  std::mutex mutex_;
  int fd_ = -1;
  pid_t owner_ = 0;
  std::shared_ptr<const MountTable> table_;
  std::unordered_map<std::string, bool> removable_;
};

KeptMountTable& Kept() {
  static KeptMountTable* const kept = new KeptMountTable;  // outlives every static destructor
  return *kept;
}

std::shared_ptr<const MountTable> ReadMounts() { return Kept().Current(); }

bool Contains(std::string_view mount_point, std::string_view path) {
  if (mount_point == "/") return true;
  if (path.substr(0, mount_point.size()) != mount_point) return false;
  return path.size() == mount_point.size() || path[mount_point.size()] == '/';
}

// The innermost mount that holds the path (a canonical absolute path).
std::optional<MountEntry> MountHolding(const std::string& path) {
  const std::shared_ptr<const MountTable> table = ReadMounts();
  const MountEntry* best = nullptr;
  for (const MountEntry& entry : *table) {
    if (Contains(entry.mount_point, path) && (!best || entry.mount_point.size() >= best->mount_point.size())) {
      best = &entry;
    }
  }
  return best ? std::optional<MountEntry>(*best) : std::nullopt;
}

// Whether a device of the kept table is removable; a mount without a device is not, and asks
// nothing of the table.
bool IsKeptRemovable(const std::string& device) { return IsBlockDevice(device) && Kept().IsRemovable(device); }

using RemovableTest = bool (*)(const std::string& device);

UINT DriveTypeOf(const MountEntry& entry, RemovableTest is_removable = IsKeptRemovable) {
  static constexpr std::array<std::string_view, 14> kRemote = {
      "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs", "lustre",
      "fuse.sshfs", "fuse.rclone", "davfs"};
  const std::string_view type = entry.fs_type;
  if (std::find(kRemote.begin(), kRemote.end(), type) != kRemote.end()) return DRIVE_REMOTE;
  if (type == "iso9660" || type == "udf") return DRIVE_CDROM;
  if (type == "tmpfs" || type == "ramfs") return DRIVE_RAMDISK;
  return is_removable(entry.device) ? DRIVE_REMOVABLE : DRIVE_FIXED;
}

std::optional<std::string> CurrentFolder() {
  std::unique_ptr<char, decltype(&free)> folder(getcwd(nullptr, 0), &free);
  if (!folder) return std::nullopt;
  return std::string(folder.get());
}

UINT DriveTypeOfPath(LPCWSTR root) {
  if (!root) {
    const auto folder = CurrentFolder();
    const auto mount = folder ? MountHolding(*folder) : std::nullopt;
    return mount ? DriveTypeOf(*mount) : DRIVE_UNKNOWN;
  }
  std::unique_ptr<char, decltype(&free)> real(realpath(kp::WideToUtf8(root).c_str(), nullptr), &free);
  if (!real) return DRIVE_NO_ROOT_DIR;
  const auto mount = MountHolding(real.get());
  if (!mount || mount->mount_point != real.get()) return DRIVE_NO_ROOT_DIR;
  return DriveTypeOf(*mount);
}

// The absolute form of a path with its existing part's links resolved.
std::string RootOfMountPoint(std::string mount_point) {
  if (mount_point.empty() || mount_point.back() != '/') mount_point += '/';
  return mount_point;
}

std::string CanonicalPath(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  const fs::path canonical = fs::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : canonical).string();
}

}  // namespace

UINT GetDriveTypeW(LPCWSTR lpRootPathName) {
  try {
    return DriveTypeOfPath(lpRootPathName);
  } catch (...) {
    return DRIVE_UNKNOWN;
  }
}

BOOL GetVolumePathNameW(LPCWSTR lpszFileName, LPWSTR lpszVolumePathName, DWORD cchBufferLength) {
  if (!lpszFileName || !*lpszFileName || !lpszVolumePathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    const auto mount = MountHolding(CanonicalPath(kp::WideToUtf8(lpszFileName)));
    const std::wstring wide_root = kp::Utf8ToWide(RootOfMountPoint(mount ? mount->mount_point : "/"));
    if (wide_root.size() >= cchBufferLength) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return FALSE;
    }
    std::copy(wide_root.begin(), wide_root.end(), lpszVolumePathName);
    lpszVolumePathName[wide_root.size()] = L'\0';
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

namespace kp {

namespace {

std::vector<MountedVolume> VolumesOf(const std::vector<MountEntry>& entries, RemovableTest is_removable) {
  std::vector<MountedVolume> volumes;
  for (const MountEntry& entry : entries) {
    volumes.push_back(MountedVolume{Utf8ToWide(RootOfMountPoint(entry.mount_point)),
                                    DriveTypeOf(entry, is_removable), entry.source,
                                    IsBlockDevice(entry.device)});
  }
  return volumes;
}

}  // namespace

std::vector<MountedVolume> ParseMountInfo(std::string_view text) {
  std::istringstream table{std::string(text)};
  return VolumesOf(ParseMounts(table), IsRemovableDevice);
}

std::vector<MountedVolume> CurrentMountedVolumes() { return VolumesOf(*ReadMounts(), IsKeptRemovable); }

std::string ReadMountTableText(int fd) {
  std::string text;
  char block[16384];
  for (off_t offset = 0;;) {
    const ssize_t got = pread(fd, block, sizeof block, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(block, static_cast<size_t>(got));
    offset += got;
  }
}

}  // namespace kp
