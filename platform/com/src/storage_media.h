// SPDX-License-Identifier: GPL-3.0-or-later
// The media a compound file lives on: a file opened with the suite's share locks, or an
// ILockBytes.
#pragma once

#include <memory>
#include <string>

#include "platform/com/src/compound_file.h"
#include "platform/com/storage.h"

namespace kp::com::cfb {

struct FileOpen {
  std::string path;
  bool write = false;
  DWORD share = 0;                // STGM_SHARE_* bits
  bool create = false;
  bool replace = false;           // with create: an existing file is emptied
  bool delete_on_release = false;
};

// Opens or creates the file; failures come as STG_E_* results.
HRESULT OpenFileMedium(const FileOpen& open, std::unique_ptr<Medium>& medium);
// A medium over the lock-bytes object, which it holds with a reference.
std::unique_ptr<Medium> LockBytesMedium(ILockBytes* bytes);

}  // namespace kp::com::cfb
