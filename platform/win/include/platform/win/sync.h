// SPDX-License-Identifier: GPL-3.0-or-later
// Kernel objects and synchronisation with the Windows semantics: handles, waits for one or
// several objects, events, semaphores, mutexes (named ones shared by every process of the
// user), critical sections and interlocked operations, plus small RAII classes for our own
// code.
//
// Event and semaphore names are local to the process. A named mutex is one object among all
// processes of the user: a lock file under $XDG_RUNTIME_DIR/kelvo (else kelvo-<uid> in the
// temporary folder) held with an open-file-description lock, released by the kernel when
// its process dies.
#pragma once

#include <pthread.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/win/errors.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Results of the wait functions.
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED_0 = 0x00000080;
constexpr DWORD WAIT_ABANDONED = WAIT_ABANDONED_0;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// ReleaseSemaphore past the maximum count.

// Access rights; every handle here has full access, so they are accepted and ignored.
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;
constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
constexpr DWORD SEMAPHORE_MODIFY_STATE = 0x0002;
constexpr DWORD SEMAPHORE_ALL_ACCESS = 0x001F0003;

// Closes any kernel handle. Pseudo handles are accepted and stay valid.
extern "C" KPLATFORM_API BOOL CloseHandle(HANDLE hObject);

// DuplicateHandle options.
constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x00000001;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x00000002;

// A second handle to the object of hSourceHandle (a pseudo handle gives a real handle to the
// current process or thread); both name the same object, so a file's position and an event's
// state are shared. Only handles of this process exist: both process handles must name it
// (ERROR_INVALID_HANDLE otherwise). Access and inheritance are accepted and ignored.
// DUPLICATE_CLOSE_SOURCE closes the source handle, also when the duplication fails.
extern "C" KPLATFORM_API BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle,
                                              HANDLE hTargetProcessHandle, HANDLE* lpTargetHandle,
                                              DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions);

// Waits for an event, semaphore, mutex, thread or process. dwMilliseconds 0 only tests the
// state; INFINITE never times out. Returns WAIT_OBJECT_0, WAIT_ABANDONED (a mutex whose
// owner ended while holding it; the caller now owns it), WAIT_TIMEOUT or WAIT_FAILED.
extern "C" KPLATFORM_API DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// Waits for one of up to 64 objects (the lowest signalled index wins, and only that object
// is taken) or, with bWaitAll, for all of them at one instant.
extern "C" KPLATFORM_API DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                                      DWORD dwMilliseconds);

// A second create of a name returns the same object and sets ERROR_ALREADY_EXISTS; a name
// that belongs to an object of another kind fails with ERROR_INVALID_HANDLE.
extern "C" KPLATFORM_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                                             BOOL bInitialState, LPCWSTR lpName);
extern "C" KPLATFORM_API HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                                             BOOL bInitialState, LPCSTR lpName);
extern "C" KPLATFORM_API BOOL SetEvent(HANDLE hEvent);
extern "C" KPLATFORM_API BOOL ResetEvent(HANDLE hEvent);

extern "C" KPLATFORM_API HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount,
                                                 LONG lMaximumCount, LPCWSTR lpName);
// Fails with ERROR_TOO_MANY_POSTS when the count would pass the maximum.
extern "C" KPLATFORM_API BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LONG* lpPreviousCount);

// Mutexes are recursive for the owning thread. bInitialOwner is ignored when the named
// mutex existed already (in this or another process).
extern "C" KPLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                                             LPCWSTR lpName);
extern "C" KPLATFORM_API HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                                             LPCSTR lpName);
// Fails with ERROR_FILE_NOT_FOUND when no process has the mutex open.
extern "C" KPLATFORM_API HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// Fails with ERROR_NOT_OWNER when the calling thread does not own the mutex.
extern "C" KPLATFORM_API BOOL ReleaseMutex(HANDLE hMutex);

// A recursive lock for the threads of one process. Our own layout.
struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

extern "C" KPLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// The spin count is accepted and ignored; always TRUE.
extern "C" KPLATFORM_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection,
                                                                    DWORD dwSpinCount);
extern "C" KPLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
extern "C" KPLATFORM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
extern "C" KPLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
extern "C" KPLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// Interlocked operations, sequentially consistent. Increment and Decrement return the new
// value, Exchange and ExchangeAdd the old one, CompareExchange the value found.
extern "C" inline LONG InterlockedIncrement(LONG volatile* Addend) {
  return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}
extern "C" inline LONG InterlockedDecrement(LONG volatile* Addend) {
  return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}
extern "C" inline LONG InterlockedExchange(LONG volatile* Target, LONG Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
extern "C" inline LONG InterlockedExchangeAdd(LONG volatile* Addend, LONG Value) {
  return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
extern "C" inline LONG InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comparand) {
  __atomic_compare_exchange_n(Destination, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comparand;
}
extern "C" inline PVOID InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange,
                                                          PVOID Comparand) {
  __atomic_compare_exchange_n(Destination, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return Comparand;
}

namespace kp {

// A recursive lock; the owning thread may enter it again and leaves it as often.
class KPLATFORM_API CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter();
  bool TryEnter();
  void Leave();
  CRITICAL_SECTION& Native() { return section_; }

 private:
  CRITICAL_SECTION section_;
};

// Holds a critical section for the lifetime of the object.
class ScopedLock {
 public:
  explicit ScopedLock(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  explicit ScopedLock(CriticalSection& section) : ScopedLock(section.Native()) {}
  ~ScopedLock() { LeaveCriticalSection(&section_); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CRITICAL_SECTION& section_;
};

// An event object owned by the instance; Handle() can be passed to WaitForMultipleObjects.
// When the handle cannot be made (no memory), Handle() is null and every call fails.
class KPLATFORM_API Event {
 public:
  enum class Mode { kManualReset, kAutoReset };

  explicit Event(Mode mode, bool signalled = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  bool Set();
  bool Reset();
  // True when the event was signalled within `milliseconds` (an auto-reset event is reset).
  bool Wait(DWORD milliseconds = INFINITE);
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};

// A counting semaphore owned by the instance, like Event.
class KPLATFORM_API Semaphore {
 public:
  Semaphore(LONG initial_count, LONG maximum_count);
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // False when the count would pass the maximum.
  bool Release(LONG count = 1);
  // True when a unit was taken within `milliseconds`.
  bool Wait(DWORD milliseconds = INFINITE);
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};

// A second reason to end a wait for kernel objects, such as a thread's message queue.
// `wake_fd` is an eventfd that the wait writes whenever one of its objects changes, so that
// `sleep` only has to block until the fd is readable or `timeout_ms` (-1: no limit) passes.
// `ready` consumes the fd's pending wake-ups and says whether the source is ready. Neither throws.
struct WaitAlso {
  int wake_fd = -1;
  std::function<bool()> ready;
  std::function<void(int timeout_ms)> sleep;
};

// WaitForMultipleObjects that also ends when `also` is ready: then it returns
// WAIT_OBJECT_0 + count, or, with wait_all, WAIT_OBJECT_0 once every object and `also` are
// ready together. `count` may be 0; at most MAXIMUM_WAIT_OBJECTS - 1.
KPLATFORM_API DWORD WaitForObjectsOrSource(DWORD count, const HANDLE* handles, bool wait_all, DWORD milliseconds,
                                           const WaitAlso& also);

// The user's private folder for runtime files (named mutexes, temporary files of helper
// programs): $XDG_RUNTIME_DIR/kelvo, else kelvo-<uid> in the temporary folder, made with mode
// 0700. Nothing (last error ERROR_ACCESS_DENIED) when it is not a folder of this user that
// only this user can enter.
KPLATFORM_API std::optional<std::string> PrivateRuntimeFolder();

}  // namespace kp
