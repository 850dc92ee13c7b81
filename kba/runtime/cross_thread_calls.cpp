// SPDX-License-Identifier: GPL-3.0-or-later
// The cross-thread call service. Each attached thread has a record with its queue of calls
// and a manual-reset wake-up event that is signalled exactly while the queue holds calls; the
// event is set and reset only under the service lock, which guards the thread list and every
// queue. Calls run on their target thread outside the lock, in the order they were queued.
#include "kba/runtime/cross_thread_calls.h"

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

namespace {

// Waiting threads look at their own queue at least this often.
constexpr DWORD kSliceMs = 50;

// What a waiting tcSyncCall shares with the thread that serves or drops its call. It lives
// on the caller's stack: the serving thread touches it last when it signals `done`.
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

LRESULT WakeUpHook(int code, WPARAM wParam, LPARAM lParam);

class CallService {
 public:
  int Start() {
    if (++start_count_ > 1) return 1;
    const DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) return 0;
    wake_slot_ = slot;
    main_thread_ = GetCurrentThreadId();
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, WakeUpHook, nullptr, main_thread_);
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

  void RequestBreak() {
    const kp::ScopedLock lock(lock_);
    if (const auto found = Find(GetCurrentThreadId()); found != threads_.end()) found->break_requested = true;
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

 private:
  using RecordList = std::list<ThreadRecord>;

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

// The lock and the thread list live as long as the process, so calls made while the service
// is stopped find no thread instead of touching a deleted lock.
CallService& Service() {
  static CallService service;
  return service;
}

// Runs a taken call and hands its result to a waiting caller.
void RunCall(const CallEntry& entry) {
  const int result = entry.proc(entry.first, entry.second);
  if (!entry.waiter) return;
  if (entry.waiter->result) *entry.waiter->result = result;
  entry.waiter->ran = true;
  SetEvent(entry.waiter->done);
}

// Runs on the main thread for every message its loops retrieve.
LRESULT WakeUpHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const MSG*>(lParam);
  if (code >= 0 && message && message->message == kTcWakeUpMessage) tcProcessCalls(0);
  return CallNextHookEx(Service().hook(), code, wParam, lParam);
}

// Runs proc at once on the calling thread; the result goes to `result` when given.
void RunHere(TcCallProc proc, int* result, void* first, void* second) {
  const int value = proc(first, second);
  if (result) *result = value;
}

void RunOwnCalls() { tcProcessCalls(0); }

enum class WaitEnd { kSignalled, kTimedOut, kFailed };

// Waits for the handle in slices of 50 ms and runs the calling thread's queued calls between
// slices; window messages stay in the queue. Without a limit it waits until the handle is
// signalled; with one it gives up once the slices, counted at 50 ms whatever the calls took,
// pass the limit. An abandoned mutex
// counts as signalled (the wait took it); a handle that cannot be waited for ends the wait.
WaitEnd WaitInSlices(HANDLE handle, std::optional<DWORD> limit) {
  RunOwnCalls();
  uint64_t elapsed = 0;
  for (;;) {
    const DWORD status = WaitForSingleObject(handle, kSliceMs);
    if (status == WAIT_OBJECT_0 || status == WAIT_ABANDONED) return WaitEnd::kSignalled;
    if (status != WAIT_TIMEOUT) return WaitEnd::kFailed;
    RunOwnCalls();
    elapsed += kSliceMs;
    if (limit && elapsed > *limit) return WaitEnd::kTimedOut;
  }
}

}  // namespace

int tcInit() { return Service().Start(); }

int tcDone() {
  Service().Stop();
  return 1;
}

int tcAttachThread() { return Service().Attach() ? 1 : 0; }

int tcDetachThread() { return Service().Detach() ? 1 : 0; }

int tcAsyncCall(DWORD thread_id, TcCallProc proc, void* first, void* second) {
  if (!proc) return 0;
  if (thread_id == GetCurrentThreadId()) {
    RunHere(proc, nullptr, first, second);
    return 1;
  }
  if (!Service().Queue(thread_id, CallEntry{proc, first, second, nullptr})) return 0;
  // Lets the target run soon.
  Sleep(0);
  return 1;
}

int tcSyncCall(DWORD thread_id, TcCallProc proc, int* result, void* first, void* second) {
  if (!proc) return 0;
  if (thread_id == GetCurrentThreadId()) {
    RunHere(proc, result, first, second);
    return 1;
  }
  // Serves calls made to this thread first, so two threads calling each other do not wait
  // for each other.
  RunOwnCalls();
  const kp::Event done(kp::Event::Mode::kAutoReset);
  if (!done.Handle()) return 0;
  SyncWaiter waiter{result, done.Handle()};
  if (!Service().Queue(thread_id, CallEntry{proc, first, second, &waiter})) return 0;
  tcWaitForObjectAndProcessCalls(done.Handle());
  return waiter.ran ? 1 : 0;
}

int tcWaitForCall(DWORD milliseconds) {
  const HANDLE wake = Service().OwnWakeEvent();
  return wake && WaitForSingleObject(wake, milliseconds) == WAIT_OBJECT_0 ? 1 : 0;
}

int tcCallAvaiable(int wait) { return tcWaitForCall(wait ? INFINITE : 0); }

void tcProcessCalls(int wait) {
  CallService& service = Service();
  // The event is looked up again for every call: a call may detach the thread.
  while (tcWaitForCall(wait ? INFINITE : 0)) {
    const std::optional<CallEntry> entry = service.TakeCall();
    if (!entry) return;
    RunCall(*entry);
    if (service.TakeBreak()) return;
  }
}

void tcBreakPC() { Service().RequestBreak(); }

int tcWaitForObjectAndProcessCalls(HANDLE handle) {
  WaitInSlices(handle, std::nullopt);
  return 0;
}

// Like the wait without a limit it pumps no window messages: a window that needs painting
// would otherwise keep its WM_PAINT at the head of the queue and the wait would never end.
int tcWaitForObjectAndProcessCallsTimeOut(HANDLE handle, DWORD milliseconds) {
  return WaitInSlices(handle, milliseconds) == WaitEnd::kSignalled ? 1 : 0;
}
