// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/settings/default_settings_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "kdrk/settings/param_lib.h"
#include "platform/win/debug_output.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

constexpr double kReportedWaitSeconds = 0.1;

// Built on first use, so a lock taken during static initialisation finds it ready. It is recursive
// because one thread may build a second DefaultSettingsLock while it still holds the first.
std::recursive_mutex& ProcessLock() {
  static std::recursive_mutex lock;
  return lock;
}

thread_local int t_depth = 0;
thread_local int t_fd = -1;

// Takes the lock file's exclusive lock, waiting for other processes; without a lock file the
// process lock alone serialises.
void LockFile() {
  const std::string path = kp::WideToUtf8(GetDefaultSettingsPath() + L".lock");
  t_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (t_fd < 0) return;
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  // The zeroed start and length cover the whole file. A signal may interrupt the wait, which then
  // starts again.
  while (fcntl(t_fd, F_OFD_SETLKW, &range) != 0 && errno == EINTR) {
  }
}

void UnlockFile() {
  // Closing the descriptor is what releases the lock, as it belongs to the open file description.
  if (t_fd >= 0) close(t_fd);
  t_fd = -1;
}

}  // namespace

DefaultSettingsLock::DefaultSettingsLock() {
  const auto start = std::chrono::steady_clock::now();
  ProcessLock().lock();
  if (t_depth++ == 0) LockFile();
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (waited <= kReportedWaitSeconds) return;
  char line[64];
  std::snprintf(line, sizeof(line), "Lock: %.3f\n", waited);
  OutputDebugStringA(line);
}

DefaultSettingsLock::~DefaultSettingsLock() {
  // Undone in reverse order: the file lock goes while this thread still holds the process lock.
  if (--t_depth == 0) UnlockFile();
  ProcessLock().unlock();
}

}  // namespace kdrk
