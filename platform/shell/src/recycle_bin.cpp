// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/recycle_bin.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/com/hresult.h"
#include "platform/shell/special_folders.h"
#include "platform/win/text.h"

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

}  // namespace

HRESULT SHQueryRecycleBinW(LPCWSTR pszRootPath, SHQUERYRBINFO* pSHQueryRBInfo) {
  if (!pSHQueryRBInfo || pSHQueryRBInfo->cbSize != sizeof(SHQUERYRBINFO)) return E_INVALIDARG;
  pSHQueryRBInfo->i64Size = pSHQueryRBInfo->i64NumItems = 0;
  try {
    const fs::path root = pszRootPath && *pszRootPath ? fs::path(kp::WideToUtf8(pszRootPath)) : DataHome();
    std::error_code error;
    if (!fs::exists(root, error)) return E_FAIL;
    const fs::path trash = TrashOf(root);
    if (!CanHold(trash)) return E_FAIL;
    const fs::path files = trash / "files";
    if (!fs::is_directory(files, error)) return S_OK;
    for (const fs::directory_entry& entry : fs::directory_iterator(files, error)) {
      ++pSHQueryRBInfo->i64NumItems;
      if (entry.is_regular_file(error)) {
        pSHQueryRBInfo->i64Size += static_cast<int64_t>(entry.file_size(error));
      } else if (entry.is_directory(error) && !entry.is_symlink(error)) {
        for (const fs::directory_entry& inner : fs::recursive_directory_iterator(entry.path(), error)) {
          if (inner.is_regular_file(error)) pSHQueryRBInfo->i64Size += static_cast<int64_t>(inner.file_size(error));
        }
      }
    }
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}
