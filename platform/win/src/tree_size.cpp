// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/tree_size.h"

#include <sys/stat.h>

#include <system_error>

namespace fs = std::filesystem;

namespace kp {

TreeContent TreeContentOf(const fs::path& path, const std::function<void(const fs::path&)>& examined) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  if (!S_ISDIR(info.st_mode)) return {S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0, 1};
  if (examined) examined(path);
  TreeContent content;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
    const TreeContent below = TreeContentOf(entry.path(), examined);
    content.bytes += below.bytes;
    content.files += below.files;
  }
  return content;
}

TreeContent TreeContentOf(const fs::path& path) { return TreeContentOf(path, nullptr); }

uint64_t TreeFileBytes(const fs::path& path) { return TreeContentOf(path).bytes; }

}  // namespace kp
