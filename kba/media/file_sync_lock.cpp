// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/file_sync_lock.h"

#include <shared_mutex>

namespace {

std::shared_mutex& SyncLock() {
  static std::shared_mutex lock;
  return lock;
}

thread_local int t_depth = 0;
thread_local bool t_writing = false;

}  // namespace

void KdaFileSyncReadStart() {
  if (t_depth++ > 0) return;
  SyncLock().lock_shared();
  t_writing = false;
}

void KdaFileSyncWriteStart() {
  if (t_depth++ > 0) return;
  SyncLock().lock();
  t_writing = true;
}

void KdaFileSyncEnd() {
  if (t_depth == 0 || --t_depth > 0) return;
  if (t_writing) {
    SyncLock().unlock();
  } else {
    SyncLock().unlock_shared();
  }
}
