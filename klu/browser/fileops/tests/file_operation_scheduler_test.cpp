// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/file_operation_scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Reads the states of operations 0 to count - 1, which works because Register hands out
// consecutive indices from 0.
std::vector<FileOperationState> States(const CFileOperationScheduler& scheduler, int count) {
  std::vector<FileOperationState> states;
  for (int i = 0; i < count; ++i) states.push_back(scheduler.GetState(i));
  return states;
}

constexpr FileOperationState R = FileOperationRunning, P = FileOperationPaused, W = FileOperationWaiting,
                             F = FileOperationFinished;

TEST(FileOperationScheduler, TheNewestRunsAndTheMostRecentWaitingOneFollows) {
  CFileOperationScheduler scheduler;
  EXPECT_EQ(scheduler.Register(), 0);
  EXPECT_EQ(scheduler.Register(), 1);
  EXPECT_EQ(scheduler.Register(), 2);
  // Each registration pushes the running operation back to waiting, so only the last of the three
  // runs.
  EXPECT_EQ(States(scheduler, 3), (std::vector{W, W, R}));
  EXPECT_EQ(scheduler.GetButtonAction(2), ButtonPause);
  EXPECT_EQ(scheduler.GetButtonAction(0), ButtonRunNow);

  scheduler.Pause(2);  // the most recent waiting one runs
  EXPECT_EQ(States(scheduler, 3), (std::vector{W, R, P}));
  EXPECT_EQ(scheduler.GetButtonAction(2), ButtonQueue);
  scheduler.RunNow(0);
  // Operation 1 had been running and goes back to waiting; the paused 2 is left alone.
  EXPECT_EQ(States(scheduler, 3), (std::vector{R, W, P}));
  scheduler.Finish(0);
  // The waiting 1 takes over, not the paused 2: a pause lasts until its own button ends it.
  EXPECT_EQ(States(scheduler, 3), (std::vector{F, R, P}));
  EXPECT_EQ(scheduler.GetButtonAction(0), ButtonNone);
  scheduler.Queue(2);  // someone runs: it waits
  EXPECT_EQ(States(scheduler, 3), (std::vector{F, R, W}));
  scheduler.Pause(1);  // the queued one runs
  EXPECT_EQ(States(scheduler, 3), (std::vector{F, P, R}));
  scheduler.Finish(2);
  // Nothing is waiting now, so no operation runs and 1 stays paused.
  EXPECT_EQ(States(scheduler, 3), (std::vector{F, P, F}));
  // Paused with nothing running: its button runs it.
  EXPECT_EQ(scheduler.GetButtonAction(1), ButtonRunNow);
  scheduler.Queue(1);
  // With nothing running, queueing starts the operation at once.
  EXPECT_EQ(States(scheduler, 3), (std::vector{F, R, F}));
}

TEST(FileOperationScheduler, AWaitingOperationGoesOnWhenTheRunningOneFinishesOrStopsWhenCancelled) {
  CFileOperationScheduler scheduler;
  const int first = scheduler.Register();
  const int second = scheduler.Register();
  std::atomic<bool> cancel{false}, ran{false};
  // The second registration has made the first one wait, so this call blocks until the state
  // changes.
  std::thread waiter([&] { ran = scheduler.WaitUntilRunning(first, cancel); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(ran);
  scheduler.Finish(second);
  waiter.join();
  EXPECT_TRUE(ran);

  // No other operation is left to finish, so only the cancel flag can end the next wait.
  scheduler.Pause(first);
  std::thread cancelled([&] { ran = scheduler.WaitUntilRunning(first, cancel); });
  cancel = true;
  cancelled.join();
  // ran was still true from the first wait, so false can only come from the cancelled one.
  EXPECT_FALSE(ran);
}

}  // namespace
