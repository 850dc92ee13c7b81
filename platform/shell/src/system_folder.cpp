// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/system_folder.h"

#include "platform/win/errors.h"
#include "platform/win/file_ops.h"

namespace {

// Marks an existing directory as a system folder by giving it the read-only attribute. Empty paths
// and non-directories go through FailInvalid, which sets the error code.
BOOL FailInvalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

BOOL PathMakeSystemFolderW(LPCWSTR path) {
  if (!path || !*path) return FailInvalid();
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FailInvalid();
  // A hidden directory becomes hidden and read-only; the directory bit is not passed on.
  const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  return SetFileAttributesW(path, kept | FILE_ATTRIBUTE_READONLY);
}
