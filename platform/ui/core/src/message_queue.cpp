// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/message_queue.h"

#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/ui/core/src/hook_chain.h"
#include "platform/ui/core/src/window_create.h"
#include "platform/ui/host.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_host.h"
#include "platform/win/process.h"

namespace kp::ui {
namespace {

constexpr UINT kPostedKinds = QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;

// The QS_ kind a queued message counts as.
UINT KindOf(UINT message) {
  if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
  if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) return QS_MOUSEMOVE;
  if ((message > WM_MOUSEMOVE && message <= WM_MOUSELAST) || (message > WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK)) {
    return QS_MOUSEBUTTON;
  }
  return kPostedKinds;
}

// Keys read while the thread has no focus go to the active window as system keys.
UINT SystemKeyMessage(UINT message) {
  return message == WM_KEYDOWN ? WM_SYSKEYDOWN : message == WM_KEYUP ? WM_SYSKEYUP : message;
}

struct QueueTable {
  std::mutex mutex;
  std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues;
};

// Never destroyed: threads may still post while static objects are torn down at exit.
QueueTable& Queues() {
  static QueueTable* const table = new QueueTable;
  return *table;
}

void Unregister(DWORD thread_id, const MessageQueue* queue) {
  QueueTable& table = Queues();
  const std::lock_guard lock(table.mutex);
  const auto found = table.queues.find(thread_id);
  if (found != table.queues.end() && found->second.get() == queue) table.queues.erase(found);
}

// Trivially destructible, so it stays readable while the thread's other objects go away.
thread_local bool t_thread_ending = false;

// Owns the calling thread's queue; its end takes the queue and the thread's hooks away.
struct QueueOwner {
  std::shared_ptr<MessageQueue> queue;

  ~QueueOwner() {
    t_thread_ending = true;
    if (!queue) return;
    const DWORD thread_id = CurrentThreadId();
    Unregister(thread_id, queue.get());
    RemoveThreadHooks(thread_id);
    queue->AbandonSent();
    DropThreadWindows(thread_id);
  }
};
thread_local QueueOwner t_owner;

}  // namespace

bool WindowFilter::Matches(HWND hwnd) const {
  if (any) return true;
  if (thread_only) return hwnd == nullptr;
  return std::find(windows.begin(), windows.end(), hwnd) != windows.end();
}

void SentMessage::Answer(LRESULT value) {
  if (done.load()) return;
  result = value;
  done.store(true);
  if (sender) sender->WakeUp();
}

bool MessageRange::Contains(UINT message) const {
  if (message == WM_QUIT || (first == 0 && last == 0)) return true;
  if (first > last) return message >= first || message <= last;
  return message >= first && message <= last;
}

MessageQueue::MessageQueue() : wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (wake_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

MessageQueue::~MessageQueue() { close(wake_fd_); }

void MessageQueue::Post(const MSG& message, PostedCursorPos pos) {
  Append(message, kPostedKinds, false, std::move(pos));
}

void MessageQueue::PostInput(const MSG& message, bool to_focus) {
  Append(message, KindOf(message.message), to_focus, PostedCursorPos(message.pt));
}

void MessageQueue::Append(const MSG& message, UINT kind, bool to_focus, PostedCursorPos pos) {
  {
    const std::lock_guard lock(mutex_);
    posted_.push_back(Queued{message, kind, to_focus, std::move(pos), next_serial_++});
    arrived_kinds_ |= kind;
  }
  WakeUp();
}

void MessageQueue::PostQuit(int exit_code) {
  {
    const std::lock_guard lock(mutex_);
    quit_pending_ = true;
    quit_code_ = exit_code;
    arrived_kinds_ |= kPostedKinds;
  }
  WakeUp();
}

void MessageQueue::PostSent(std::shared_ptr<SentMessage> sent) {
  bool queued = false;
  {
    const std::lock_guard lock(mutex_);
    if (!abandoned_) {
      sent_.push_back(sent);
      arrived_kinds_ |= QS_SENDMESSAGE;
      queued = true;
    }
  }
  // The thread has ended: nobody will answer, so the sender gets 0 at once.
  if (!queued) sent->Answer(0);
  WakeUp();
}

std::shared_ptr<SentMessage> MessageQueue::TakeSent() {
  const std::lock_guard lock(mutex_);
  if (sent_.empty()) return nullptr;
  auto sent = std::move(sent_.front());
  sent_.pop_front();
  return sent;
}

void MessageQueue::AbandonSent() {
  {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
  }
  while (const auto sent = TakeSent()) sent->Answer(0);
}

void MessageQueue::WakeUp() {
  const uint64_t one = 1;
  // Only a full counter (2^64 - 2 unread wake-ups) refuses this, and then the fd is readable anyway.
  [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
}

std::optional<MSG> MessageQueue::TakePosted(MessageRange range, const WindowFilter& filter, bool remove, HWND focus,
                                            uint64_t* serial) {
  std::unique_lock lock(mutex_);
  arrived_kinds_ = 0;
  const auto window = [focus](const Queued& q) { return q.to_focus && focus ? focus : q.msg.hwnd; };
  // Posted messages come before input, whatever arrived first.
  const auto matches = [&](const Queued& q, bool input) {
    return ((q.kind & kPostedKinds) == 0) == input && range.Contains(q.msg.message) && filter.Matches(window(q));
  };
  auto found = std::find_if(posted_.begin(), posted_.end(), [&](const Queued& q) { return matches(q, false); });
  if (found == posted_.end()) {
    found = std::find_if(posted_.begin(), posted_.end(), [&](const Queued& q) { return matches(q, true); });
  }
  if (found == posted_.end()) return std::nullopt;
  if (serial) *serial = found->serial;
  MSG message = found->msg;
  message.hwnd = window(*found);
  if (found->to_focus && !focus) message.message = SystemKeyMessage(message.message);
  if (!remove) {
    message.pt = found->pos.Read();  // a look keeps the answer with the message
    return message;
  }
  // The message leaves the queue before its point is read, so that waiting for the host's
  // answer holds back no thread that posts meanwhile.
  PostedCursorPos pos = std::move(found->pos);
  posted_.erase(found);
  lock.unlock();
  message.pt = pos.Read();
  return message;
}

void MessageQueue::RemovePosted(uint64_t serial) {
  const std::lock_guard lock(mutex_);
  std::erase_if(posted_, [serial](const Queued& q) { return q.serial == serial; });
}

void MessageQueue::RemoveWindowMessages(HWND hwnd) {
  const std::lock_guard lock(mutex_);
  std::erase_if(posted_, [hwnd](const Queued& q) { return q.msg.hwnd == hwnd; });
}

std::optional<MSG> MessageQueue::TakeQuit(bool remove) {
  const std::lock_guard lock(mutex_);
  if (!quit_pending_) return std::nullopt;
  if (remove) quit_pending_ = false;
  return MSG{nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<intptr_t>(quit_code_)), 0, MessageTime(), {0, 0}};
}

UINT MessageQueue::PresentKinds() const {
  UINT kinds = quit_pending_ ? kPostedKinds : 0;
  for (const Queued& queued : posted_) kinds |= queued.kind;
  if (!sent_.empty()) kinds |= QS_SENDMESSAGE;
  return kinds;
}

DWORD MessageQueue::Status(UINT flags) {
  const std::lock_guard lock(mutex_);
  const UINT present = PresentKinds() & flags;
  const UINT arrived = arrived_kinds_ & present;
  arrived_kinds_ &= ~flags;
  return (static_cast<DWORD>(present) << 16) | arrived;
}

bool MessageQueue::Holds(UINT flags) {
  const std::lock_guard lock(mutex_);
  return (PresentKinds() & flags) != 0;
}

bool MessageQueue::Arrived(UINT flags) {
  const std::lock_guard lock(mutex_);
  return (arrived_kinds_ & flags) != 0;
}

bool MessageQueue::TakeArrivals() {
  const std::lock_guard lock(mutex_);
  const bool arrived = arrived_kinds_ != 0;
  arrived_kinds_ = 0;
  return arrived;
}

void MessageQueue::ConsumeWakeUps() {
  uint64_t count = 0;
  // Non-blocking: EAGAIN just means there was nothing to consume.
  [[maybe_unused]] const ssize_t got = read(wake_fd_, &count, sizeof count);
}

bool MessageQueue::WaitForWork(int timeout_ms) { return WaitForQueueWork(wake_fd_, timeout_ms); }

std::shared_ptr<MessageQueue> CurrentThreadQueueShared() {
  return CurrentThreadQueue() ? t_owner.queue : nullptr;
}

MessageQueue* CurrentThreadQueue() {
  if (t_thread_ending) return nullptr;
  if (t_owner.queue) return t_owner.queue.get();
  auto queue = std::make_shared<MessageQueue>();
  {
    QueueTable& table = Queues();
    const std::lock_guard lock(table.mutex);
    table.queues[CurrentThreadId()] = queue;
  }
  t_owner.queue = std::move(queue);
  return t_owner.queue.get();
}

std::shared_ptr<MessageQueue> FindThreadQueue(DWORD thread_id) {
  QueueTable& table = Queues();
  const std::lock_guard lock(table.mutex);
  const auto found = table.queues.find(thread_id);
  return found == table.queues.end() ? nullptr : found->second;
}

// The kernel layer keeps the id per thread: asking the kernel costs a system call.
DWORD CurrentThreadId() { return GetCurrentThreadId(); }

DWORD MessageTime() {
  if (CurrentWindowHost()) return static_cast<DWORD>(HostNowMs());
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

}  // namespace kp::ui
