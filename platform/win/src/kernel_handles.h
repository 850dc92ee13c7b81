// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel-object layer. A HANDLE value indexes a lock-protected table of
// reference-counted objects, so a closed or stale handle is recognised and never
// dereferenced. Waitable objects keep their state under one process-wide kernel lock;
// a waiting thread registers one waiter record on every object of its wait and sleeps on
// that record's condition variable until one of them changes.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/sync.h"
#include "platform/win/types.h"

namespace kp::kernel {

class Waitable;

// Anything a HANDLE can name. Other platform code derives its own handle objects
// from it, so that CloseHandle and the stale-handle checks work for them too.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  // Non-null for the objects that the wait functions accept.
  virtual Waitable* AsWaitable() { return nullptr; }
};

// One blocked wait, registered on every object the thread waits for.
struct Waiter {
  std::condition_variable wake;
  // An eventfd also written on every wake-up, for waits that sleep in poll() instead; -1: none.
  int wake_fd = -1;
};

// How a wait took an object: normally, or as a mutex whose owner ended while holding it.
enum class Acquisition { kTaken, kAbandoned };

// Events, semaphores, mutexes, threads and processes. Every member function runs with
// KernelLock() held; `tid` is the kernel thread id of the waiting thread.
class Waitable : public Object {
 public:
  Waitable* AsWaitable() override { return this; }

  // Whether a wait by `tid` would be satisfied now.
  virtual bool IsReady(pid_t tid) const = 0;
  // Claims a ready object before it is taken. Only objects shared with other processes can
  // fail here (another process was quicker); a wait for all objects cancels the claims it
  // made when a later claim fails.
  virtual bool Reserve(pid_t /*tid*/) { return true; }
  virtual void CancelReservation(pid_t /*tid*/) {}
  // Takes a ready, reserved object for `tid`: resets an auto-reset event, counts a
  // semaphore down, makes the thread a mutex's owner.
  virtual Acquisition Acquire(pid_t tid) = 0;
  // Whether the state can change without a wake-up (by another process), so that a wait
  // has to look again now and then.
  virtual bool ChangesUnseen() const { return false; }

  void AddWaiter(Waiter& waiter);
  void RemoveWaiter(Waiter& waiter);

 protected:
  // Wakes every thread whose wait includes this object.
  void WakeWaiters();

 private:
  std::vector<Waiter*> waiters_;
};

// Guards the state of every waitable object, so that a wait for several objects sees and
// takes all of them at one instant.
std::mutex& KernelLock();

// The calling thread's kernel thread id (gettid), which is also its Windows thread id.
pid_t CurrentThreadId();

// Adds an object to the handle table. Null with ERROR_NOT_ENOUGH_MEMORY when the table is full.
HANDLE InsertHandle(std::shared_ptr<Object> object);
// The object a handle names, pseudo handles included. Null with ERROR_INVALID_HANDLE for a
// null, closed or stale handle.
std::shared_ptr<Object> LookupHandle(HANDLE handle);
// Removes a handle from the table; false with ERROR_INVALID_HANDLE when it names nothing.
// Pseudo handles are accepted and stay valid.
bool CloseHandleEntry(HANDLE handle);

// As LookupHandle, but also null with ERROR_INVALID_HANDLE when the object is not a T.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  auto typed = std::dynamic_pointer_cast<T>(LookupHandle(handle));
  if (!typed) SetLastError(ERROR_INVALID_HANDLE);
  return typed;
}

// The objects behind the pseudo handles GetCurrentThread() and GetCurrentProcess().
std::shared_ptr<Object> CurrentThreadObject();
std::shared_ptr<Object> CurrentProcessObject();

// Waits until one object (or, with wait_all, every object at once) is ready and takes it.
// Returns WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i or WAIT_TIMEOUT; 0 ms only looks, INFINITE
// never times out. Takes the kernel lock itself.
DWORD WaitForObjects(std::span<Waitable* const> objects, bool wait_all, DWORD milliseconds);
// As WaitForObjects, but also ends when `also` is ready (see kp::WaitAlso).
DWORD WaitForObjectsAlso(std::span<Waitable* const> objects, bool wait_all, DWORD milliseconds,
                         const WaitAlso& also);

// Object names: events, semaphores and mutexes share one process-wide namespace. A null
// or empty name means "no name"; the "Local\" prefix names the same object as no prefix.
std::optional<std::string> ObjectName(LPCWSTR name);
std::optional<std::string> ObjectName(LPCSTR name);

struct NamedObject {
  std::shared_ptr<Object> object;  // null when `make` failed (the last error says why)
  bool existed = false;            // found in the table rather than made
};
// Finds the live object called `name`, or records the one that `make` returns. `make` runs
// under the name table's lock, so two threads never make the same name twice.
NamedObject FindOrCreateNamed(const std::string& name, const std::function<std::shared_ptr<Object>()>& make);

// Owns a file descriptor and closes it.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Runs the body of an exported function so that no exception leaves it: an allocation
// failure sets ERROR_NOT_ENOUGH_MEMORY, any other exception ERROR_GEN_FAILURE, and the
// function then returns `failure`.
template <class Result, class Body>
Result Guarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_GEN_FAILURE);
  }
  return failure;
}

}  // namespace kp::kernel
