// SPDX-License-Identifier: GPL-3.0-or-later
// The process's queue of background copies and moves: one runs at a time, the newest first;
// the others wait, or stay paused until the user queues or runs them again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

enum FileOperationState { FileOperationRunning = 0, FileOperationPaused = 1, FileOperationWaiting = 2,
                          FileOperationFinished = 3 };

// What the pause button of an operation's progress does.
enum FileOperationButtonAction { ButtonRunNow = 0, ButtonPause = 1, ButtonQueue = 2, ButtonNone = 3 };

class CFileOperationScheduler {
 public:
  // The process's scheduler, made on first use; it lives as long as the process.
  static CFileOperationScheduler& Instance();

  // A new operation runs at once; the running one, if any, waits. Answers its index.
  int Register();
  void Finish(int index);
  void Pause(int index);
  void Queue(int index);
  void RunNow(int index);
  int GetButtonAction(int index) const;
  FileOperationState GetState(int index) const;

  // Blocks while the operation is paused or waiting; false when cancel was set meanwhile.
  bool WaitUntilRunning(int index, const std::atomic<bool>& cancel);

 private:
  void Promote();  // the waiting entry with the highest index runs, else none

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<FileOperationState> states_;  // one per operation registered; never removed
  int running_ = -1;
};
