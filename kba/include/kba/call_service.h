// SPDX-License-Identifier: GPL-3.0-or-later
// The cross-thread call service as a class, so that a program can keep an instance of its own
// beside the support library's (the library's functions of kba/thread_calls.h drive one
// object of it). Each attached thread has a record with its queue of calls and a manual-reset
// wake-up event that is signalled exactly while the queue holds calls; the event is set and
// reset only under the service lock, which guards the thread list and every queue. Calls run
// on their target thread outside the lock, in the order they were queued.
//
// The owner gives Start a WH_GETMESSAGE hook procedure of its own that passes its arguments
// to HookMessage of the same object.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <new>
#include <optional>

#include "kba/thread_calls.h"
#include "platform/ui/hooks.h"
#include "platform/ui/queue.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/tls.h"

namespace Kba {

// The thread message that wakes the main thread for its queued calls (both parameters 0).
constexpr UINT kTcWakeUpMessage = 0x8004;

class CallService {
 public:
  CallService() = default;
  CallService(const CallService&) = delete;
  CallService& operator=(const CallService&) = delete;

  // Reference-counted start: the first makes the calling thread the main thread and installs
  // `hook` on it. 1 on success or when running already, 0 when the slot or the hook fails.
  int Start(HOOKPROC hook) {
    if (++start_count_ > 1) return 1;
    const DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) return 0;
    wake_slot_ = slot;
    main_thread_ = GetCurrentThreadId();
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, hook, nullptr, main_thread_);
    return hook_ ? 1 : 0;
  }

  void Stop() {
    if (start_count_ == 0 || --start_count_ > 0) return;
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    TlsFree(wake_slot_.exchange(TLS_OUT_OF_INDEXES));
    main_thread_ = 0;
  }

  HHOOK hook() const { return hook_; }

  // The body of the owner's hook: runs the main thread's queued calls for the wake-up message
  // and passes every message on.
  LRESULT HookMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && message && message->message == kTcWakeUpMessage) ProcessCalls(0);
    return CallNextHookEx(hook_, code, wParam, lParam);
  }

  // Fails while the service is stopped, because the wake-up slot cannot be set then.
  bool Attach() {
    const DWORD self = GetCurrentThreadId();
    const kp::ScopedLock lock(lock_);
    if (const auto found = Find(self); found != threads_.end()) {
      ++found->attach_count;
      return true;
    }
    try {
      threads_.emplace_back(self);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const HANDLE wake = threads_.back().wake.Handle();
    if (wake && TlsSetValue(wake_slot_, wake)) return true;
    threads_.pop_back();
    return false;
  }

  // True when this removed the calling thread's record.
  bool Detach() {
    const kp::ScopedLock lock(lock_);
    const auto found = Find(GetCurrentThreadId());
    if (found == threads_.end() || --found->attach_count > 0) return false;
    TlsSetValue(wake_slot_, nullptr);
    DropCalls(*found);
    threads_.erase(found);
    return true;
  }

  // Queues proc for an attached thread, or runs it at once for the calling thread.
  bool AsyncCall(DWORD thread_id, TcCallProc proc, void* first, void* second) {
    if (!proc) return false;
    if (thread_id == GetCurrentThreadId()) {
      proc(first, second);
      return true;
    }
    if (!Queue(thread_id, CallEntry{proc, first, second, nullptr})) return false;
    // Lets the target run soon.
    Sleep(0);
    return true;
  }

  // Runs proc on the target and waits for it, serving the calling thread's own calls meanwhile
  // so two threads calling each other do not wait for each other.
  bool SyncCall(DWORD thread_id, TcCallProc proc, int* result, void* first, void* second) {
    if (!proc) return false;
    if (thread_id == GetCurrentThreadId()) {
      const int value = proc(first, second);
      if (result) *result = value;
      return true;
    }
    ProcessCalls(0);
    const kp::Event done(kp::Event::Mode::kAutoReset);
    if (!done.Handle()) return false;
    SyncWaiter waiter{result, done.Handle()};
    if (!Queue(thread_id, CallEntry{proc, first, second, &waiter})) return false;
    WaitForObject(done.Handle(), std::nullopt);
    return waiter.ran;
  }

  // 1 when a call for the calling thread is queued or arrives within `milliseconds`; runs
  // nothing. 0 for a thread that is not attached.
  int WaitForCall(DWORD milliseconds) const {
    const HANDLE wake = OwnWakeEvent();
    return wake && WaitForSingleObject(wake, milliseconds) == WAIT_OBJECT_0 ? 1 : 0;
  }

  // Runs the calling thread's queued calls; with wait set it serves them until RequestBreak.
  void ProcessCalls(int wait) {
    // The event is looked up again for every call: a call may detach the thread.
    while (WaitForCall(wait ? INFINITE : 0)) {
      const std::optional<CallEntry> entry = TakeCall();
      if (!entry) return;
      RunCall(*entry);
      if (TakeBreak()) return;
    }
  }

  void RequestBreak() {
    const kp::ScopedLock lock(lock_);
    if (const auto found = Find(GetCurrentThreadId()); found != threads_.end()) found->break_requested = true;
  }

  // Waits for the handle in slices of 50 ms and runs the calling thread's queued calls between
  // slices; window messages stay in the queue (a window that needs painting would otherwise
  // keep its WM_PAINT at the head of the queue and the wait would never end). Without a limit
  // it waits until the handle is signalled; with one it gives up once the slices, counted at
  // 50 ms whatever the calls took, pass the limit. An abandoned mutex counts as signalled (the
  // wait took it). True when the handle was signalled.
  bool WaitForObject(HANDLE handle, std::optional<DWORD> limit) {
    ProcessCalls(0);
    uint64_t elapsed = 0;
    for (;;) {
      const DWORD status = WaitForSingleObject(handle, kSliceMs);
      if (status == WAIT_OBJECT_0 || status == WAIT_ABANDONED) return true;
      if (status != WAIT_TIMEOUT) return false;
      ProcessCalls(0);
      elapsed += kSliceMs;
      if (limit && elapsed > *limit) return false;
    }
  }

 private:
  // Waiting threads look at their own queue at least this often.
  static constexpr DWORD kSliceMs = 50;

  // What a waiting SyncCall shares with the thread that serves or drops its call. It lives on
  // the caller's stack: the serving thread touches it last when it signals `done`.
  struct SyncWaiter {
    int* result;  // where the result goes, or null
    HANDLE done;  // auto-reset; signalled once the call ran or was dropped
    bool ran = false;
  };

  struct CallEntry {
    TcCallProc proc = nullptr;
    void* first = nullptr;
    void* second = nullptr;
    SyncWaiter* waiter = nullptr;  // null for an asynchronous call
  };

  struct ThreadRecord {
    explicit ThreadRecord(DWORD id) : thread_id(id) {}

    DWORD thread_id;
    std::deque<CallEntry> queue;  // appended at the back, taken from the front
    bool break_requested = false;
    kp::Event wake{kp::Event::Mode::kManualReset};
    int attach_count = 1;
  };

  using RecordList = std::list<ThreadRecord>;

  // Appends a call to the target's queue and wakes the target; false when the target is not
  // attached or the call cannot be stored.
  bool Queue(DWORD target, const CallEntry& entry) {
    {
      const kp::ScopedLock lock(lock_);
      const auto found = Find(target);
      if (found == threads_.end()) return false;
      try {
        found->queue.push_back(entry);
      } catch (const std::bad_alloc&) {
        return false;
      }
      found->wake.Set();
    }
    if (target == main_thread_) PostThreadMessageW(target, kTcWakeUpMessage, 0, 0);
    return true;
  }

  // Takes the calling thread's first queued call, keeping its wake-up event signalled exactly
  // while calls remain.
  std::optional<CallEntry> TakeCall() {
    const kp::ScopedLock lock(lock_);
    const auto found = Find(GetCurrentThreadId());
    if (found == threads_.end() || found->queue.empty()) return std::nullopt;
    const CallEntry entry = found->queue.front();
    found->queue.pop_front();
    if (found->queue.empty()) {
      found->wake.Reset();
    } else {
      found->wake.Set();
    }
    return entry;
  }

  // Whether a break was asked for the calling thread; the request is used up.
  bool TakeBreak() {
    const kp::ScopedLock lock(lock_);
    const auto found = Find(GetCurrentThreadId());
    if (found == threads_.end() || !found->break_requested) return false;
    found->break_requested = false;
    return true;
  }

  // The calling thread's wake-up event, null when it is not attached. Only the thread itself
  // closes its event (by detaching), so it may wait on it without the lock.
  HANDLE OwnWakeEvent() const { return static_cast<HANDLE>(TlsGetValue(wake_slot_)); }

  // Runs a taken call and hands its result to a waiting caller.
  static void RunCall(const CallEntry& entry) {
    const int result = entry.proc(entry.first, entry.second);
    if (!entry.waiter) return;
    if (entry.waiter->result) *entry.waiter->result = result;
    entry.waiter->ran = true;
    SetEvent(entry.waiter->done);
  }

  // The caller holds the lock.
  RecordList::iterator Find(DWORD thread_id) {
    return std::find_if(threads_.begin(), threads_.end(),
                        [thread_id](const ThreadRecord& record) { return record.thread_id == thread_id; });
  }

  // The calls of a leaving thread do not run; their synchronous callers stop waiting and
  // learn that the call did not run.
  static void DropCalls(ThreadRecord& record) {
    for (const CallEntry& entry : record.queue) {
      if (entry.waiter) SetEvent(entry.waiter->done);
    }
    record.queue.clear();
  }

  kp::CriticalSection lock_;
  RecordList threads_;
  // Start and stop run on the thread that owns the service, so the count needs no lock;
  // the slot and the main thread are read by every thread.
  int start_count_ = 0;
  std::atomic<DWORD> wake_slot_{TLS_OUT_OF_INDEXES};
  std::atomic<DWORD> main_thread_{0};
  HHOOK hook_ = nullptr;
};

}  // namespace Kba
