// SPDX-License-Identifier: GPL-3.0-or-later
// Opening files with Windows share modes. Linux has no mandatory sharing, so the modes are
// kept among the suite's own processes with open-file-description locks on one byte far
// beyond any file's data: an open that writes takes that byte exclusively, an open that
// reads and denies writers takes it shared, and an open that lets others write takes
// nothing. A conflicting open fails with ERROR_SHARING_VIOLATION. Other programs are not
// held back by these locks.
#pragma once

#include <string>

#include "platform/win/src/kernel_handles.h"
#include "platform/win/types.h"

namespace kp {

// What an open asks for. Truncation happens only once the share lock is held, so a refused
// open never destroys the content that another open is reading.
struct SharedOpenRequest {
  bool read = false;
  bool write = false;
  bool append = false;
  bool create = false;             // create the file when it is missing
  bool fail_if_exists = false;     // with create: only a new file will do
  bool truncate = false;
  DWORD share_mode = 0;            // FILE_SHARE_READ | FILE_SHARE_WRITE
  bool folders = false;            // a folder opens too, read-only and without a share lock
};

struct SharedOpenResult {
  kernel::UniqueFd fd;
  bool existed = false;            // the file was there before the open
};

// Opens a regular file (or a device or pipe, without blocking on it) close-on-exec. On
// failure the descriptor is invalid and both the last error and errno are set; a folder is
// refused with ERROR_ACCESS_DENIED (errno EACCES) unless the request takes folders.
SharedOpenResult OpenShared(const std::string& path, const SharedOpenRequest& request);

}  // namespace kp
