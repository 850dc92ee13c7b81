// SPDX-License-Identifier: GPL-3.0-or-later
// The lock shared by every thread and process of the suite around each access to a
// disk-cache file: a named mutex, made on first use and waited for without limit. It nests on
// one thread. A process that dies holding it frees it.
#pragma once

void KdaCacheFilesLock();
void KdaCacheFilesUnlock();

// Holds the lock for its scope.
class KdaCacheFilesGuard {
 public:
  KdaCacheFilesGuard() { KdaCacheFilesLock(); }
  ~KdaCacheFilesGuard() { KdaCacheFilesUnlock(); }
  KdaCacheFilesGuard(const KdaCacheFilesGuard&) = delete;
  KdaCacheFilesGuard& operator=(const KdaCacheFilesGuard&) = delete;
};
