// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/file_sync_lock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/win/process.h"

namespace {

constexpr auto kWaitLimit = std::chrono::milliseconds(20000);

struct SyncState {
  std::mutex guard;
  std::condition_variable changed;
  int holds = 0;
  bool writing = false;
  DWORD owner = 0;  // the single thread that holds the lock, 0 when several do
};

SyncState& State() {
  static SyncState state;
  return state;
}

std::atomic<bool> g_disabled{false};
thread_local int t_holds = 0;  // the calling thread's share of the holds

}  // namespace

void KdaSyncLockFile(int forReading) {
  if (g_disabled) return;
  SyncState& state = State();
  const DWORD self = GetCurrentThreadId();
  std::unique_lock<std::mutex> hold(state.guard);
  if (forReading) {
    state.changed.wait_for(hold, kWaitLimit, [&] { return !state.writing || state.owner == self; });
  } else {
    // A writer waits until no other thread holds the lock; its own holds do not count.
    state.changed.wait_for(hold, kWaitLimit, [&] { return state.holds == t_holds; });
    state.writing = true;
  }
  ++state.holds;
  ++t_holds;
  state.owner = state.holds == t_holds ? self : 0;
}

void KdaSyncUnlockFile() {
  if (g_disabled || t_holds == 0) return;
  SyncState& state = State();
  const std::lock_guard<std::mutex> hold(state.guard);
  --t_holds;
  if (--state.holds == 0) {
    state.writing = false;
    state.owner = 0;
  }
  state.changed.notify_all();
}

void KdaFileSyncReadStart() { KdaSyncLockFile(1); }
void KdaFileSyncWriteStart() { KdaSyncLockFile(0); }
void KdaFileSyncEnd() { KdaSyncUnlockFile(); }

extern "C" KBA_API void KdaSyncDisableFileLocking(BOOL disable) { g_disabled = disable != FALSE; }
