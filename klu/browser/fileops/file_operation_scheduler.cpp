// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/file_operation_scheduler.h"

#include <chrono>

// Keeps one state per operation in a list guarded by one lock, with running_ holding the index of
// the entry that runs, or -1. The index Register answers is the key to the other calls, and it
// stays valid because entries are never erased. Calls that change a state wake the threads blocked
// in WaitUntilRunning, which then look at their own entry again. When the running entry finishes
// or is paused, Promote picks its successor.
CFileOperationScheduler& CFileOperationScheduler::Instance() {
  static CFileOperationScheduler scheduler;
  return scheduler;
}

// The caller must already hold lock_, which is not recursive. The scan starts at the end, so
// waiting, waiting, finished makes index 1 run.
void CFileOperationScheduler::Promote() {
  running_ = -1;
  for (int i = static_cast<int>(states_.size()) - 1; i >= 0; --i) {
    if (states_[i] == FileOperationWaiting) {
      states_[i] = FileOperationRunning;
      running_ = i;
      break;
    }
  }
  changed_.notify_all();
}

int CFileOperationScheduler::Register() {
  std::lock_guard<std::mutex> hold(lock_);
  if (running_ >= 0) states_[running_] = FileOperationWaiting;
  states_.push_back(FileOperationRunning);
  running_ = static_cast<int>(states_.size()) - 1;
  changed_.notify_all();
  return running_;
}

void CFileOperationScheduler::Finish(int index) {
  std::lock_guard<std::mutex> hold(lock_);
  if (index < 0 || index >= static_cast<int>(states_.size())) return;
  // Read before the state is overwritten: finishing a paused or waiting entry must not displace
  // the one that runs.
  const bool wasRunning = states_[index] == FileOperationRunning;
  states_[index] = FileOperationFinished;
  if (wasRunning) Promote();
  changed_.notify_all();
}

void CFileOperationScheduler::Pause(int index) {
  std::lock_guard<std::mutex> hold(lock_);
  if (index < 0 || index >= static_cast<int>(states_.size())) return;
  states_[index] = FileOperationPaused;
  if (index == running_) Promote();
  changed_.notify_all();
}

void CFileOperationScheduler::Queue(int index) {
  std::lock_guard<std::mutex> hold(lock_);
  if (index < 0 || index >= static_cast<int>(states_.size())) return;
  states_[index] = FileOperationWaiting;
  // While another entry runs, the queued one just waits, even if its index is higher.
  if (running_ < 0) Promote();
  changed_.notify_all();
}

void CFileOperationScheduler::RunNow(int index) {
  std::lock_guard<std::mutex> hold(lock_);
  if (index < 0 || index >= static_cast<int>(states_.size())) return;
  // Demoting comes first, so that an index that already runs ends up running again.
  if (running_ >= 0) states_[running_] = FileOperationWaiting;
  states_[index] = FileOperationRunning;
  running_ = index;
  changed_.notify_all();
}

int CFileOperationScheduler::GetButtonAction(int index) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (index < 0 || index >= static_cast<int>(states_.size())) return ButtonNone;
  switch (states_[index]) {
    case FileOperationRunning: return ButtonPause;
    case FileOperationWaiting: return ButtonRunNow;
    case FileOperationPaused: {
      int notWaiting = 0;
      for (const FileOperationState state : states_) notWaiting += state != FileOperationWaiting;
      // With one entry running and this one paused the count is 2, so the button queues; with none
      // running it runs the entry at once.
      return running_ >= 0 && notWaiting != 1 ? ButtonQueue : ButtonRunNow;
    }
    default: return ButtonNone;
  }
}

FileOperationState CFileOperationScheduler::GetState(int index) const {
  std::lock_guard<std::mutex> hold(lock_);
  return index >= 0 && index < static_cast<int>(states_.size()) ? states_[index] : FileOperationFinished;
}

bool CFileOperationScheduler::WaitUntilRunning(int index, const std::atomic<bool>& cancel) {
  std::unique_lock<std::mutex> hold(lock_);
  while (!cancel && index >= 0 && index < static_cast<int>(states_.size()) &&
         (states_[index] == FileOperationPaused || states_[index] == FileOperationWaiting)) {
    // The cancel flag is set without the lock: look at it again now and then.
    changed_.wait_for(hold, std::chrono::milliseconds(50));
  }
  // True also comes back for a finished entry or an index out of range, since neither is waited
  // for.
  return !cancel;
}
