// SPDX-License-Identifier: GPL-3.0-or-later
// Handles, waits, events, semaphores, mutexes and critical sections.
#include "platform/win/sync.h"

#include <algorithm>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/process.h"
#include "platform/win/src/kernel_objects.h"

namespace kp::kernel {

// Implements the Win32 handle, wait and synchronisation calls over reference-counted kernel
// objects, plus small owning classes in kp. Calls that change an object look it up by handle, take
// KernelLock and then alter its state; a change that can let a waiter through ends in WakeWaiters.
// Waits go through WaitForHandles, which turns handles into objects for the wait functions.
// Acquire does not test readiness itself, so it must run under the same lock hold in which the
// object was found ready. Critical sections stand apart, as plain pthread mutexes without a
// handle.
Acquisition EventObject::Acquire(pid_t) {
  // An auto-reset event lets one acquisition through per signal; a manual-reset one stays
  // signalled until it is reset.
  if (!manual_reset_) signalled_ = false;
  return Acquisition::kTaken;
}

void EventObject::Set() {
  signalled_ = true;
  WakeWaiters();
}

Acquisition SemaphoreObject::Acquire(pid_t) {
  --count_;
  return Acquisition::kTaken;
}

bool SemaphoreObject::Release(LONG release, LONG* previous) {
  // Compares with the room left rather than adding first, which could overflow LONG. With a
  // maximum of 5 and a count of 3, releasing 2 gives 5, while releasing 3 fails and leaves both
  // the count and *previous untouched.
  if (release > maximum_ - count_) return false;
  if (previous) *previous = count_;
  count_ += release;
  WakeWaiters();
  return true;
}

Acquisition MutexObject::Acquire(pid_t tid) {
  // A thread that already owns the mutex only goes one level deeper, and each level needs its own
  // Release.
  if (owner_ == tid) {
    ++recursion_;
    return Acquisition::kTaken;
  }
  const bool abandoned = TakeOwnership();
  owner_ = tid;
  recursion_ = 1;
  // Recorded once per ownership, not per level; the last Release undoes it with ForgetOwnedMutex.
  RememberOwnedMutex(std::static_pointer_cast<MutexObject>(shared_from_this()));
  return abandoned ? Acquisition::kAbandoned : Acquisition::kTaken;
}

bool MutexObject::Release(pid_t tid) {
  // An owner_ of 0 means unowned, so without the second test a tid of 0 would match a free mutex
  // and take recursion_ below zero.
  if (owner_ != tid || tid == 0) return false;
  if (--recursion_ > 0) return true;
  GiveUpOwnership(false);
  owner_ = 0;
  ForgetOwnedMutex(*this);
  WakeWaiters();
  return true;
}

// Frees the mutex at any recursion depth without checking the owner, and marks it so that the next
// owner learns of it. Unlike Release, it does not call ForgetOwnedMutex.
void MutexObject::Abandon() {
  GiveUpOwnership(true);
  owner_ = 0;
  recursion_ = 0;
  WakeWaiters();
}

// Reads and clears the mark, so just the first new owner after an Abandon gets kAbandoned. That
// thread does own the mutex; later ones get kTaken.
bool MutexObject::TakeOwnership() {
  const bool abandoned = abandoned_;
  abandoned_ = false;
  return abandoned;
}

void MutexObject::GiveUpOwnership(bool abandoned) { abandoned_ = abandoned; }

}  // namespace kp::kernel

namespace {

using kp::kernel::Guarded;
using kp::kernel::KernelLock;

// Makes a handle for an event or semaphore, named or not, and sets the last error the way
// Windows does: ERROR_ALREADY_EXISTS when the name existed, ERROR_SUCCESS otherwise.
template <class T, class Make>
HANDLE CreateLocalObject(const std::optional<std::string>& name, Make make) {
  std::shared_ptr<kp::kernel::Object> object;
  bool existed = false;
  if (name) {
    auto named = kp::kernel::FindOrCreateNamed(*name, make);
    if (!named.object) return nullptr;
    if (!std::dynamic_pointer_cast<T>(named.object)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    object = std::move(named.object);
    existed = named.existed;
  } else {
    object = make();
  }
  HANDLE handle = kp::kernel::InsertHandle(std::move(object));
  // Success is written too, because callers read the last error after a successful create to learn
  // whether the name existed. A failed insert keeps its own error.
  if (handle) SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE CreateEventCommon(BOOL manual_reset, BOOL initial_state, const std::optional<std::string>& name) {
  return CreateLocalObject<kp::kernel::EventObject>(name, [&]() -> std::shared_ptr<kp::kernel::Object> {
    return std::make_shared<kp::kernel::EventObject>(manual_reset != FALSE, initial_state != FALSE);
  });
}

// Gives a mutex to the calling thread when nobody owns it; false when it is taken.
bool TakeInitialOwnership(kp::kernel::MutexObject& mutex) {
  const pid_t tid = kp::kernel::CurrentThreadId();
  std::lock_guard lock(KernelLock());
  // The test, the reservation and Acquire share one lock hold, so no other thread of this process
  // can take the mutex between them.
  if (!mutex.IsReady(tid) || !mutex.Reserve(tid)) return false;
  mutex.Acquire(tid);
  return true;
}

// Finds or makes the mutex for a create or open call; null with the last error set.
std::shared_ptr<kp::kernel::MutexObject> NamedMutex(const std::string& name, bool create, bool& existed) {
  bool existed_elsewhere = false;
  auto named = kp::kernel::FindOrCreateNamed(
      name, [&]() -> std::shared_ptr<kp::kernel::Object> {
        return kp::kernel::OpenNamedMutex(name, create, &existed_elsewhere);
      });
  if (!named.object) return nullptr;
  auto mutex = std::dynamic_pointer_cast<kp::kernel::MutexObject>(named.object);
  if (!mutex) SetLastError(ERROR_INVALID_HANDLE);
  // An earlier mutex shows in either of two ways: FindOrCreateNamed already knew the name, or
  // OpenNamedMutex reported it through the flag while making the object.
  existed = named.existed || existed_elsewhere;
  return mutex;
}

// Initial ownership goes only to the creator. For a mutex that existed the request is dropped, so
// a caller that sees ERROR_ALREADY_EXISTS has to wait for the mutex before using what it protects.
HANDLE CreateMutexCommon(BOOL initial_owner, const std::optional<std::string>& name) {
  bool existed = false;
  auto mutex = name ? NamedMutex(*name, true, existed) : std::make_shared<kp::kernel::MutexObject>();
  if (!mutex) return nullptr;
  // Another process may take a new named mutex first; then it existed after all.
  if (initial_owner && !existed) existed = !TakeInitialOwnership(*mutex);
  HANDLE handle = kp::kernel::InsertHandle(mutex);
  if (handle) SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

DWORD WaitForHandles(std::span<const HANDLE> handles, bool wait_all, DWORD milliseconds,
                     const kp::WaitAlso* also = nullptr) {
  std::vector<std::shared_ptr<kp::kernel::Object>> objects;  // kept alive during the wait
  std::vector<kp::kernel::Waitable*> waitables;
  // Every handle is resolved before the wait starts, so one bad handle fails the whole call with
  // no object acquired.
  for (HANDLE handle : handles) {
    auto object = kp::kernel::LookupHandle(handle);
    kp::kernel::Waitable* waitable = object ? object->AsWaitable() : nullptr;
    if (!waitable) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
    waitables.push_back(waitable);
  }
  // A wait for all cannot take one object twice, so repeats are refused. They are compared by
  // object, not by handle: a handle and its duplicate clash. Sorting a copy brings equal pointers
  // together and leaves waitables in the caller's order. A wait for any one object lets repeats
  // through.
  if (wait_all) {
    auto sorted = waitables;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
  }
  return also ? kp::kernel::WaitForObjectsAlso(waitables, wait_all, milliseconds, *also)
              : kp::kernel::WaitForObjects(waitables, wait_all, milliseconds);
}

// Runs `change` on the event behind a handle under the kernel lock.
template <class Change>
BOOL ChangeEvent(HANDLE handle, Change change) {
  return Guarded(FALSE, [&] {
    auto event = kp::kernel::LookupHandleAs<kp::kernel::EventObject>(handle);
    if (!event) return FALSE;
    // The lookup comes before the lock; the shared pointer keeps the event alive if another thread
    // closes the handle meanwhile.
    std::lock_guard lock(KernelLock());
    change(*event);
    return TRUE;
  });
}

}  // namespace

BOOL CloseHandle(HANDLE hObject) {
  return Guarded(FALSE, [&] { return kp::kernel::CloseHandleEntry(hObject) ? TRUE : FALSE; });
}

// Works only within this process: both process handles must resolve to the same object as
// GetCurrentProcess. The new handle refers to the same object as the source, so state such as an
// event's signal is shared. The access and inherit arguments are ignored.
BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     HANDLE* lpTargetHandle, DWORD, BOOL, DWORD dwOptions) {
  return Guarded(FALSE, [&] {
    const bool close_source = (dwOptions & DUPLICATE_CLOSE_SOURCE) != 0;
    const auto self = kp::kernel::LookupHandle(GetCurrentProcess());
    const bool own_processes = kp::kernel::LookupHandle(hSourceProcessHandle) == self &&
                               kp::kernel::LookupHandle(hTargetProcessHandle) == self;
    std::shared_ptr<kp::kernel::Object> object = own_processes ? kp::kernel::LookupHandle(hSourceHandle) : nullptr;
    // The object was looked up first, so the shared pointer carries it to InsertHandle even if
    // this closes its last handle. The source stays closed when the insert fails.
    if (close_source && own_processes) kp::kernel::CloseHandleEntry(hSourceHandle);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    const HANDLE duplicate = kp::kernel::InsertHandle(std::move(object));
    if (!duplicate) return FALSE;
    if (lpTargetHandle) *lpTargetHandle = duplicate;
    return TRUE;
  });
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return Guarded(WAIT_FAILED, [&] { return WaitForHandles({&hHandle, 1}, false, dwMilliseconds); });
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  if (!lpHandles || nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return Guarded(WAIT_FAILED,
                 [&] { return WaitForHandles({lpHandles, nCount}, bWaitAll != FALSE, dwMilliseconds); });
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
  return Guarded<HANDLE>(nullptr, [&] {
    return CreateEventCommon(bManualReset, bInitialState, kp::kernel::ObjectName(lpName));
  });
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  return Guarded<HANDLE>(nullptr, [&] {
    return CreateEventCommon(bManualReset, bInitialState, kp::kernel::ObjectName(lpName));
  });
}

BOOL SetEvent(HANDLE hEvent) {
  return ChangeEvent(hEvent, [](kp::kernel::EventObject& event) { event.Set(); });
}

BOOL ResetEvent(HANDLE hEvent) {
  return ChangeEvent(hEvent, [](kp::kernel::EventObject& event) { event.Reset(); });
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName) {
  // Keeps the count between 0 and the maximum from the start, which the subtraction in
  // SemaphoreObject::Release relies on. Starting full, as with 2 of 2, is allowed.
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Guarded<HANDLE>(nullptr, [&] {
    return CreateLocalObject<kp::kernel::SemaphoreObject>(
        kp::kernel::ObjectName(lpName), [&]() -> std::shared_ptr<kp::kernel::Object> {
          return std::make_shared<kp::kernel::SemaphoreObject>(lInitialCount, lMaximumCount);
        });
  });
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LONG* lpPreviousCount) {
  // A negative release would pass the room check in SemaphoreObject::Release and lower the count,
  // so it is stopped here, as is zero.
  if (lReleaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Guarded(FALSE, [&] {
    auto semaphore = kp::kernel::LookupHandleAs<kp::kernel::SemaphoreObject>(hSemaphore);
    if (!semaphore) return FALSE;
    std::lock_guard lock(KernelLock());
    if (semaphore->Release(lReleaseCount, lpPreviousCount)) return TRUE;
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  });
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
  return Guarded<HANDLE>(nullptr, [&] { return CreateMutexCommon(bInitialOwner, kp::kernel::ObjectName(lpName)); });
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  return Guarded<HANDLE>(nullptr, [&] { return CreateMutexCommon(bInitialOwner, kp::kernel::ObjectName(lpName)); });
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR lpName) {
  return Guarded<HANDLE>(nullptr, [&]() -> HANDLE {
    const auto name = kp::kernel::ObjectName(lpName);
    if (!name) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    bool existed = false;
    auto mutex = NamedMutex(*name, false, existed);
    return mutex ? kp::kernel::InsertHandle(std::move(mutex)) : nullptr;
  });
}

BOOL ReleaseMutex(HANDLE hMutex) {
  return Guarded(FALSE, [&] {
    auto mutex = kp::kernel::LookupHandleAs<kp::kernel::MutexObject>(hMutex);
    if (!mutex) return FALSE;
    // Ownership belongs to the thread, not the handle: any handle to the mutex will do, but only
    // the owning thread can release it.
    const pid_t tid = kp::kernel::CurrentThreadId();
    std::lock_guard lock(KernelLock());
    if (mutex->Release(tid)) return TRUE;
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  });
}

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // Recursive, since a thread may enter a section it already holds; it must then leave as often as
  // it entered.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&lpCriticalSection->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD) {
  InitializeCriticalSection(lpCriticalSection);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { pthread_mutex_lock(&lpCriticalSection->mutex); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  return pthread_mutex_trylock(&lpCriticalSection->mutex) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { pthread_mutex_unlock(&lpCriticalSection->mutex); }

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { pthread_mutex_destroy(&lpCriticalSection->mutex); }

namespace kp {

DWORD WaitForObjectsOrSource(DWORD count, const HANDLE* handles, bool wait_all, DWORD milliseconds,
                             const WaitAlso& also) {
  // A count of 0 is allowed and waits on the source alone, and handles may then be null. The upper
  // bound is one handle lower than in WaitForMultipleObjects.
  if ((count > 0 && !handles) || count >= MAXIMUM_WAIT_OBJECTS || also.wake_fd < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return Guarded(WAIT_FAILED,
                 [&] { return WaitForHandles({handles, count}, wait_all, milliseconds, &also); });
}

CriticalSection::CriticalSection() { InitializeCriticalSection(&section_); }
CriticalSection::~CriticalSection() { DeleteCriticalSection(&section_); }
void CriticalSection::Enter() { EnterCriticalSection(&section_); }
bool CriticalSection::TryEnter() { return TryEnterCriticalSection(&section_) != FALSE; }
void CriticalSection::Leave() { LeaveCriticalSection(&section_); }

Event::Event(Mode mode, bool signalled)
    : handle_(CreateEventW(nullptr, mode == Mode::kManualReset, signalled, nullptr)) {}
Event::~Event() {
  if (handle_) CloseHandle(handle_);
}
bool Event::Set() { return SetEvent(handle_) != FALSE; }
bool Event::Reset() { return ResetEvent(handle_) != FALSE; }
// A timeout and a failed wait both come back as false. On an auto-reset event, true also means
// that the signal has been used up.
bool Event::Wait(DWORD milliseconds) { return WaitForSingleObject(handle_, milliseconds) == WAIT_OBJECT_0; }

Semaphore::Semaphore(LONG initial_count, LONG maximum_count)
    : handle_(CreateSemaphoreW(nullptr, initial_count, maximum_count, nullptr)) {}
Semaphore::~Semaphore() {
  if (handle_) CloseHandle(handle_);
}
bool Semaphore::Release(LONG count) { return ReleaseSemaphore(handle_, count, nullptr) != FALSE; }
// True means the count has gone down by one; a timeout or a failed wait gives false.
bool Semaphore::Wait(DWORD milliseconds) { return WaitForSingleObject(handle_, milliseconds) == WAIT_OBJECT_0; }

}  // namespace kp
