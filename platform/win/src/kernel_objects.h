// SPDX-License-Identifier: GPL-3.0-or-later
// The waitable kernel objects behind the handles: events, semaphores, mutexes (local and
// shared between processes) and threads, and the per-thread record of owned mutexes that
// makes a mutex abandoned when its owner ends. Every member function that reads or changes
// an object's state runs with KernelLock() held.
#pragma once

#include <memory>
#include <string>

#include "platform/win/src/kernel_handles.h"

namespace kp::kernel {

class EventObject final : public Waitable {
 public:
  EventObject(bool manual_reset, bool signalled) : manual_reset_(manual_reset), signalled_(signalled) {}

  bool IsReady(pid_t) const override { return signalled_; }
  Acquisition Acquire(pid_t) override;
  void Set();
  void Reset() { signalled_ = false; }

 private:
  const bool manual_reset_;
  bool signalled_;
};

class SemaphoreObject final : public Waitable {
 public:
  SemaphoreObject(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}

  bool IsReady(pid_t) const override { return count_ > 0; }
  Acquisition Acquire(pid_t) override;
  // Adds `release` (> 0) to the count; false when that would pass the maximum.
  bool Release(LONG release, LONG* previous);

 private:
  LONG count_;
  const LONG maximum_;
};

// A mutex of this process. The owning thread may take it again and must release it as
// often; a thread that ends while owning it leaves it abandoned.
class MutexObject : public Waitable {
 public:
  bool IsReady(pid_t tid) const override { return owner_ == 0 || owner_ == tid; }
  Acquisition Acquire(pid_t tid) override;
  // Gives up one level of ownership; false when `tid` does not own the mutex.
  bool Release(pid_t tid);
  // The owner ended while holding the mutex: it is free, and its next owner is told.
  void Abandon();

 protected:
  pid_t owner() const { return owner_; }
  // Called when a thread becomes the owner; answers whether the mutex was abandoned.
  virtual bool TakeOwnership();
  // Called when the owner gives the mutex up, by release or by ending.
  virtual void GiveUpOwnership(bool abandoned);

 private:
  pid_t owner_ = 0;
  unsigned recursion_ = 0;
  bool abandoned_ = false;
};

// The mutex called `name` shared by the user's processes (named_mutex.cpp). Without
// `create` it opens only a mutex that some process has open. Null with the last error set
// on failure; `existed_elsewhere` tells whether another process had it open.
std::shared_ptr<MutexObject> OpenNamedMutex(const std::string& name, bool create, bool* existed_elsewhere);

class ThreadObject final : public Waitable {
 public:
  explicit ThreadObject(pid_t tid = 0, unsigned suspend_count = 0);

  bool IsReady(pid_t) const override { return ended_; }
  Acquisition Acquire(pid_t) override { return Acquisition::kTaken; }

  // Set by a new thread itself as it starts.
  void set_tid(pid_t tid) { tid_ = tid; }
  pid_t tid() const { return tid_; }
  bool ended() const { return ended_; }
  DWORD exit_code() const;
  int priority() const { return priority_; }
  void set_priority(int priority) { priority_ = priority; }

  // Marks the thread ended with its exit code and wakes its waiters.
  void Finish(DWORD exit_code);
  // Counts the suspension down; returns the previous count.
  unsigned Resume();
  // The gate a suspended thread waits at before it runs.
  EventObject& resume_gate() { return resume_gate_; }

 private:
  pid_t tid_;
  unsigned suspend_count_;
  EventObject resume_gate_;
  int priority_ = 0;
  bool ended_ = false;
  DWORD exit_code_ = 0;
};

// The calling thread's record (thread.cpp).
// Keeps a mutex that the calling thread has just come to own.
void RememberOwnedMutex(std::shared_ptr<MutexObject> mutex);
// Drops a mutex that the calling thread no longer owns.
void ForgetOwnedMutex(const MutexObject& mutex);

}  // namespace kp::kernel
