// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/tree_size.h"

#include <sys/stat.h>

#include <system_error>

namespace fs = std::filesystem;

namespace kp {

uint64_t TreeFileBytes(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  if (S_ISREG(info.st_mode)) return static_cast<uint64_t>(info.st_size);
  if (!S_ISDIR(info.st_mode)) return 0;
  uint64_t size = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) size += TreeFileBytes(entry.path());
  return size;
}

}  // namespace kp
