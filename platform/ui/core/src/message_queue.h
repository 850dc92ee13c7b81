// SPDX-License-Identifier: GPL-3.0-or-later
// The message queue of one thread and the process-wide table that finds a thread's queue
// by its id. Posting threads hold a shared reference, so a queue whose thread ends during
// a post is released only after the post. Besides posted messages (input included, in the
// order it arrived) a queue holds the messages other threads send to the thread's windows,
// which the thread answers whenever it reads its queue or waits for its own sends.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ui/core/src/posted_cursor_pos.h"
#include "platform/win/types.h"

namespace kp::ui {

// The message numbers a read asks for: both bounds 0 take every message, a reversed range
// takes what lies outside it, and WM_QUIT matches any range.
struct MessageRange {
  UINT first = 0;
  UINT last = 0;

  bool Contains(UINT message) const;
};

// Which windows a read takes messages of: every message (null), thread messages only
// ((HWND)-1), or a window and its descendants.
struct WindowFilter {
  bool any = true;
  bool thread_only = false;
  std::vector<HWND> windows;

  bool Matches(HWND hwnd) const;
};

class MessageQueue;

// A message sent from another thread: the sender waits until `done` (unless `notify`).
struct SentMessage {
  MSG msg{};
  bool notify = false;
  std::atomic<bool> done{false};
  LRESULT result = 0;
  std::shared_ptr<MessageQueue> sender;  // woken when the answer is set
  // The payload of a message that came from another process (null for one of this process).
  std::shared_ptr<const std::vector<BYTE>> peer_payload;
  // The process that sent it, by the socket's credentials (0 for one of this process).
  DWORD peer_process = 0;
  // Work of the core for the window's thread, run there instead of the window procedure.
  std::function<void()> action;

  // Stores the answer and wakes the sender; later calls do nothing.
  void Answer(LRESULT value);
};

class MessageQueue {
 public:
  // Throws std::system_error when no eventfd can be made.
  MessageQueue();
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Appends a posted message (PostMessage, PostThreadMessage, the characters TranslateMessage
  // makes) and wakes the owning thread. Any thread may post. The message's point is `pos` when
  // it is read.
  void Post(const MSG& message, PostedCursorPos pos);
  // Appends input from the host. Readers take every posted message before input, so a key's
  // characters come before the key's release that already waits. Keyboard input `to_focus`
  // goes to the window that has the reading thread's focus when it is read, and to the
  // message's window as a system key while none has it: a click before it that moves the
  // focus is handled first.
  void PostInput(const MSG& message, bool to_focus = false);
  // Marks a pending quit, delivered as WM_QUIT once no posted message matches a read.
  void PostQuit(int exit_code);
  // Queues a message sent by another thread and wakes the owner.
  void PostSent(std::shared_ptr<SentMessage> sent);
  // Wakes the owning thread without a message.
  void WakeUp();

  // The rest is for the owning thread only.

  // The first posted message in the range for the filter's windows; taken out when `remove`.
  // `focus` is the owning thread's focus window, the window of keyboard input to the focus.
  // A posted message's point waits for the host's answer to the position asked at its post.
  // `serial` (when given) receives the message's number in the queue, for RemovePosted.
  std::optional<MSG> TakePosted(MessageRange range, const WindowFilter& filter, bool remove, HWND focus = nullptr,
                                uint64_t* serial = nullptr);
  // Takes out the posted message of that number, if it is still queued: one that a look left
  // in place, whatever was posted before it since.
  void RemovePosted(uint64_t serial);
  // Drops the posted messages of a window; part of destroying it.
  void RemoveWindowMessages(HWND hwnd);
  // The pending quit as WM_QUIT; cleared when `remove`.
  std::optional<MSG> TakeQuit(bool remove);
  // The oldest message sent by another thread, taken out.
  std::shared_ptr<SentMessage> TakeSent();
  // Answers 0 to every waiting sender and to every later one; for the end of the thread.
  void AbandonSent();
  // GetQueueStatus for the QS_ kinds in `flags`.
  DWORD Status(UINT flags);
  // Whether the queue holds any of the QS_ kinds in `flags`; does not count as a check.
  bool Holds(UINT flags);
  // Whether any of the QS_ kinds in `flags` arrived since the last check; not a check itself.
  bool Arrived(UINT flags);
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

  struct Queued {
    MSG msg;
    UINT kind;              // the QS_ kind it counts as: input kinds only for input from the host
    bool to_focus = false;  // keyboard input for the focus when read
    PostedCursorPos pos;    // msg.pt when read
    uint64_t serial = 0;    // its number in the order of arrival
  };
  void Append(const MSG& message, UINT kind, bool to_focus, PostedCursorPos pos);

  std::mutex mutex_;
  std::deque<Queued> posted_;
  std::deque<std::shared_ptr<SentMessage>> sent_;
  bool abandoned_ = false;  // the thread has ended; sent messages are answered at once
  bool quit_pending_ = false;
  int quit_code_ = 0;
  UINT arrived_kinds_ = 0;  // QS_ kinds that arrived since the last check
  uint64_t next_serial_ = 0;
  int wake_fd_ = -1;
};

// The calling thread's queue, made on first use and destroyed when the thread ends; null
// while the thread is ending. Throws std::system_error when it cannot be made.
MessageQueue* CurrentThreadQueue();
// The queue of a thread of this process, or null when that thread has none.
std::shared_ptr<MessageQueue> FindThreadQueue(DWORD thread_id);
// The calling thread's id, the kernel's thread id as GetCurrentThreadId gives it.
DWORD CurrentThreadId();
// The time stamp of messages: the window host's clock when a host is set, else the tick
// count (CLOCK_BOOTTIME milliseconds), 32 bits.
DWORD MessageTime();
// The shared reference to the calling thread's queue (null while it ends).
std::shared_ptr<MessageQueue> CurrentThreadQueueShared();

}  // namespace kp::ui
