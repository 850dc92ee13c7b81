// SPDX-License-Identifier: GPL-3.0-or-later
// The object behind a file handle, for the calls that need its descriptor (file mappings).
#pragma once

#include <memory>

#include "platform/win/src/kernel_handles.h"

namespace kp::kernel {

class FileObject final : public Object {
 public:
  FileObject(UniqueFd fd, bool readable, bool writable)
      : fd_(std::move(fd)), readable_(readable), writable_(writable) {}

  int fd() const { return fd_.get(); }
  bool readable() const { return readable_; }
  bool writable() const { return writable_; }

 private:
  UniqueFd fd_;
  const bool readable_;
  const bool writable_;
};

// The file a handle names; null with ERROR_INVALID_HANDLE for anything else.
inline std::shared_ptr<FileObject> LookupFile(HANDLE handle) { return LookupHandleAs<FileObject>(handle); }

}  // namespace kp::kernel
