// SPDX-License-Identifier: GPL-3.0-or-later
// Sent, posted and dispatched messages: re-entrance, threads, hooks and modal loops.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace {

using kp::ui::null_host::MessageLog;

constexpr UINT kPing = WM_USER + 10;
constexpr UINT kPong = WM_USER + 11;

class Messages : public testing::Test {
 protected:
  kp::ui::null_host::Scope host_;
  MessageLog log_{L"MessagesLog"};

  HWND Create(HWND parent = nullptr) {
    const DWORD style = parent ? WS_CHILD : WS_POPUP;
    return CreateWindowExW(0, log_.ClassName().c_str(), nullptr, style, 0, 0, 100, 100, parent, nullptr, nullptr,
                           nullptr);
  }
};

TEST_F(Messages, SendMessageIsReentrant) {
  const HWND a = Create();
  const HWND b = Create();
  std::vector<std::pair<HWND, UINT>> order;
  log_.SetHandler([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kPing) {
      order.emplace_back(hwnd, message);
      // a asks b, which asks a back before it answers.
      const LRESULT answer = SendMessageW(b, kPong, wParam + 1, 0);
      order.emplace_back(hwnd, message);
      return answer * 10;
    }
    if (message == kPong) {
      order.emplace_back(hwnd, message);
      if (hwnd == b) return SendMessageW(a, kPong, wParam + 1, 0) + 1;
      return static_cast<LRESULT>(wParam);
    }
    return std::nullopt;
  });
  EXPECT_EQ(SendMessageW(a, kPing, 1, 0), (3 + 1) * 10);
  const std::vector<std::pair<HWND, UINT>> expected{{a, kPing}, {b, kPong}, {a, kPong}, {a, kPing}};
  EXPECT_EQ(order, expected);
  DestroyWindow(a);
  DestroyWindow(b);
}

// A window on its own thread that answers kPing by sending kPong back to the window named
// in lParam, and then adds one.
class WorkerWindow {
 public:
  WorkerWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = L"MessagesWorker";
    wc.lpfnWndProc = &Procedure;
    RegisterClassExW(&wc);
    std::promise<std::pair<HWND, DWORD>> made;
    thread_ = std::thread([&made] {
      const HWND hwnd =
          CreateWindowExW(0, L"MessagesWorker", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      made.set_value({hwnd, GetCurrentThreadId()});
      MSG msg{};
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      DestroyWindow(hwnd);
    });
    std::tie(hwnd_, thread_id_) = made.get_future().get();
  }
  ~WorkerWindow() {
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
    UnregisterClassW(L"MessagesWorker", nullptr);
  }
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kPing) return DefWindowProcW(hwnd, message, wParam, lParam);
    const bool from_other_thread = InSendMessage();
    return SendMessageW(reinterpret_cast<HWND>(lParam), kPong, wParam, 0) + (from_other_thread ? 1 : 100);
  }

  std::thread thread_;
  HWND hwnd_ = nullptr;
  DWORD thread_id_ = 0;
};

TEST_F(Messages, SendToAnotherThreadWaitsAndAnswersWhatIsSentBack) {
  const HWND mine = Create();
  log_.SetHandler([](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kPong) return static_cast<LRESULT>(wParam * 2);
    return std::nullopt;
  });
  const WorkerWindow worker;
  EXPECT_EQ(GetWindowThreadProcessId(worker.hwnd(), nullptr) == GetCurrentThreadId(), false);
  EXPECT_EQ(SendMessageW(worker.hwnd(), kPing, 21, reinterpret_cast<LPARAM>(mine)), 43);
  EXPECT_EQ(log_.MessagesOf(mine, {kPong}).size(), 1u);
  EXPECT_FALSE(InSendMessage());
  DestroyWindow(mine);
}

// A window on a thread of its own whose procedure is `proc`; the thread reads its queue
// until the window is gone, or ends at once when `pump` is false.
class ThreadWindow {
 public:
  ThreadWindow(WNDPROC proc, bool pump) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = L"MessagesThreadWindow";
    wc.lpfnWndProc = proc;
    RegisterClassExW(&wc);
    std::promise<HWND> made;
    thread_ = std::thread([&made, pump] {
      const HWND hwnd = CreateWindowExW(0, L"MessagesThreadWindow", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                        nullptr, nullptr);
      made.set_value(hwnd);
      MSG msg{};
      while (pump && IsWindow(hwnd) && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    hwnd_ = made.get_future().get();
  }
  ~ThreadWindow() {
    thread_.join();
    UnregisterClassW(L"MessagesThreadWindow", nullptr);
  }
  HWND hwnd() const { return hwnd_; }

 private:
  std::thread thread_;
  HWND hwnd_ = nullptr;
};

TEST_F(Messages, SendToAWindowWhoseThreadEndsIsAnsweredWithZero) {
  // The thread may end before, while or after the message is handed over; each way the
  // sender must get its answer.
  for (int round = 0; round < 50; ++round) {
    const ThreadWindow window(DefWindowProcW, false);
    EXPECT_EQ(SendMessageW(window.hwnd(), kPing, 0, 0), 0);
  }
}

std::atomic<bool> g_destroying{false};

// Destroys itself when kPing is posted, after a message sent by another thread has arrived.
LRESULT DestroyWithASendWaiting(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPong) return 7;  // must never run: the window is gone when it is answered
  if (message != kPing) return DefWindowProcW(hwnd, message, wParam, lParam);
  g_destroying = true;
  while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) std::this_thread::yield();
  DestroyWindow(hwnd);
  return 0;
}

TEST_F(Messages, SendToAWindowDestroyedMeanwhileIsAnsweredWithZero) {
  const ThreadWindow window(DestroyWithASendWaiting, true);
  PostMessageW(window.hwnd(), kPing, 0, 0);
  while (!g_destroying) std::this_thread::yield();
  EXPECT_EQ(SendMessageW(window.hwnd(), kPong, 0, 0), 0);
  EXPECT_FALSE(IsWindow(window.hwnd()));
  SetLastError(0);
  EXPECT_EQ(SendMessageW(window.hwnd(), kPong, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Messages, SendDuringAModalLoopIsAnsweredInsideIt) {
  const HWND mine = Create();
  bool done = false;
  log_.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kPong) {
      done = true;
      return static_cast<LRESULT>(wParam);
    }
    return std::nullopt;
  });
  const WorkerWindow worker;
  int idle_calls = 0;
  struct Context {
    bool* done;
    int* idle_calls;
    HWND worker;
    HWND mine;
  } context{&done, &idle_calls, worker.hwnd(), mine};
  // The first idle step asks the worker (with a post, so nobody waits) to send back, and
  // returns once the answer waits in the queue: the loop's next look answers it and must see
  // that the loop is done before it waits for more.
  kp::ui::ModalLoop loop;
  loop.context = &context;
  loop.done = [](void* c) { return *static_cast<Context*>(c)->done; };
  loop.idle = [](void* c) {
    auto* ctx = static_cast<Context*>(c);
    if ((*ctx->idle_calls)++ == 0) {
      SendNotifyMessageW(ctx->worker, kPing, 5, reinterpret_cast<LPARAM>(ctx->mine));
      while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) std::this_thread::yield();
    }
  };
  EXPECT_TRUE(kp::ui::RunModalLoop(loop));
  EXPECT_TRUE(done);
  EXPECT_GE(idle_calls, 1);
  DestroyWindow(mine);
}

TEST_F(Messages, WaitMessageEndsWhenItAnswersAMessageSentMeanwhile) {
  const HWND mine = Create();
  log_.SetHandler([](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kPong) return static_cast<LRESULT>(wParam * 2);
    return std::nullopt;
  });
  std::atomic<LRESULT> answer{0};
  std::thread sender([&] { answer = SendMessageW(mine, kPong, 7, 0); });
  // Reading the status once the message waits takes its news away, as a look at the queue
  // does when the message arrives between that look and the wait.
  while (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) == 0) std::this_thread::yield();
  EXPECT_TRUE(WaitMessage());
  sender.join();
  EXPECT_EQ(answer.load(), 14);
  DestroyWindow(mine);
}

// What the hooks and the procedure saw, in order.
std::vector<std::string>* g_trace = nullptr;

LRESULT TraceCallWndProc(int code, WPARAM wParam, LPARAM lParam) {
  const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (cwp->message == kPing) g_trace->push_back("before " + std::to_string(wParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT TraceCallWndProcRet(int code, WPARAM wParam, LPARAM lParam) {
  const auto* ret = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (ret->message == kPing) g_trace->push_back("after " + std::to_string(ret->lResult));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Messages, CallWndProcHooksSurroundSentMessagesOnly) {
  std::vector<std::string> trace;
  g_trace = &trace;
  const HWND hwnd = Create();
  log_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != kPing) return std::nullopt;
    trace.push_back("procedure");
    return 9;
  });
  const HHOOK before = SetWindowsHookExW(WH_CALLWNDPROC, TraceCallWndProc, nullptr, GetCurrentThreadId());
  const HHOOK after = SetWindowsHookExW(WH_CALLWNDPROCRET, TraceCallWndProcRet, nullptr, GetCurrentThreadId());
  SendMessageW(hwnd, kPing, 0, 0);
  PostMessageW(hwnd, kPing, 0, 0);
  kp::ui::null_host::PumpMessages();
  UnhookWindowsHookEx(before);
  UnhookWindowsHookEx(after);
  const std::vector<std::string> expected{"before 1", "procedure", "after 9", "procedure"};
  EXPECT_EQ(trace, expected);
  DestroyWindow(hwnd);
}

TEST_F(Messages, ReadsFilterByWindowAndItsChildren) {
  const HWND a = Create();
  const HWND b = Create();
  const HWND child = Create(b);
  PostMessageW(a, kPing, 1, 0);
  PostMessageW(child, kPing, 2, 0);
  PostMessageW(nullptr, kPing, 3, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, b, kPing, kPing, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, child);
  ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(intptr_t{-1}), kPing, kPing, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  ASSERT_EQ(GetMessageW(&msg, nullptr, kPing, kPing), 1);
  EXPECT_EQ(msg.hwnd, a);
  EXPECT_EQ(PeekMessageW(&msg, reinterpret_cast<HWND>(intptr_t{0x7777}), 0, 0, PM_REMOVE), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(intptr_t{0x7777}), kPing, 0, 0));
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(Messages, DispatchCallsOnlyTheTimerProceduresOfLiveTimers) {
  static int calls = 0;
  const TIMERPROC proc = [](HWND, UINT, UINT_PTR, DWORD) { ++calls; };
  const MSG forged{nullptr, WM_TIMER, 1, reinterpret_cast<LPARAM>(proc), 0, {0, 0}};
  DispatchMessageW(&forged);
  EXPECT_EQ(calls, 0);
  const UINT_PTR id = SetTimer(nullptr, 0, 10, proc);
  const MSG real{nullptr, WM_TIMER, id, reinterpret_cast<LPARAM>(proc), 0, {0, 0}};
  DispatchMessageW(&real);
  EXPECT_EQ(calls, 1);
  KillTimer(nullptr, id);
}

// A message filter hook that swallows kPing in dialog-box loops.
LRESULT SwallowPing(int code, WPARAM, LPARAM lParam) {
  return code == MSGF_DIALOGBOX && reinterpret_cast<const MSG*>(lParam)->message == kPing;
}

TEST_F(Messages, ModalLoopOffersMessagesToTheFilterHooks) {
  const HWND hwnd = Create();
  const HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, SwallowPing, nullptr, GetCurrentThreadId());
  PostMessageW(hwnd, kPing, 0, 0);
  PostMessageW(hwnd, kPong, 0, 0);
  bool done = false;
  log_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == kPong) done = true;
    return std::nullopt;
  });
  // The hooks come first, as in the dialog manager: what they swallow, the loop's own
  // filter never sees.
  struct Context {
    bool* done;
    std::vector<UINT> filtered;
  } context{&done, {}};
  kp::ui::ModalLoop loop;
  loop.context = &context;
  loop.done = [](void* c) { return *static_cast<Context*>(c)->done; };
  loop.filter = [](MSG& msg, void* c) {
    static_cast<Context*>(c)->filtered.push_back(msg.message);
    return false;
  };
  EXPECT_TRUE(kp::ui::RunModalLoop(loop));
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(log_.MessagesOf(hwnd, {kPing}).empty());
  EXPECT_EQ(context.filtered, std::vector<UINT>{kPong});
  DestroyWindow(hwnd);
}

TEST_F(Messages, QuitEndsAModalLoopAndReachesTheOuterLoop) {
  PostQuitMessage(3);
  kp::ui::ModalLoop loop;
  EXPECT_FALSE(kp::ui::RunModalLoop(loop));
  MSG msg{};
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Messages, RegisteredMessagesShareNumbersAcrossCase) {
  const UINT first = RegisterWindowMessageW(L"KeluMessage");
  EXPECT_GE(first, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageW(L"KELUMESSAGE"), first);
  EXPECT_NE(RegisterWindowMessageW(L"Other"), first);
}

}  // namespace
