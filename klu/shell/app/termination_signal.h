// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM ends the program the way the user's close does: the frame's close sequence runs on
// the window thread, so the window placement, the layouts and the options are written as at
// any other end. The signal handler itself only writes one byte into a non-blocking pipe; a
// watcher thread reads it and posts WM_CLOSE to the window it was given. A signal that comes
// before there is a window waits for one. A second SIGTERM ends the process at once, with the
// signal's default action, for a close that a question holds up.
#pragma once

#include <mutex>
#include <thread>

#include "platform/win/types.h"

class CTerminationWatch {
 public:
  CTerminationWatch() = default;
  ~CTerminationWatch();
  CTerminationWatch(const CTerminationWatch&) = delete;
  CTerminationWatch& operator=(const CTerminationWatch&) = delete;

  // Takes SIGTERM over for the process and starts the watcher; false when the pipe, the thread
  // or the handler could not be set up (SIGTERM then keeps its default action). One watch at a
  // time per process.
  bool Start();
  // The window the close goes to; null: none (a signal then waits). Any thread.
  void SetTarget(HWND window);
  // Gives SIGTERM its default action back and ends the watcher.
  void Stop();
  // Whether a SIGTERM arrived since Start.
  bool Signalled() const;

 private:
  void Watch();
  void PostCloseIfDue();

  mutable std::mutex mutex_;
  std::thread watcher_;
  HWND target_ = nullptr;
  bool signalled_ = false;
  bool posted_ = false;
  int signalRead_ = -1;
  int signalWrite_ = -1;
  int stopRead_ = -1;
  int stopWrite_ = -1;
};
