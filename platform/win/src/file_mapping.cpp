// SPDX-License-Identifier: GPL-3.0-or-later
// Read-only file mappings over mmap, and the SIGBUS-safe copy out of a view.
#include "platform/win/file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win/src/file_object.h"

namespace {

using kp::kernel::Guarded;
using kp::kernel::UniqueFd;

constexpr ULONGLONG kAllocationGranularity = 65536;

// A mapping keeps its own descriptor, so the file handle may be closed before views are made.
class MappingObject final : public kp::kernel::Object {
 public:
  MappingObject(UniqueFd fd, ULONGLONG size) : fd_(std::move(fd)), size_(size) {}

  int fd() const { return fd_.get(); }
  ULONGLONG size() const { return size_; }

 private:
  UniqueFd fd_;
  const ULONGLONG size_;
};

// The live views by base address, with their lengths for munmap.
class ViewTable {
 public:
  static ViewTable& Instance() {
    static ViewTable table;
    return table;
  }

  void Add(const void* base, size_t length) {
    std::lock_guard lock(mutex_);
    views_[base] = length;
  }

  // The length of the view at `base`, which is forgotten; 0 when there is none.
  size_t Remove(const void* base) {
    std::lock_guard lock(mutex_);
    const auto found = views_.find(base);
    if (found == views_.end()) return 0;
    const size_t length = found->second;
    views_.erase(found);
    return length;
  }

 private:
  std::mutex mutex_;
  std::map<const void*, size_t> views_;
};

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

constexpr ULONGLONG Join(DWORD high, DWORD low) { return (static_cast<ULONGLONG>(high) << 32) | low; }

// ---- The guarded copy ----

// Volatile: the signal handler reads it, so the stores around the copy must not be dropped.
thread_local sigjmp_buf* volatile t_copy_guard = nullptr;
struct sigaction g_previous_sigbus {};

// Passes a SIGBUS that no guarded copy caused to the handler that was there before ours.
void ForwardSigbus(int signal_number, siginfo_t* info, void* context) {
  if (g_previous_sigbus.sa_flags & SA_SIGINFO) {
    g_previous_sigbus.sa_sigaction(signal_number, info, context);
    return;
  }
  if (g_previous_sigbus.sa_handler == SIG_DFL || g_previous_sigbus.sa_handler == SIG_IGN) {
    // The faulting access runs again on return and now ends the process.
    signal(signal_number, SIG_DFL);
    return;
  }
  g_previous_sigbus.sa_handler(signal_number);
}

void OnSigbus(int signal_number, siginfo_t* info, void* context) {
  if (sigjmp_buf* guard = t_copy_guard) siglongjmp(*guard, 1);
  ForwardSigbus(signal_number, info, context);
}

// A handler left by a jump keeps its signal blocked: the next fault would end the process.
void UnblockSigbus() {
  sigset_t sigbus;
  sigemptyset(&sigbus);
  sigaddset(&sigbus, SIGBUS);
  pthread_sigmask(SIG_UNBLOCK, &sigbus, nullptr);
}

void InstallSigbusHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_sigaction = OnSigbus;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous_sigbus);
  });
}

}  // namespace

HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES /*lpAttributes*/, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName) {
  return Guarded(HANDLE{}, [&]() -> HANDLE {
    if (flProtect != PAGE_READONLY || lpName) return Fail(ERROR_NOT_SUPPORTED);
    const auto file = kp::kernel::LookupFile(hFile);
    if (!file) return nullptr;
    if (!file->readable()) return Fail(ERROR_ACCESS_DENIED);
    struct stat info {};
    if (fstat(file->fd(), &info) != 0) {
      kp::SetLastErrorFromErrno();
      return nullptr;
    }
    const auto file_size = static_cast<ULONGLONG>(info.st_size);
    const ULONGLONG asked = Join(dwMaximumSizeHigh, dwMaximumSizeLow);
    const ULONGLONG size = asked ? asked : file_size;
    if (size == 0) return Fail(ERROR_FILE_INVALID);
    if (size > file_size) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    UniqueFd fd(fcntl(file->fd(), F_DUPFD_CLOEXEC, 0));
    if (!fd.valid()) {
      kp::SetLastErrorFromErrno();
      return nullptr;
    }
    return kp::kernel::InsertHandle(std::make_shared<MappingObject>(std::move(fd), size));
  });
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  return Guarded(LPVOID{}, [&]() -> LPVOID {
    const auto mapping = kp::kernel::LookupHandleAs<MappingObject>(hFileMappingObject);
    if (!mapping) return nullptr;
    if (dwDesiredAccess != FILE_MAP_READ) return Fail(ERROR_ACCESS_DENIED);
    const ULONGLONG offset = Join(dwFileOffsetHigh, dwFileOffsetLow);
    if (offset % kAllocationGranularity != 0) return Fail(ERROR_MAPPED_ALIGNMENT);
    if (offset >= mapping->size()) return Fail(ERROR_ACCESS_DENIED);
    const ULONGLONG available = mapping->size() - offset;
    const ULONGLONG length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : available;
    if (length > available) return Fail(ERROR_ACCESS_DENIED);
    void* base = mmap(nullptr, length, PROT_READ, MAP_SHARED, mapping->fd(), static_cast<off_t>(offset));
    if (base == MAP_FAILED) {
      kp::SetLastErrorFromErrno();
      return nullptr;
    }
    ViewTable::Instance().Add(base, length);
    return base;
  });
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
  return Guarded(BOOL{FALSE}, [&]() -> BOOL {
    const size_t length = ViewTable::Instance().Remove(lpBaseAddress);
    if (length == 0) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    munmap(const_cast<void*>(lpBaseAddress), length);
    return TRUE;
  });
}

namespace kp {

bool CopyFromView(void* target, const void* view_bytes, size_t count) {
  InstallSigbusHandler();
  // The signal mask is not saved: that would cost a system call on every copy, and
  // readers copy in small pieces. Only the failure path, which leaves the handler by a
  // jump, needs to unblock SIGBUS again.
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) {
    t_copy_guard = nullptr;
    UnblockSigbus();
    return false;
  }
  t_copy_guard = &guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(target, view_bytes, count);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_copy_guard = nullptr;
  return true;
}

}  // namespace kp
