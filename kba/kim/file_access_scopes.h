// SPDX-License-Identifier: GPL-3.0-or-later
// Scopes around file access: the host's file-sync hooks around a read or a write, and the
// close of a file stream.
#pragma once

#include "kba/kim_settings.h"
#include "kba/kim_streams.h"

// Calls the read-start hook now and the access-end hook at the end of the scope.
class KimFileSyncReadScope {
 public:
  KimFileSyncReadScope() { KimFileSyncReadStart(); }
  ~KimFileSyncReadScope() { KimFileSyncAccessEnd(); }
  KimFileSyncReadScope(const KimFileSyncReadScope&) = delete;
  KimFileSyncReadScope& operator=(const KimFileSyncReadScope&) = delete;
};

// Calls the write-start hook now and the access-end hook at the end of the scope.
class KimFileSyncWriteScope {
 public:
  KimFileSyncWriteScope() { KimFileSyncWriteStart(); }
  ~KimFileSyncWriteScope() { KimFileSyncAccessEnd(); }
  KimFileSyncWriteScope(const KimFileSyncWriteScope&) = delete;
  KimFileSyncWriteScope& operator=(const KimFileSyncWriteScope&) = delete;
};

// Closes an opened file stream at the end of the scope.
class KimFileStreamScope {
 public:
  explicit KimFileStreamScope(tagSTREAMCB* stream) : stream_(stream) {}
  ~KimFileStreamScope() { KimCloseFileStream(stream_, 0); }
  KimFileStreamScope(const KimFileStreamScope&) = delete;
  KimFileStreamScope& operator=(const KimFileStreamScope&) = delete;

 private:
  tagSTREAMCB* stream_;
};
