// SPDX-License-Identifier: GPL-3.0-or-later
// The removable-medium monitor: a thread that waits for changes of the mount table, compares
// it with the table it saw before and hands each change to the user-interface thread with a
// synchronous cross-thread call, where the events fire while the monitor waits.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "kba/media/removable_media.h"
#include "kba/media/removable_media_events.h"
#include "kba/media/removable_media_volumes.h"
#include "kba/thread_calls.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "platform/win/volumes.h"

namespace {

using kba::media::DriveSet;

constexpr DWORD kStopWaitMs = 3000;
constexpr char kKernelMountTable[] = "/proc/self/mountinfo";

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Shared by the monitor thread and the functions below, so that a thread left behind at
// stop still has it.
struct Monitor {
  Monitor(std::string table_path, bool kernel_table, DWORD ui)
      : path(std::move(table_path)),
        pollable(kernel_table),
        ui_thread(ui),
        table(pollable ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1),
        wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  bool Usable() const { return wake.get() >= 0 && (!pollable || table.get() >= 0); }

  // The kernel's table is read through the descriptor that is waited on; a file is opened
  // afresh, since it may have been replaced.
  std::string ReadTable() const {
    if (pollable) return kp::ReadMountTableText(table.get());
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file.get() < 0 ? std::string() : kp::ReadMountTableText(file.get());
  }

  void Wake() const {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake.get(), &one, sizeof one);
  }

  const std::string path;
  const bool pollable;  // the kernel's mount table, which signals a change with POLLPRI
  const DWORD ui_thread;
  const FileDescriptor table;
  const FileDescriptor wake;  // an eventfd: read again, or stop
  std::atomic<bool> stopping{false};
  kp::Event finished{kp::Event::Mode::kManualReset};
  kba::media::MountTable current;  // the table last seen; the monitor thread's after the start

  std::mutex mutex;
  std::set<std::wstring> watched;
};

std::mutex g_mutex;
std::shared_ptr<Monitor> g_monitor;

// The monitor's thread. Never destroyed: a process can end while the monitor runs (a library
// that ends it from its own code, with exit), and a running thread's object destroyed at the
// process's end turns that end into an abort.
std::thread& MonitorThread() {
  static auto* thread = new std::thread;
  return *thread;
}

std::shared_ptr<Monitor> RunningMonitor() {
  const std::lock_guard lock(g_mutex);
  return g_monitor;
}

// Blocks until the table may have changed or a wake-up came; false on a lasting failure.
bool WaitForChange(const Monitor& monitor) {
  pollfd fds[2] = {{monitor.wake.get(), POLLIN, 0}, {monitor.table.get(), POLLPRI, 0}};
  const nfds_t count = monitor.pollable ? 2 : 1;
  for (;;) {
    if (poll(fds, count, -1) >= 0) break;
    if (errno != EINTR) return false;
  }
  if (fds[0].revents & POLLIN) {
    uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t got = read(monitor.wake.get(), &wakes, sizeof wakes);
  }
  return true;
}

struct HandOverCall {
  DWORD change;
  const DriveSet* drives;
};

int RunHandOver(void* first, void*) {
  const auto* call = static_cast<const HandOverCall*>(first);
  return kba::media::DeliverMediumChange(call->change, *call->drives);
}

void HandOver(const Monitor& monitor, DWORD change, const DriveSet& drives) {
  if (drives.mask == 0) return;
  HandOverCall call{change, &drives};
  tcSyncCall(monitor.ui_thread, RunHandOver, nullptr, &call, nullptr);
}

void ReportChanges(Monitor& monitor, const kba::media::MountTable& mounted) {
  const auto changes = kba::media::DiffMountTables(monitor.current, mounted);
  DriveSet removed;
  for (const auto& volume : changes.removed) {
    removed.Add(kba::media::DriveSlotOf(volume.root), volume);
    const std::lock_guard lock(monitor.mutex);
    monitor.watched.erase(volume.root);
  }
  HandOver(monitor, kba::media::kMediumRemoveComplete, removed);
  DriveSet arrived;
  for (const auto& volume : changes.arrived) arrived.Add(kba::media::AssignDriveSlot(volume, mounted), volume);
  HandOver(monitor, kba::media::kMediumArrival, arrived);
}

void RunMonitor(const std::shared_ptr<Monitor>& monitor) {
  try {
    while (WaitForChange(*monitor) && !monitor->stopping) {
      kba::media::MountTable next = kba::media::ParseMountTable(monitor->ReadTable());
      ReportChanges(*monitor, next);
      monitor->current = std::move(next);
    }
  } catch (...) {
    // Out of memory: the monitor ends.
  }
  monitor->finished.Set();
}

BOOL StartMonitor(std::string path, bool kernel_table) {
  const std::lock_guard lock(g_mutex);
  if (g_monitor) return TRUE;
  try {
    auto monitor = std::make_shared<Monitor>(std::move(path), kernel_table, GetCurrentThreadId());
    if (!monitor->Usable()) return FALSE;
    monitor->current = kba::media::ParseMountTable(monitor->ReadTable());
    MonitorThread() = std::thread(RunMonitor, monitor);
    g_monitor = std::move(monitor);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

BOOL KdaMediumMonitorStart() { return StartMonitor(kKernelMountTable, true); }

BOOL KdaMediumMonitorStartFromFile(const char* mountinfoPath) {
  if (!mountinfoPath) return FALSE;
  return StartMonitor(mountinfoPath, false);
}

void KdaMediumMonitorRecheck() {
  if (const auto monitor = RunningMonitor()) monitor->Wake();
}

void KdaMediumMonitorStop() {
  std::shared_ptr<Monitor> monitor;
  std::thread thread;
  {
    const std::lock_guard lock(g_mutex);
    monitor = std::move(g_monitor);
    thread = std::move(MonitorThread());
  }
  if (!monitor) return;
  monitor->stopping = true;
  monitor->Wake();
  // The monitor may wait in a hand-over to this thread: run the calls while waiting.
  if (tcWaitForObjectAndProcessCallsTimeOut(monitor->finished.Handle(), kStopWaitMs)) {
    thread.join();
  } else {
    thread.detach();
  }
}

BOOL KdaMediumWatchDrive(wchar_t letter) {
  const auto monitor = RunningMonitor();
  const auto volume = kba::media::VolumeOfDriveSlot(kba::media::DriveSlotOfLetter(letter));
  if (!monitor || !volume) return FALSE;
  try {
    const std::lock_guard lock(monitor->mutex);
    monitor->watched.insert(volume->root);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}
