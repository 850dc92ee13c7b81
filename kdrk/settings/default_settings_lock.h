// SPDX-License-Identifier: GPL-3.0-or-later
// The lock around every read, write or deletion of the user's default settings file. Each
// photo handed over starts another converter process, so the lock is an open-file-description
// lock on a lock file beside the default file, shared by all of them; inside one process the
// outermost holder takes it and nested holders on the same thread only count. A wait of more
// than 100 ms writes "Lock: <seconds>" to the debugger output.
#pragma once

namespace kdrk {

class DefaultSettingsLock {
 public:
  DefaultSettingsLock();
  ~DefaultSettingsLock();
  DefaultSettingsLock(const DefaultSettingsLock&) = delete;
  DefaultSettingsLock& operator=(const DefaultSettingsLock&) = delete;
};

}  // namespace kdrk
