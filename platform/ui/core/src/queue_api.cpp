// SPDX-License-Identifier: GPL-3.0-or-later
// The exported message functions on top of the per-thread queues.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/hook_chain.h"
#include "platform/ui/core/src/input.h"
#include "platform/ui/core/src/message_queue.h"
#include "platform/ui/core/src/message_send.h"
#include "platform/ui/core/src/paint.h"
#include "platform/ui/core/src/timer.h"
#include "platform/ui/host.h"
#include "platform/ui/ipc/src/peer_windows.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/sync.h"

namespace {

using kp::ui::MessageQueue;

// The position and time of the last message the thread read, for GetMessagePos/Time.
thread_local MSG t_last_read{};

MessageQueue* CallerQueue() {
  MessageQueue* const queue = kp::ui::CurrentThreadQueue();
  if (!queue) SetLastError(ERROR_INVALID_THREAD_ID);
  return queue;
}

// Queues the message with the time and the cursor's position of its post; the position is
// asked of the host now and read with the message.
BOOL PostToQueue(MessageQueue* queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  queue->Post(MSG{hwnd, message, wParam, lParam, kp::ui::MessageTime(), {}}, kp::ui::PostedCursorPos::AskNow());
  return TRUE;
}

BOOL PostToThread(DWORD thread_id, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (thread_id == kp::ui::CurrentThreadId()) return PostToQueue(CallerQueue(), hwnd, message, wParam, lParam);
  const std::shared_ptr<MessageQueue> queue = kp::ui::FindThreadQueue(thread_id);
  return PostToQueue(queue.get(), hwnd, message, wParam, lParam);
}

BOOL PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostToThread(kp::ui::CurrentThreadId(), nullptr, message, wParam, lParam);
  const DWORD thread = kp::ui::WindowThread(hwnd);
  if (!thread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostToThread(thread, hwnd, message, wParam, lParam);
}

// Checks the arguments that GetMessage and PeekMessage share; the caller's queue or null.
MessageQueue* ReaderQueue(LPMSG msg, HWND hwnd, kp::ui::WindowFilter& filter) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!kp::ui::MakeWindowFilter(hwnd, filter)) return nullptr;
  return CallerQueue();
}

// Hands a message to the caller through the WH_GETMESSAGE hooks, which may change it.
void Deliver(const MSG& message, LPMSG out, UINT remove_flag) {
  *out = message;
  t_last_read = message;
  if (remove_flag == PM_REMOVE) kp::ui::NoteInputMessage(message);
  kp::ui::CallHookChain(WH_GETMESSAGE, HC_ACTION, remove_flag, reinterpret_cast<LPARAM>(out));
}

// One look at the queue in Windows order: messages sent by other threads are answered,
// then come posted messages, input, the quit request, WM_PAINT and WM_TIMER. Key messages
// that a keyboard hook discards are dropped on the way; keys for the focus go to the window
// that has it now.
std::optional<MSG> Look(MessageQueue& queue, const kp::ui::WindowFilter& filter, kp::ui::MessageRange range,
                        bool remove) {
  queue.ConsumeWakeUps();
  kp::ui::AnswerSentMessages(queue);
  kp::ui::PollMouseHover();
  kp::ui::PresentHostWaitingWindows();
  for (;;) {
    uint64_t serial = 0;
    auto message = queue.TakePosted(range, filter, remove, GetFocus(), &serial);
    if (!message) break;
    if (!kp::ui::KeyboardHookDiscards(*message, remove)) return message;
    // The hook may have posted meanwhile (what it did instead of the key), and posted
    // messages come before input: the key left in place is taken out by its number.
    if (!remove) queue.RemovePosted(serial);
  }
  if (auto message = queue.TakeQuit(remove)) return message;
  if (auto message = kp::ui::FindPaintMessage(filter, range)) return message;
  return kp::ui::TakeDueTimer(filter, range, remove);
}

// Milliseconds until the thread's next timer on the host clock; -1 without timers.
int TimeToNextTimer() {
  const auto next = kp::ui::NextThreadTimer();
  if (!next) return -1;
  const uint64_t now = kp::ui::HostNowMs();
  return *next <= now ? 0 : static_cast<int>(std::min<uint64_t>(*next - now, INT32_MAX));
}

MSG WaitForMessage(MessageQueue& queue, const kp::ui::WindowFilter& filter, kp::ui::MessageRange range) {
  for (;;) {
    if (auto message = Look(queue, filter, range, true)) return *message;
    queue.WaitForWork(TimeToNextTimer());
  }
}

BOOL GetMessageImpl(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  kp::ui::WindowFilter filter;
  MessageQueue* const queue = ReaderQueue(msg, hwnd, filter);
  if (!queue) return -1;
  Deliver(WaitForMessage(*queue, filter, {first, last}), msg, PM_REMOVE);
  return msg->message == WM_QUIT ? 0 : 1;
}

BOOL PeekMessageImpl(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  kp::ui::WindowFilter filter;
  MessageQueue* const queue = ReaderQueue(msg, hwnd, filter);
  if (!queue) return FALSE;
  const UINT remove_flag = flags & PM_REMOVE;
  const auto message = Look(*queue, filter, {first, last}, remove_flag == PM_REMOVE);
  if (!message) return FALSE;
  Deliver(*message, msg, remove_flag);
  return TRUE;
}

BOOL WaitMessageImpl() {
  MessageQueue* const queue = CallerQueue();
  if (!queue) return FALSE;
  for (;;) {
    queue->ConsumeWakeUps();
    // A message sent by another thread is answered here and ends the wait like any arrival:
    // its wake-up was just consumed, and its handling may be what the caller waits for.
    const bool answered = kp::ui::AnswerSentMessages(*queue);
    const bool arrived = queue->TakeArrivals();
    if (answered || arrived || TimeToNextTimer() == 0) return TRUE;
    queue->WaitForWork(TimeToNextTimer());
  }
}

// The sooner of two waits in milliseconds, -1 meaning no limit.
int SoonerTimeout(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

DWORD MsgWaitImpl(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds, DWORD mask) {
  MessageQueue* const queue = CallerQueue();
  if (!queue) return WAIT_FAILED;
  const bool timers = (mask & QS_TIMER) != 0;
  kp::WaitAlso also;
  also.wake_fd = queue->wake_fd();
  also.ready = [&] {
    queue->ConsumeWakeUps();
    return queue->Arrived(mask) || (timers && TimeToNextTimer() == 0);
  };
  also.sleep = [&](int timeout_ms) {
    queue->WaitForWork(timers ? SoonerTimeout(timeout_ms, TimeToNextTimer()) : timeout_ms);
  };
  return kp::WaitForObjectsOrSource(count, handles, wait_all != FALSE, milliseconds, also);
}

}  // namespace

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
  return kp::ui::RunGuarded<DWORD>(
      WAIT_FAILED, [&] { return MsgWaitImpl(nCount, pHandles, fWaitAll, dwMilliseconds, dwWakeMask); });
}

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return PostToThread(idThread, nullptr, Msg, wParam, lParam); });
}

BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return PostThreadMessageW(idThread, Msg, wParam, lParam);
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    if (kp::ui::ipc::IsPeerWindow(hWnd)) return kp::ui::ipc::PostToPeerWindow(hWnd, Msg, wParam, lParam);
    return PostToWindow(hWnd, Msg, wParam, lParam);
  });
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return PostMessageW(hWnd, Msg, wParam, lParam); }

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  return kp::ui::RunGuarded<BOOL>(-1, [&] { return GetMessageImpl(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax); });
}

BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  return GetMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  return kp::ui::RunGuarded<BOOL>(
      FALSE, [&] { return PeekMessageImpl(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg); });
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  return PeekMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

void PostQuitMessage(int nExitCode) {
  kp::ui::RunGuarded<bool>(false, [&] {
    MessageQueue* const queue = CallerQueue();
    if (queue) queue->PostQuit(nExitCode);
    return queue != nullptr;
  });
}

BOOL WaitMessage() { return kp::ui::RunGuarded<BOOL>(FALSE, WaitMessageImpl); }

DWORD GetQueueStatus(UINT flags) {
  return kp::ui::RunGuarded<DWORD>(0, [&]() -> DWORD {
    MessageQueue* const queue = CallerQueue();
    return queue ? queue->Status(flags) : 0;
  });
}

BOOL GetInputState() {
  return kp::ui::RunGuarded<BOOL>(FALSE, []() -> BOOL {
    MessageQueue* const queue = CallerQueue();
    return queue && queue->Holds(QS_INPUT);
  });
}

DWORD GetMessagePos() { return MAKELONG(static_cast<WORD>(t_last_read.pt.x), static_cast<WORD>(t_last_read.pt.y)); }

LONG GetMessageTime() { return static_cast<LONG>(t_last_read.time); }

namespace kp::ui {

int QueueWakeFd() {
  return RunGuarded<int>(-1, [] {
    MessageQueue* const queue = CallerQueue();
    return queue ? queue->wake_fd() : -1;
  });
}

}  // namespace kp::ui
