// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/core_locks.h"

#include <array>

namespace {

constexpr size_t kLockCount = static_cast<size_t>(KimCoreLock::kRwzLibrary) + 1;

std::array<CRITICAL_SECTION, kLockCount> g_locks;

}  // namespace

CRITICAL_SECTION& KimGetCoreLock(KimCoreLock lock) { return g_locks[static_cast<size_t>(lock)]; }

void KimCreateCoreLocks() {
  for (CRITICAL_SECTION& lock : g_locks) InitializeCriticalSection(&lock);
}

void KimDeleteCoreLocks() {
  for (CRITICAL_SECTION& lock : g_locks) DeleteCriticalSection(&lock);
}
