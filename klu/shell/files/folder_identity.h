// SPDX-License-Identifier: GPL-3.0-or-later
// A folder as the file system knows it, whatever path leads there, so that walks that follow
// links can tell a folder they have been in already.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/win/text.h"

// The folder's device and inode.
using FolderIdentity = std::pair<dev_t, ino_t>;

// The identity of what the path leads to, links followed; nothing when it cannot be told.
inline std::optional<FolderIdentity> FolderIdentityOf(const std::wstring& path) {
  struct stat info {};
  if (stat(kp::WideToUtf8(path).c_str(), &info) != 0) return std::nullopt;
  return FolderIdentity{info.st_dev, info.st_ino};
}
