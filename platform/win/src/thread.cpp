// SPDX-License-Identifier: GPL-3.0-or-later
// Threads: creation with a waitable handle and an exit code, ids, the pseudo handle of the
// calling thread, priorities, sleeping, and the per-thread record that abandons the mutexes
// a thread still owns when it ends.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/process.h"
#include "platform/win/src/kernel_objects.h"

namespace kp::kernel {

ThreadObject::ThreadObject(pid_t tid, unsigned suspend_count)
    : tid_(tid), suspend_count_(suspend_count), resume_gate_(true, suspend_count == 0) {}

DWORD ThreadObject::exit_code() const { return ended_ ? exit_code_ : STILL_ACTIVE; }

void ThreadObject::Finish(DWORD exit_code) {
  ended_ = true;
  exit_code_ = exit_code;
  WakeWaiters();
}

unsigned ThreadObject::Resume() {
  const unsigned previous = suspend_count_;
  if (suspend_count_ > 0 && --suspend_count_ == 0) resume_gate_.Set();
  return previous;
}

namespace {

// What the kernel layer keeps for the calling thread. Its destructor runs when the thread
// ends, however it was started.
class ThreadRecord {
 public:
  ~ThreadRecord() { Finish(0); }

  std::shared_ptr<ThreadObject> Self() {
    if (!self_) self_ = std::make_shared<ThreadObject>(CurrentThreadId());
    return self_;
  }
  void Attach(std::shared_ptr<ThreadObject> self) { self_ = std::move(self); }

  void Remember(std::shared_ptr<MutexObject> mutex) { owned_.push_back(std::move(mutex)); }
  void Forget(const MutexObject& mutex) {
    const auto found = std::find_if(owned_.begin(), owned_.end(), [&](const auto& m) { return m.get() == &mutex; });
    if (found != owned_.end()) owned_.erase(found);
  }

  // Abandons the mutexes the thread still owns, then signals the thread's handle, so that
  // a thread that waited for this one finds those mutexes free.
  void Finish(DWORD exit_code) {
    std::lock_guard lock(KernelLock());
    for (const auto& mutex : owned_) mutex->Abandon();
    owned_.clear();
    if (self_ && !self_->ended()) self_->Finish(exit_code);
  }

 private:
  std::shared_ptr<ThreadObject> self_;
  std::vector<std::shared_ptr<MutexObject>> owned_;  // owned now, each once
};

thread_local ThreadRecord t_record;

// What a new thread needs; it lives on the creating thread's stack until the new thread
// has counted `started` down.
struct ThreadLaunch {
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
  std::shared_ptr<ThreadObject> object;
  std::latch started{1};
};

void* ThreadMain(void* argument) {
  auto* launch = static_cast<ThreadLaunch*>(argument);
  const LPTHREAD_START_ROUTINE start = launch->start;
  LPVOID parameter = launch->parameter;
  const std::shared_ptr<ThreadObject> self = launch->object;
  {
    std::lock_guard lock(KernelLock());
    self->set_tid(CurrentThreadId());
  }
  t_record.Attach(self);
  launch->started.count_down();  // the launch record may be gone from here on

  Waitable* gate = &self->resume_gate();
  WaitForObjects({&gate, 1}, false, INFINITE);
  t_record.Finish(start(parameter));
  return nullptr;
}

// A detached thread with at least the system's default stack: a smaller stack saves
// nothing on Linux, where stack pages are only committed when touched.
int StartThread(ThreadLaunch& launch, SIZE_T stack_size) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  size_t default_size = 0;
  pthread_attr_getstacksize(&attributes, &default_size);
  if (stack_size > default_size) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    pthread_attr_setstacksize(&attributes, (stack_size + page - 1) / page * page);
  }
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, ThreadMain, &launch);
  pthread_attr_destroy(&attributes);
  return error;
}

// The nice value of the process when the library was loaded; thread priorities are
// offsets from it, as Windows thread priorities are relative to the process's class.
const int g_process_nice = getpriority(PRIO_PROCESS, 0);

std::optional<int> NiceFor(int priority) {
  struct Step {
    int priority;
    int nice_offset;
  };
  // IDLE and TIME_CRITICAL go to the ends of the nice range.
  static constexpr Step kSteps[] = {
      {THREAD_PRIORITY_IDLE, 40},         {THREAD_PRIORITY_LOWEST, 10},  {THREAD_PRIORITY_BELOW_NORMAL, 5},
      {THREAD_PRIORITY_NORMAL, 0},        {THREAD_PRIORITY_ABOVE_NORMAL, -5}, {THREAD_PRIORITY_HIGHEST, -10},
      {THREAD_PRIORITY_TIME_CRITICAL, -40},
  };
  for (const Step& step : kSteps) {
    if (step.priority == priority) return std::clamp(g_process_nice + step.nice_offset, -20, 19);
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<Object> CurrentThreadObject() { return t_record.Self(); }

void RememberOwnedMutex(std::shared_ptr<MutexObject> mutex) { t_record.Remember(std::move(mutex)); }

void ForgetOwnedMutex(const MutexObject& mutex) { t_record.Forget(mutex); }

}  // namespace kp::kernel

using kp::kernel::Guarded;
using kp::kernel::KernelLock;
using kp::kernel::ThreadObject;

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(kp::kernel::CurrentThreadId()); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Guarded<HANDLE>(nullptr, [&]() -> HANDLE {
    const unsigned suspend_count = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
    kp::kernel::ThreadLaunch launch{lpStartAddress, lpParameter, std::make_shared<ThreadObject>(0, suspend_count)};
    HANDLE handle = kp::kernel::InsertHandle(launch.object);
    if (!handle) return nullptr;
    if (kp::kernel::StartThread(launch, dwStackSize) != 0) {
      kp::kernel::CloseHandleEntry(handle);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    launch.started.wait();
    if (lpThreadId) *lpThreadId = static_cast<DWORD>(launch.object->tid());
    return handle;
  });
}

DWORD ResumeThread(HANDLE hThread) {
  return Guarded(static_cast<DWORD>(-1), [&] {
    auto thread = kp::kernel::LookupHandleAs<ThreadObject>(hThread);
    if (!thread) return static_cast<DWORD>(-1);
    std::lock_guard lock(KernelLock());
    return static_cast<DWORD>(thread->Resume());
  });
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Guarded(FALSE, [&] {
    auto thread = kp::kernel::LookupHandleAs<ThreadObject>(hThread);
    if (!thread) return FALSE;
    std::lock_guard lock(KernelLock());
    *lpExitCode = thread->exit_code();
    return TRUE;
  });
}

void Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  if (dwMilliseconds != INFINITE) {
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
    return;
  }
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

BOOL SwitchToThread() { return sched_yield() == 0 ? TRUE : FALSE; }

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  const auto nice = kp::kernel::NiceFor(nPriority);
  if (!nice) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Guarded(FALSE, [&] {
    auto thread = kp::kernel::LookupHandleAs<ThreadObject>(hThread);
    if (!thread) return FALSE;
    pid_t tid = 0;
    {
      std::lock_guard lock(KernelLock());
      thread->set_priority(nPriority);
      if (!thread->ended()) tid = thread->tid();
    }
    // A raise needs CAP_SYS_NICE; Windows would allow it, so a refusal is not reported.
    if (tid != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(tid), *nice);
    return TRUE;
  });
}

int GetThreadPriority(HANDLE hThread) {
  return Guarded(THREAD_PRIORITY_ERROR_RETURN, [&] {
    auto thread = kp::kernel::LookupHandleAs<ThreadObject>(hThread);
    if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard lock(KernelLock());
    return thread->priority();
  });
}
