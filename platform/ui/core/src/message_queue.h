// SPDX-License-Identifier: GPL-3.0-or-later
// The message queue of one thread and the process-wide table that finds a thread's queue
// by its id. Posting threads hold a shared reference, so a queue whose thread ends during
// a post is released only after the post.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/win/types.h"

namespace kp::ui {

// The message numbers a read asks for: both bounds 0 take every message, a reversed range
// takes what lies outside it, and WM_QUIT matches any range.
struct MessageRange {
  UINT first = 0;
  UINT last = 0;

  bool Contains(UINT message) const;
};

class MessageQueue {
 public:
  // Throws std::system_error when no eventfd can be made.
  MessageQueue();
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Appends a message and wakes the owning thread. Any thread may post.
  void Post(const MSG& message);
  // Marks a pending quit, delivered as WM_QUIT once no posted message matches a read.
  void PostQuit(int exit_code);

  // The rest is for the owning thread only.

  // The first posted message in the range, else the pending quit; taken out when `remove`.
  std::optional<MSG> Take(MessageRange range, bool remove);
  // GetQueueStatus for the QS_ kinds in `flags`.
  DWORD Status(UINT flags);
  // Whether anything arrived since the last check; the answer counts as a check.
  bool TakeArrivals();
  // Consumes the pending wake-ups. A reader does this before it looks at the queue, so
  // that a post after the look still wakes its next wait.
  void ConsumeWakeUps();
  // Waits in the host until a post wakes the queue or timeout_ms (-1: no limit) passes.
  bool WaitForWork(int timeout_ms);
  int wake_fd() const { return wake_fd_; }

 private:
  UINT PresentKinds() const;
  void WakeUp();

  std::mutex mutex_;
  std::deque<MSG> posted_;
  bool quit_pending_ = false;
  int quit_code_ = 0;
  UINT arrived_kinds_ = 0;  // QS_ kinds that arrived since the last check
  int wake_fd_ = -1;
};

// The calling thread's queue, made on first use and destroyed when the thread ends; null
// while the thread is ending. Throws std::system_error when it cannot be made.
MessageQueue* CurrentThreadQueue();
// The queue of a thread of this process, or null when that thread has none.
std::shared_ptr<MessageQueue> FindThreadQueue(DWORD thread_id);
// The calling thread's id, the kernel's thread id as GetCurrentThreadId gives it.
DWORD CurrentThreadId();
// The time stamp of messages: the tick count (CLOCK_BOOTTIME milliseconds, 32 bits).
DWORD MessageTime();

}  // namespace kp::ui
