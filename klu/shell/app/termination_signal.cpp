// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/app/termination_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ui/queue.h"
#include "platform/ui/user.h"

namespace {

// The pipe's write end and the signals seen; the handler touches nothing else.
volatile sig_atomic_t g_writeEnd = -1;
volatile sig_atomic_t g_signals = 0;

void OnTerminate(int number) {
  const sig_atomic_t seen = g_signals;
  g_signals = seen + 1;
  if (seen > 0) {
    // The close did not end the program in time: the default action does.
    signal(number, SIG_DFL);
    raise(number);
    return;
  }
  const int saved = errno;
  const char byte = 't';
  const int end = g_writeEnd;
  if (end >= 0) (void)!write(end, &byte, 1);
  errno = saved;
}

void Close(int& end) {
  if (end >= 0) close(end);
  end = -1;
}

}  // namespace

CTerminationWatch::~CTerminationWatch() { Stop(); }

bool CTerminationWatch::Start() {
  if (watcher_.joinable()) return false;
  int signalPipe[2] = {-1, -1};
  int stopPipe[2] = {-1, -1};
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  if (pipe2(stopPipe, O_CLOEXEC) != 0) {
    close(signalPipe[0]);
    close(signalPipe[1]);
    return false;
  }
  signalRead_ = signalPipe[0];
  signalWrite_ = signalPipe[1];
  stopRead_ = stopPipe[0];
  stopWrite_ = stopPipe[1];
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = posted_ = false;
  }
  g_signals = 0;
  g_writeEnd = signalWrite_;
  watcher_ = std::thread([this] { Watch(); });
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGTERM, &action, nullptr) != 0) {
    Stop();
    return false;
  }
  return true;
}

void CTerminationWatch::Stop() {
  if (!watcher_.joinable()) return;
  signal(SIGTERM, SIG_DFL);
  g_writeEnd = -1;
  const char byte = 's';
  (void)!write(stopWrite_, &byte, 1);
  watcher_.join();
  Close(stopRead_);
  Close(stopWrite_);
  // Both ends of the signal pipe stay open: a handler that started before the default action
  // came back may still write, and must neither write into a descriptor reused meanwhile nor
  // into a pipe without a reader (which would raise SIGPIPE).
  signalRead_ = -1;
  signalWrite_ = -1;
  const std::lock_guard<std::mutex> lock(mutex_);
  target_ = nullptr;
}

void CTerminationWatch::SetTarget(HWND window) {
  const std::lock_guard<std::mutex> lock(mutex_);
  target_ = window;
  PostCloseIfDue();
}

bool CTerminationWatch::Signalled() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return signalled_;
}

void CTerminationWatch::Watch() {
  for (;;) {
    pollfd ends[2] = {{signalRead_, POLLIN, 0}, {stopRead_, POLLIN, 0}};
    if (poll(ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (ends[1].revents != 0) return;
    if (ends[0].revents == 0) continue;
    char bytes[16];
    while (read(signalRead_, bytes, sizeof bytes) > 0) {
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
    PostCloseIfDue();
  }
}

// With the mutex held: one close, once there is both a signal and a window.
void CTerminationWatch::PostCloseIfDue() {
  if (!signalled_ || posted_ || target_ == nullptr) return;
  posted_ = PostMessageW(target_, WM_CLOSE, 0, 0) != FALSE;
}
