// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/cache_files_lock.h"

#include "platform/win/sync.h"

namespace {

constexpr wchar_t kCacheFilesMutexName[] = L"{3DF44632-0C5B-42fb-A570-0F1C495CA75C}";

HANDLE CacheFilesMutex() {
  // Made once and kept for the life of the process.
  static const HANDLE mutex = CreateMutexW(nullptr, FALSE, kCacheFilesMutexName);
  return mutex;
}

}  // namespace

void KdaCacheFilesLock() {
  if (HANDLE mutex = CacheFilesMutex()) WaitForSingleObject(mutex, INFINITE);
}

void KdaCacheFilesUnlock() {
  if (HANDLE mutex = CacheFilesMutex()) ReleaseMutex(mutex);
}
