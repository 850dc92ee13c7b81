// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/archive_medium.h"

#include <filesystem>
#include <system_error>

#include "kba/media/util.h"
#include "platform/win/text.h"

namespace {

using kba::media::WithTrailingSeparator;

// Whether `path` is `root` or lies below it.
bool IsBelow(const std::wstring& path, const std::wstring& root) {
  // The separator on both sides keeps `/mnt/usb2/x` from counting as below `/mnt/usb`. An empty
  // root contains nothing.
  return !root.empty() && WithTrailingSeparator(path).starts_with(WithTrailingSeparator(root));
}

bool IsDirectory(const std::wstring& path) {
  // With the error code overload a missing path gives false instead of an exception.
  std::error_code error;
  return std::filesystem::is_directory(kp::WideToUtf8(path), error);
}

}  // namespace

bool ArchiveMedium::SetMountPath(const std::wstring& root) {
  if (root.empty()) return false;
  const std::wstring archived = row.path;
  const bool archivedPlace = IsBelow(archived, root);
  if (IsMounted()) {
    if (!archivedPlace || mountPath_ == archived) return false;
    // Only reached with the archived place under the root, so the branch below sets the path
    // again.
    ClearMountPath();
  }
  if (archivedPlace) {
    mountPath_ = archived;
    return true;
  }
  // The longest tail of the archived path, element by element from the front, under the root.
  const std::wstring base = WithTrailingSeparator(root);
  // With `/media/a/pics` archived this tries `media/a/pics`, `a/pics`, then `pics`; the first
  // directory found is the longest tail.
  for (size_t start = archived.find_first_not_of(L"/\\"); start != std::wstring::npos && start < archived.size();) {
    const std::wstring tail = archived.substr(start);
    if (IsDirectory(base + tail)) {
      mountPath_ = base + tail;
      return true;
    }
    // After a trailing separator nothing is left, so the search gives npos and the loop ends.
    const size_t separator = archived.find_first_of(L"/\\", start);
    start = separator == std::wstring::npos ? std::wstring::npos : archived.find_first_not_of(L"/\\", separator);
  }
  mountPath_ = base;
  return true;
}

bool ArchiveMedium::IsMountedOn(const std::wstring& root) const { return IsMounted() && IsBelow(mountPath_, root); }
