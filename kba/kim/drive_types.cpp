// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/drive_types.h"

#include <climits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kba/kim_streams.h"
#include "platform/win/volumes.h"

namespace {

KimVolumeQueries g_queries = {GetDriveTypeW, GetVolumePathNameW};

// Drive types by volume root, and volume roots by the folder of the files met in it (finding
// the root reads the whole mount table, too slow to do for every photo of a folder). Threads
// may meet a volume at once, so the table has a lock.
class DriveTypeTable {
 public:
  static DriveTypeTable& Instance() {
    static DriveTypeTable table;
    return table;
  }

  // False when the volume cannot be found.
  bool RootOf(const wchar_t* path, std::wstring& root) {
    const std::wstring_view text(path);
    const size_t slash = text.rfind(L'/');
    const std::wstring folder(slash == std::wstring_view::npos ? std::wstring_view() : text.substr(0, slash + 1));
    {
      std::lock_guard lock(mutex_);
      const auto found = roots_.find(folder);
      if (found != roots_.end()) {
        root = found->second;
        return true;
      }
    }
    wchar_t asked[PATH_MAX];
    if (!g_queries.volume_path(path, asked, PATH_MAX)) return false;
    root = asked;
    std::lock_guard lock(mutex_);
    if (!folder.empty()) roots_.emplace(folder, root);
    return true;
  }

  // Other queries may place the folders on other volumes.
  void ForgetRoots() {
    std::lock_guard lock(mutex_);
    roots_.clear();
  }

  UINT TypeOf(const std::wstring& root) {
    {
      std::lock_guard lock(mutex_);
      const auto found = types_.find(root);
      if (found != types_.end()) return found->second;
    }
    // Asked outside the lock: two threads may both ask and store the same answer.
    const UINT type = g_queries.drive_type(root.c_str());
    std::lock_guard lock(mutex_);
    types_.emplace(root, type);
    return type;
  }

 private:
  std::mutex mutex_;
  std::map<std::wstring, UINT> types_;
  std::map<std::wstring, std::wstring> roots_;
};

// The path's folder one level out: the text up to the '/' before its trailing one.
std::optional<std::wstring> OuterFolder(const std::wstring& folder) {
  if (folder.size() < 2) return std::nullopt;
  const size_t cut = folder.rfind(L'/', folder.size() - 2);
  if (cut == std::wstring::npos) return std::nullopt;
  return folder.substr(0, cut + 1);
}

}  // namespace

KimVolumeQueries KimSetVolumeQueries(const KimVolumeQueries& queries) {
  const KimVolumeQueries previous = g_queries;
  g_queries = queries;
  DriveTypeTable::Instance().ForgetRoots();
  return previous;
}

UINT KimCachedDriveType(const wchar_t* path) {
  DriveTypeTable& table = DriveTypeTable::Instance();
  std::wstring root;
  if (!table.RootOf(path, root)) return DRIVE_UNKNOWN;
  return table.TypeOf(root);
}

UINT KimGetPathDriveType(const wchar_t* path) {
  if (!path) return DRIVE_UNKNOWN;
  try {
    std::wstring probe(path);
    if (probe.empty() || probe.back() != L'/') probe += L'/';
    UINT type = g_queries.drive_type(probe.c_str());
    while (type == DRIVE_NO_ROOT_DIR) {
      const auto outer = OuterFolder(probe);
      if (!outer) break;
      probe = *outer;
      type = g_queries.drive_type(probe.c_str());
    }
    return type;
  } catch (...) {
    return DRIVE_UNKNOWN;
  }
}
