// SPDX-License-Identifier: GPL-3.0-or-later
// One archived medium: its Mediums row and where it is mounted now, if anywhere.
#pragma once

#include <string>

#include "kba/catalog/archive_records.h"
#include "kba/orv_unknown.h"

class ArchiveMedium final : public COrvUnknown<IUnknown, IID_IUnknown> {
 public:
  ArchiveMedium() { row.Init(); }

  // Mounts the medium on a volume that arrived at `root` (its mount point with a trailing
  // '/'). The volume may come back at another mount point than the one it was archived from:
  // the mount path is then the root followed by the longest tail of the archived path that
  // exists below the root (the root itself when none does). A medium that is mounted already
  // moves only when it comes back at its archived place. True when the mount path was set.
  bool SetMountPath(const std::wstring& root);
  // Whether the mount path is the root or lies below it (paths keep their case).
  bool IsMountedOn(const std::wstring& root) const;
  void ClearMountPath() { mountPath_.clear(); }
  bool IsMounted() const { return !mountPath_.empty(); }
  // Empty while the medium is not present.
  const std::wstring& mountPath() const { return mountPath_; }

  ADOBMediumRecord row;

 private:
  std::wstring mountPath_;
};
