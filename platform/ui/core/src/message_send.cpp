// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/message_send.h"

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/hook_chain.h"
#include "platform/ui/core/src/paint.h"
#include "platform/ui/core/src/timer.h"
#include "platform/ui/core/src/window.h"
#include "platform/ui/host.h"
#include "platform/ui/ipc/src/peer_windows.h"

namespace kp::ui {
namespace {

// The message from another thread that the calling thread answers now, for InSendMessage
// and ReplyMessage.
thread_local SentMessage* t_answering = nullptr;

class AnsweringScope {
 public:
  explicit AnsweringScope(SentMessage* sent) : saved_(t_answering) { t_answering = sent; }
  ~AnsweringScope() { t_answering = saved_; }
  AnsweringScope(const AnsweringScope&) = delete;
  AnsweringScope& operator=(const AnsweringScope&) = delete;

 private:
  SentMessage* saved_;
};

// Calls the window's procedure with the WH_CALLWNDPROC hooks before and the
// WH_CALLWNDPROCRET hooks after; `same_thread` is their wParam.
LRESULT CallWithHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool same_thread) {
  CWPSTRUCT before{lParam, wParam, message, hwnd};
  CallHookChain(WH_CALLWNDPROC, HC_ACTION, same_thread, reinterpret_cast<LPARAM>(&before));
  const LRESULT result = CallCurrentProc(hwnd, before.message, before.wParam, before.lParam);
  CWPRETSTRUCT after{result, before.lParam, before.wParam, before.message, hwnd};
  CallHookChain(WH_CALLWNDPROCRET, HC_ACTION, same_thread, reinterpret_cast<LPARAM>(&after));
  return result;
}

std::shared_ptr<SentMessage> MakeSent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto sent = std::make_shared<SentMessage>();
  sent->msg = MSG{hwnd, message, wParam, lParam, MessageTime(), {0, 0}};
  return sent;
}

// Hands the message to the owner's queue and waits for the answer, answering messages that
// are sent to this thread meanwhile (the owner may send back).
LRESULT SendAcross(DWORD thread, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                   std::shared_ptr<const std::vector<BYTE>> peer_payload = nullptr, DWORD peer_process = 0,
                   std::function<void()> action = nullptr) {
  const std::shared_ptr<MessageQueue> target = FindThreadQueue(thread);
  const std::shared_ptr<MessageQueue> own = CurrentThreadQueueShared();
  if (!target || !own) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const auto sent = MakeSent(hwnd, message, wParam, lParam);
  sent->sender = own;
  sent->peer_payload = std::move(peer_payload);
  sent->peer_process = peer_process;
  sent->action = std::move(action);
  target->PostSent(sent);
  for (;;) {
    own->ConsumeWakeUps();
    AnswerSentMessages(*own);
    if (sent->done.load()) return sent->result;
    PollWakeFd(own->wake_fd(), -1);
  }
}

BOOL NotifyAcross(DWORD thread, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<MessageQueue> target = FindThreadQueue(thread);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const auto sent = MakeSent(hwnd, message, wParam, lParam);
  sent->notify = true;
  target->PostSent(sent);
  return TRUE;
}

}  // namespace

bool RunOnWindowThread(HWND hwnd, std::function<void()> action) {
  const DWORD thread = WindowThread(hwnd);
  if (!thread) return false;
  if (thread == CurrentThreadId()) {
    action();
    return true;
  }
  const std::shared_ptr<MessageQueue> target = FindThreadQueue(thread);
  if (!target) return false;
  const auto sent = MakeSent(hwnd, WM_NULL, 0, 0);
  sent->notify = true;
  sent->action = std::move(action);
  target->PostSent(sent);
  return true;
}

namespace {

LRESULT Dispatch(const MSG* msg) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam) {
    const auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    // Only a procedure that a live timer names is called, never a value a caller made up.
    if (!IsTimerProc(msg->hwnd, msg->wParam, proc)) return 0;
    proc(msg->hwnd, WM_TIMER, msg->wParam, MessageTime());
    return 0;
  }
  if (!msg->hwnd) return 0;
  const DWORD thread = WindowThread(msg->hwnd);
  if (!thread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (thread != CurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  if (msg->message == WM_PAINT) PaintDueFrame(msg->hwnd);
  return CallCurrentProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

}  // namespace

LRESULT CallCurrentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC proc = WindowProc(hwnd);
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ipc::IsPeerWindow(hwnd)) return ipc::SendToPeerWindow(hwnd, message, wParam, lParam);
  const DWORD thread = WindowThread(hwnd);
  if (!thread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (thread == CurrentThreadId()) return CallWithHooks(hwnd, message, wParam, lParam, true);
  return SendAcross(thread, hwnd, message, wParam, lParam);
}

LRESULT SendFromPeer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                     std::shared_ptr<const std::vector<BYTE>> payload, DWORD sender) {
  const DWORD thread = WindowThread(hwnd);
  if (!thread || thread == CurrentThreadId()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return SendAcross(thread, hwnd, message, wParam, lParam, std::move(payload), sender);
}

LRESULT RunForPeer(HWND hwnd, std::function<LRESULT()> action) {
  const DWORD thread = WindowThread(hwnd);
  if (!thread || thread == CurrentThreadId()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto result = std::make_shared<LRESULT>(0);
  SendAcross(thread, hwnd, WM_NULL, 0, 0, nullptr, 0, [result, action = std::move(action)] { *result = action(); });
  return *result;
}

const std::vector<BYTE>* AnsweredPeerPayload() { return t_answering ? t_answering->peer_payload.get() : nullptr; }

DWORD AnsweredPeerProcess() { return t_answering && t_answering->peer_payload ? t_answering->peer_process : 0; }

bool AnswerSentMessages(MessageQueue& queue) {
  bool answered = false;
  while (const auto sent = queue.TakeSent()) {
    answered = true;
    const AnsweringScope scope(sent->notify ? nullptr : sent.get());
    const bool alive = WindowThread(sent->msg.hwnd) == CurrentThreadId();
    if (sent->action) {
      if (alive) sent->action();
      sent->Answer(0);
      continue;
    }
    const LRESULT result =
        alive ? CallWithHooks(sent->msg.hwnd, sent->msg.message, sent->msg.wParam, sent->msg.lParam, false) : 0;
    sent->Answer(result);
  }
  return answered;
}

bool MakeWindowFilter(HWND hwnd, WindowFilter& filter) {
  filter = WindowFilter{};
  if (!hwnd) return true;
  filter.any = false;
  if (hwnd == reinterpret_cast<HWND>(intptr_t{-1})) {
    filter.thread_only = true;
    return true;
  }
  const WindowGuard lock(WindowLock());
  if (!CheckedWindow(hwnd)) return false;
  filter.windows = Descendants(hwnd);
  filter.windows.push_back(hwnd);
  return true;
}

}  // namespace kp::ui

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return kp::ui::RunGuarded<LRESULT>(0, [&] { return kp::ui::SendToWindow(hWnd, Msg, wParam, lParam); });
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(hWnd, Msg, wParam, lParam);
}

BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    const DWORD thread = kp::ui::WindowThread(hWnd);
    if (!thread) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (thread != kp::ui::CurrentThreadId()) return kp::ui::NotifyAcross(thread, hWnd, Msg, wParam, lParam);
    kp::ui::SendToWindow(hWnd, Msg, wParam, lParam);
    return TRUE;
  });
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
  return kp::ui::RunGuarded<LRESULT>(0, [&] { return kp::ui::Dispatch(lpMsg); });
}

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return kp::ui::RunGuarded<LRESULT>(0, [&] { return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0; });
}

BOOL InSendMessage() { return kp::ui::t_answering != nullptr; }

BOOL ReplyMessage(LRESULT lResult) {
  kp::ui::SentMessage* const sent = kp::ui::t_answering;
  if (!sent || sent->done.load()) return FALSE;
  sent->Answer(lResult);
  return TRUE;
}
