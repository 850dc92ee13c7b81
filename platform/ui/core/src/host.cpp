// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host.h"

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace kp::ui {
namespace {

std::atomic<QueueHost*> g_host{nullptr};

// The time left of a wait that began at `start`, for poll after an interruption.
int RemainingMs(std::chrono::steady_clock::time_point start, int timeout_ms) {
  if (timeout_ms < 0) return -1;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  return elapsed >= timeout_ms ? 0 : timeout_ms - static_cast<int>(elapsed);
}

}  // namespace

QueueHost* SetQueueHost(QueueHost* host) { return g_host.exchange(host); }

void PresentHostWaitingWindows() {
  if (QueueHost* const host = g_host.load()) host->PresentWaitingWindows();
}

bool WaitForQueueWork(int wake_fd, int timeout_ms) {
  QueueHost* const host = g_host.load();
  return host ? host->WaitForWork(wake_fd, timeout_ms) : PollWakeFd(wake_fd, timeout_ms);
}

bool PollWakeFd(int wake_fd, int timeout_ms) {
  const auto start = std::chrono::steady_clock::now();
  pollfd watched{wake_fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&watched, 1, RemainingMs(start, timeout_ms));
    if (ready > 0) return true;
    if (ready == 0) return false;
    // EINTR: a signal handler ran; wait for the rest. Other errors (a bad fd, no memory)
    // count as a wake-up, so the caller looks at its queue again.
    if (errno != EINTR) return true;
  }
}

}  // namespace kp::ui
