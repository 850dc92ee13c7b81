// SPDX-License-Identifier: GPL-3.0-or-later
// The exported message functions on top of the per-thread queues.
#include <memory>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/hook_chain.h"
#include "platform/ui/core/src/message_queue.h"
#include "platform/ui/queue.h"

namespace {

using kp::ui::MessageQueue;

// Without windows the only window filters are null (everything) and -1 (thread messages),
// which select the same messages.
bool IsThreadFilter(HWND hwnd) { return hwnd == nullptr || hwnd == reinterpret_cast<HWND>(intptr_t{-1}); }

MessageQueue* CallerQueue() {
  MessageQueue* const queue = kp::ui::CurrentThreadQueue();
  if (!queue) SetLastError(ERROR_INVALID_THREAD_ID);
  return queue;
}

BOOL PostToThread(DWORD thread_id, UINT message, WPARAM wParam, LPARAM lParam) {
  const MSG posted{nullptr, message, wParam, lParam, kp::ui::MessageTime(), {0, 0}};
  if (thread_id == kp::ui::CurrentThreadId()) {
    MessageQueue* const queue = CallerQueue();
    if (!queue) return FALSE;
    queue->Post(posted);
    return TRUE;
  }
  const std::shared_ptr<MessageQueue> queue = kp::ui::FindThreadQueue(thread_id);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  queue->Post(posted);
  return TRUE;
}

// Checks the arguments that GetMessage and PeekMessage share; the caller's queue or null.
MessageQueue* ReaderQueue(LPMSG msg, HWND hwnd) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!IsThreadFilter(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return CallerQueue();
}

// Hands a message to the caller through the WH_GETMESSAGE hooks, which may change it.
void Deliver(const MSG& message, LPMSG out, UINT remove_flag) {
  *out = message;
  kp::ui::CallHookChain(WH_GETMESSAGE, HC_ACTION, remove_flag, reinterpret_cast<LPARAM>(out));
}

MSG WaitForMessage(MessageQueue& queue, kp::ui::MessageRange range) {
  for (;;) {
    queue.ConsumeWakeUps();
    if (auto message = queue.Take(range, true)) return *message;
    queue.WaitForWork(-1);
  }
}

BOOL GetMessageImpl(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  MessageQueue* const queue = ReaderQueue(msg, hwnd);
  if (!queue) return -1;
  Deliver(WaitForMessage(*queue, {first, last}), msg, PM_REMOVE);
  return msg->message == WM_QUIT ? 0 : 1;
}

BOOL PeekMessageImpl(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  MessageQueue* const queue = ReaderQueue(msg, hwnd);
  if (!queue) return FALSE;
  const UINT remove_flag = flags & PM_REMOVE;
  queue->ConsumeWakeUps();
  const auto message = queue->Take({first, last}, remove_flag == PM_REMOVE);
  if (!message) return FALSE;
  Deliver(*message, msg, remove_flag);
  return TRUE;
}

BOOL WaitMessageImpl() {
  MessageQueue* const queue = CallerQueue();
  if (!queue) return FALSE;
  for (;;) {
    queue->ConsumeWakeUps();
    if (queue->TakeArrivals()) return TRUE;
    queue->WaitForWork(-1);
  }
}

}  // namespace

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return PostToThread(idThread, Msg, wParam, lParam); });
}

BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return PostThreadMessageW(idThread, Msg, wParam, lParam);
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostThreadMessageW(kp::ui::CurrentThreadId(), Msg, wParam, lParam);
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

BOOL GetInputState() { return FALSE; }

namespace kp::ui {

int QueueWakeFd() {
  return RunGuarded<int>(-1, [] {
    MessageQueue* const queue = CallerQueue();
    return queue ? queue->wake_fd() : -1;
  });
}

}  // namespace kp::ui
