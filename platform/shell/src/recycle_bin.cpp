// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/recycle_bin.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include "platform/com/hresult.h"
#include "platform/shell/special_folders.h"
#include "platform/win/text.h"
#include "platform/win/tree_size.h"

namespace {

namespace fs = std::filesystem;

fs::path DataHome() { return fs::path(kp::WideToUtf8(kp::shell::DataHomeFolder())); }

std::optional<dev_t> Device(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_dev;
}

// The top folder of the volume that holds the path: the last folder up whose parent lies on
// another volume.
fs::path VolumeTop(fs::path path) {
  const std::optional<dev_t> device = Device(path);
  while (path.has_parent_path() && path.parent_path() != path && Device(path.parent_path()) == device) {
    path = path.parent_path();
  }
  return path;
}

// The trash folder of the volume holding the path.
fs::path TrashOf(const fs::path& path) {
  const fs::path home = DataHome() / "Trash";
  if (Device(path) == Device(DataHome())) return home;
  const fs::path top = VolumeTop(path);
  const std::string uid = std::to_string(::getuid());
  struct stat shared {};
  if (::lstat((top / ".Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
    return top / ".Trash" / uid;
  }
  return top / (".Trash-" + uid);
}

// Whether the folder exists, or its nearest existing folder up lies on a writable volume that
// lets this user add entries.
bool CanHold(const fs::path& trash) {
  std::error_code error;
  if (fs::is_directory(trash, error)) return true;
  fs::path existing = trash.parent_path();
  while (!existing.empty() && !fs::exists(existing, error)) existing = existing.parent_path();
  struct statvfs volume {};
  return !existing.empty() && ::statvfs(existing.c_str(), &volume) == 0 && !(volume.f_flag & ST_RDONLY) &&
         ::access(existing.c_str(), W_OK | X_OK) == 0;
}

// The trash of the volume holding an existing path, when it exists or can be made there.
std::optional<fs::path> ExistingTrashOf(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(path, error)) return std::nullopt;
  fs::path trash = TrashOf(path);
  if (!CanHold(trash)) return std::nullopt;
  return trash;
}

}  // namespace

HRESULT SHQueryRecycleBinW(LPCWSTR pszRootPath, SHQUERYRBINFO* pSHQueryRBInfo) {
  if (!pSHQueryRBInfo || pSHQueryRBInfo->cbSize != sizeof(SHQUERYRBINFO)) return E_INVALIDARG;
  pSHQueryRBInfo->i64Size = pSHQueryRBInfo->i64NumItems = 0;
  try {
    const fs::path root = pszRootPath && *pszRootPath ? fs::path(kp::WideToUtf8(pszRootPath)) : DataHome();
    const std::optional<fs::path> trash = ExistingTrashOf(root);
    if (!trash) return E_FAIL;
    std::error_code error;
    const fs::path files = *trash / "files";
    if (!fs::is_directory(files, error)) return S_OK;
    for (const fs::directory_entry& entry : fs::directory_iterator(files, error)) {
      ++pSHQueryRBInfo->i64NumItems;
      pSHQueryRBInfo->i64Size += static_cast<int64_t>(kp::TreeFileBytes(entry.path()));
    }
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

namespace {

// Bytes other than the unreserved ones and '/' become "%XX".
std::string PercentEncoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The mount points of this process's view, their escapes ("\040" and the like) undone.
bool IsListedMountPoint(const fs::path& path) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    fields >> id >> parent >> device >> root >> point;
    std::string unescaped;
    for (size_t i = 0; i < point.size(); ++i) {
      if (point[i] == '\\' && i + 3 < point.size()) {
        unescaped += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        unescaped += point[i];
      }
    }
    if (fs::path(unescaped) == path) return true;
  }
  return false;
}

// A folder the process may own and use as a trash part: made 0700 when missing; an existing
// one must be a real folder (no link) of this user.
bool UsableFolder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

bool UsableTrash(const fs::path& trash) {
  std::error_code error;
  fs::create_directories(trash.parent_path(), error);
  return UsableFolder(trash) && UsableFolder(trash / "files") && UsableFolder(trash / "info");
}

// The path a record holds: absolute in the user's trash, relative to the volume's top in a
// volume's own trash.
std::string RecordedPath(const fs::path& trash, const fs::path& path) {
  const fs::path home = DataHome() / "Trash";
  if (trash == home) return path.string();
  return path.lexically_relative(VolumeTop(path.parent_path())).string();
}

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Creates the record exclusively under the first free name ("a.jpg", "a.2.jpg"...) and
// answers that name, or an empty one.
std::string CreateRecord(const fs::path& trash, const fs::path& path, int* error) {
  const std::string body = "[Trash Info]\nPath=" + PercentEncoded(RecordedPath(trash, path)) +
                           "\nDeletionDate=" + DeletionDate() + "\n";
  const std::string stem = path.stem().string(), extension = path.extension().string();
  for (int number = 1; number < 100000; ++number) {
    const std::string name =
        number == 1 ? path.filename().string() : stem + "." + std::to_string(number) + extension;
    const fs::path record = trash / "info" / (name + ".trashinfo");
    const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *error = errno;
      return {};
    }
    std::error_code taken;
    const bool ok = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size()) &&
                    !fs::exists(fs::symlink_status(trash / "files" / name, taken));
    ::close(fd);
    if (ok) return name;
    ::unlink(record.c_str());
  }
  *error = EEXIST;
  return {};
}

// The trash a path's entry goes to, when it can be used.
std::optional<fs::path> UsableTrashOf(const fs::path& path) {
  const fs::path trash = TrashOf(path.parent_path());
  if (UsableTrash(trash)) return trash;
  return std::nullopt;
}

}  // namespace

namespace kp::shell {

bool IsProtectedFolder(const std::wstring& path) {
  std::error_code error;
  const fs::path folder = fs::path(kp::WideToUtf8(path)).lexically_normal();
  fs::path canonical = fs::weakly_canonical(folder, error);
  if (error) canonical = folder;
  if (canonical.has_filename() == false && canonical.has_parent_path()) canonical = canonical.parent_path();
  if (canonical == canonical.root_path()) return true;
  if (const char* home = std::getenv("HOME"); home && *home && fs::weakly_canonical(home, error) == canonical) {
    return true;
  }
  // Only a folder can be a mount point worth refusing (a mounted file refuses its own delete),
  // so a file never costs a read of the mount table.
  struct stat self {}, parent {};
  if (::lstat(canonical.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
  if (::stat(canonical.parent_path().c_str(), &parent) == 0 && self.st_dev != parent.st_dev) return true;
  return IsListedMountPoint(canonical);
}

bool DeletePermanently(const std::wstring& path) {
  if (IsProtectedFolder(path)) return false;
  std::error_code error;
  fs::remove_all(fs::path(kp::WideToUtf8(path)), error);
  return !error;
}

bool HasTrash(const std::wstring& path) {
  try {
    return ExistingTrashOf(fs::path(kp::WideToUtf8(path))).has_value();
  } catch (...) {
    return false;
  }
}

TrashResult MoveToTrash(const std::wstring& widePath, int* error) {
  int ignored = 0;
  if (!error) error = &ignored;
  *error = 0;
  try {
    const fs::path path = fs::absolute(fs::path(kp::WideToUtf8(widePath))).lexically_normal();
    std::error_code missing;
    if (!fs::exists(fs::symlink_status(path, missing))) {
      *error = ENOENT;
      return TrashResult::kMissing;
    }
    if (IsProtectedFolder(widePath)) {
      *error = EPERM;
      return TrashResult::kRefused;
    }
    const std::optional<fs::path> trash = UsableTrashOf(path);
    if (!trash) {
      *error = errno ? errno : EXDEV;
      return TrashResult::kNoTrash;
    }
    const std::string name = CreateRecord(*trash, path, error);
    if (name.empty()) return TrashResult::kFailed;
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, (*trash / "files" / name).c_str(), RENAME_NOREPLACE) != 0) {
      *error = errno;
      ::unlink((*trash / "info" / (name + ".trashinfo")).c_str());
      return *error == EXDEV ? TrashResult::kNoTrash : TrashResult::kFailed;
    }
    return TrashResult::kTrashed;
  } catch (...) {
    *error = ENOMEM;
    return TrashResult::kFailed;
  }
}

bool ForgetTrashEntry(const std::wstring& formerPath) {
  try {
    const fs::path path = fs::absolute(fs::path(kp::WideToUtf8(formerPath))).lexically_normal();
    const fs::path files = path.parent_path();
    const fs::path trash = files.parent_path();
    if (files.filename() != "files" || path.filename().empty() || TrashOf(trash) != trash) return false;
    // An entry of that name back in place is another one, which keeps its record.
    std::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_type::not_found) return false;
    return ::unlink((trash / "info" / (path.filename().string() + ".trashinfo")).c_str()) == 0;
  } catch (...) {
    return false;
  }
}

bool RestoreFromTrash(const std::wstring& widePath) {
  try {
    const fs::path path = fs::absolute(fs::path(kp::WideToUtf8(widePath))).lexically_normal();
    const fs::path trash = TrashOf(path.parent_path());
    const fs::path top = VolumeTop(path.parent_path());
    std::error_code error;
    // Every trash names an entry after the file, made unique by what it adds after the name's
    // first part ("a.jpg", "a.2.jpg", "a.jpg_1"): only records of such names are read.
    const std::string name = path.filename().string();
    const std::string namePart = name.substr(0, name.find('.', 1));
    // The newest by deletion time, records of the same second by when they were written.
    std::optional<fs::path> newest;
    std::pair<std::string, fs::file_time_type> newestTime;
    for (const fs::directory_entry& entry : fs::directory_iterator(trash / "info", error)) {
      const std::string recordName = entry.path().filename().string();
      if (recordName.rfind(namePart, 0) != 0 || entry.path().extension() != ".trashinfo") continue;
      std::ifstream record(entry.path());
      std::string line, recorded, date;
      while (std::getline(record, line)) {
        if (line.rfind("Path=", 0) == 0) recorded = PercentDecoded(line.substr(5));
        if (line.rfind("DeletionDate=", 0) == 0) date = line.substr(13);
      }
      const fs::path original = fs::path(recorded).is_absolute() ? fs::path(recorded) : top / recorded;
      const std::pair<std::string, fs::file_time_type> time{date, entry.last_write_time(error)};
      if (original.lexically_normal() == path && (!newest || time > newestTime)) {
        newest = entry.path();
        newestTime = time;
      }
    }
    if (!newest) return false;
    const fs::path file = trash / "files" / newest->stem();
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) return false;
    fs::remove(*newest, error);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace kp::shell
