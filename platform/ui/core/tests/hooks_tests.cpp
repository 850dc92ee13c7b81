// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "platform/ui/hooks.h"
#include "platform/ui/queue.h"
#include "platform/win/errors.h"

namespace {

// The kernel's thread id, which is also what SetWindowsHookExW is given here to choose a thread.
DWORD ThisThreadId() { return static_cast<DWORD>(gettid()); }

// What the hooks saw, from any thread.
struct HookCall {
  // The letter of the hook procedure that recorded the call; HookOrder strings these together.
  char hook;
  DWORD thread;
  int code;
  // The hook's wParam: PM_REMOVE or PM_NOREMOVE, as the message was taken or only looked at.
  WPARAM flag;
  // Kept only to compare addresses, since the caller's MSG may be gone by the time the record is
  // read. The message number is therefore copied while the hook runs.
  const MSG* msg;
  UINT message;
};

// Guards g_calls, as hooks run on the thread that takes the message and not only on the test's
// own.
std::mutex g_calls_mutex;
std::vector<HookCall> g_calls;
HHOOK g_self_unhooking = nullptr;

void Record(char hook, int code, WPARAM wParam, LPARAM lParam) {
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  const std::lock_guard lock(g_calls_mutex);
  g_calls.push_back(HookCall{hook, ThisThreadId(), code, wParam, msg, msg->message});
}

// Moves the records out and leaves the list empty, so each check sees only the calls since the one
// before.
std::vector<HookCall> TakeCalls() {
  const std::lock_guard lock(g_calls_mutex);
  return std::exchange(g_calls, {});
}

std::string HookOrder(const std::vector<HookCall>& calls) {
  std::string order;
  for (const HookCall& call : calls) order += call.hook;
  return order;
}

// A hook procedure gets no argument that could tell it which hook it is, so every letter becomes a
// function of its own.
template <char Name>
LRESULT Recording(int code, WPARAM wParam, LPARAM lParam) {
  Record(Name, code, wParam, lParam);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Multiplies wParam by ten, so the caller sees the change.
LRESULT Scaling(int code, WPARAM wParam, LPARAM lParam) {
  Record('S', code, wParam, lParam);
  // Changed before passing on, so hooks further down the chain see the new value as well as the
  // caller.
  reinterpret_cast<MSG*>(lParam)->wParam *= 10;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Stops the chain: the hooks after it are not called.
LRESULT Stopping(int code, WPARAM wParam, LPARAM lParam) {
  Record('X', code, wParam, lParam);
  return 0;
}

LRESULT SelfUnhooking(int code, WPARAM wParam, LPARAM lParam) {
  Record('U', code, wParam, lParam);
  EXPECT_TRUE(UnhookWindowsHookEx(g_self_unhooking));
  // Passes on with a handle that is already unhooked; the chain must still find the hook after it.
  return CallNextHookEx(g_self_unhooking, code, wParam, lParam);
}

HHOOK g_next_hook = nullptr;
HHOOK g_added_hook = nullptr;

// Unhooks the hook after it and installs a new one, then passes on.
LRESULT ChangingTheChain(int code, WPARAM wParam, LPARAM lParam) {
  Record('C', code, wParam, lParam);
  // Both changes happen once: the exchange clears g_next_hook, and g_added_hook stays set, so with
  // later messages this hook only records and passes on.
  if (g_next_hook) {
    EXPECT_TRUE(UnhookWindowsHookEx(std::exchange(g_next_hook, nullptr)));
  }
  if (!g_added_hook) g_added_hook = SetWindowsHookExW(WH_GETMESSAGE, Recording<'N'>, nullptr, ThisThreadId());
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Keeps a hook installed for one scope. It can't be copied, because two owners would unhook the
// same handle twice.
class ScopedHook {
 public:
  ScopedHook(HOOKPROC proc, DWORD thread_id)
      : hook_(SetWindowsHookExW(WH_GETMESSAGE, proc, nullptr, thread_id)) {}
  ~ScopedHook() {
    // The handle is null if the installation failed; then there is nothing to undo.
    if (hook_) UnhookWindowsHookEx(hook_);
  }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;
  HHOOK get() const { return hook_; }

 private:
  HHOOK hook_;
};

// Sends one message through the calling thread's own queue. The hooks run inside PeekMessageW, not
// when the message is posted, and the message is removed so that the next call starts with an
// empty queue.
void PostAndPeek(UINT message) {
  ASSERT_TRUE(PostMessageW(nullptr, message, 0, 0));
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

class Hooks : public testing::Test {
 protected:
  // Drops whatever an earlier test recorded and did not take.
  void SetUp() override { TakeCalls(); }
};

TEST_F(Hooks, HookSeesAndChangesMessagesOfGetAndPeek) {
  const ScopedHook hook(Scaling, ThisThreadId());
  ASSERT_NE(hook.get(), nullptr);
  for (WPARAM w = 1; w <= 2; ++w) ASSERT_TRUE(PostMessageW(nullptr, WM_USER, w, 0));

  // The messages carry wParam 1 and 2. The first look answers 1 * 10 and leaves 1 in the queue, so
  // removing it gives 10 again and not 100. GetMessageW then takes the second one, 2 * 10 = 20.
  struct Case {
    const char* call;
    UINT flags;  // for PeekMessage; GetMessage removes
    bool use_get;
    WPARAM returned;
  } const cases[] = {
      {"PeekMessageW(PM_NOREMOVE)", PM_NOREMOVE, false, 10},  // the queue keeps the unchanged message
      {"PeekMessageW(PM_REMOVE)", PM_REMOVE, false, 10},
      {"GetMessageW", PM_REMOVE, true, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    MSG msg{};
    if (c.use_get) {
      ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
    } else {
      ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, c.flags));
    }
    EXPECT_EQ(msg.wParam, c.returned);
    const std::vector<HookCall> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, HC_ACTION);
    EXPECT_EQ(calls[0].flag, c.flags);
    // The hook gets the caller's own MSG and not a copy, which is how its change reaches the
    // caller.
    EXPECT_EQ(calls[0].msg, &msg);
    EXPECT_EQ(calls[0].message, WM_USER);
  }
}

TEST_F(Hooks, HookSeesQuitMessage) {
  const ScopedHook hook(Recording<'A'>, ThisThreadId());
  PostQuitMessage(0);
  MSG msg{};
  // GetMessageW answers 0 for WM_QUIT, yet the hook is called for it like for other messages.
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  const std::vector<HookCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].message, WM_QUIT);
}

TEST_F(Hooks, RunsThreadHooksNewestFirstThenProcessHooks) {
  const ScopedHook process_wide(Recording<'P'>, 0);
  const ScopedHook older(Recording<'A'>, ThisThreadId());
  const ScopedHook newer(Recording<'B'>, ThisThreadId());
  PostAndPeek(WM_USER);
  // B was installed after A on this thread and runs first. P was installed before both but comes
  // last, as it is for the whole process.
  EXPECT_EQ(HookOrder(TakeCalls()), "BAP");

  const ScopedHook stopping(Stopping, ThisThreadId());
  PostAndPeek(WM_USER);
  // The stopping hook is the newest, so it runs first, and as it doesn't pass on, B, A and P see
  // nothing.
  EXPECT_EQ(HookOrder(TakeCalls()), "X");
  EXPECT_EQ(CallNextHookEx(nullptr, HC_ACTION, 0, 0), 0);  // outside any hook
}

TEST_F(Hooks, UnhookedHookIsNotCalled) {
  const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, Recording<'A'>, nullptr, ThisThreadId());
  ASSERT_NE(hook, nullptr);
  PostAndPeek(WM_USER);
  EXPECT_EQ(HookOrder(TakeCalls()), "A");

  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  PostAndPeek(WM_USER);
  EXPECT_EQ(HookOrder(TakeCalls()), "");
  // Cleared so that the error read below can only come from the second unhooking.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_HANDLE);
}

TEST_F(Hooks, HookMayUnhookItselfAndStillPassOn) {
  const ScopedHook older(Recording<'A'>, ThisThreadId());
  // Installed after A, so it runs ahead of A and has someone to pass on to. The handle is kept in
  // a global because the procedure needs it to unhook itself.
  g_self_unhooking = SetWindowsHookExW(WH_GETMESSAGE, SelfUnhooking, nullptr, ThisThreadId());
  ASSERT_NE(g_self_unhooking, nullptr);
  PostAndPeek(WM_USER);
  EXPECT_EQ(HookOrder(TakeCalls()), "UA");
  PostAndPeek(WM_USER);
  EXPECT_EQ(HookOrder(TakeCalls()), "A");
}

TEST_F(Hooks, ChainChangesDuringACallTakeEffectAtOnceBehindIt) {
  const ScopedHook process_wide(Recording<'P'>, 0);
  g_next_hook = SetWindowsHookExW(WH_GETMESSAGE, Recording<'A'>, nullptr, ThisThreadId());
  const ScopedHook changing(ChangingTheChain, ThisThreadId());
  // The unhooked hook is skipped; the new one is ahead of the running hook, so it waits
  // for the next message.
  PostAndPeek(WM_USER);
  EXPECT_EQ(HookOrder(TakeCalls()), "CP");
  PostAndPeek(WM_USER);
  // N was installed last and now runs first, C has nothing left to change, and P still ends the
  // chain.
  EXPECT_EQ(HookOrder(TakeCalls()), "NCP");
  // Clearing the global as well lets the procedure install a hook again if it is used another
  // time.
  EXPECT_TRUE(UnhookWindowsHookEx(std::exchange(g_added_hook, nullptr)));
}

TEST_F(Hooks, HookOnAnotherThreadSeesOnlyThatThreadsMessages) {
  std::promise<DWORD> worker_id;
  // Holds the worker between telling its id and posting. Without it the message could pass before
  // the hook is in place.
  std::latch hooked(1);
  std::thread worker([&] {
    worker_id.set_value(ThisThreadId());
    hooked.wait();
    PostAndPeek(WM_APP);
  });
  const DWORD worker_tid = worker_id.get_future().get();
  // Installed from this thread for the worker's, so the record must carry the worker's id.
  const ScopedHook hook(Recording<'W'>, worker_tid);
  ASSERT_NE(hook.get(), nullptr);
  hooked.count_down();
  worker.join();
  PostAndPeek(WM_USER);  // this thread's message passes no hook

  const std::vector<HookCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].thread, worker_tid);
  EXPECT_EQ(calls[0].message, WM_APP);
}

TEST_F(Hooks, HooksEndWithTheThreadThatInstalledThem) {
  HHOOK left_behind = nullptr;
  // The thread ends right after installing. The hook was for the whole process, but it goes with
  // its installer, so this thread's message doesn't reach it and its handle is no longer valid.
  std::thread([&] { left_behind = SetWindowsHookExW(WH_GETMESSAGE, Recording<'Z'>, nullptr, 0); }).join();
  ASSERT_NE(left_behind, nullptr);
  PostAndPeek(WM_USER);
  EXPECT_EQ(HookOrder(TakeCalls()), "");
  EXPECT_FALSE(UnhookWindowsHookEx(left_behind));
  // The chain still runs the hooks installed after it.
  const ScopedHook later(Recording<'L'>, ThisThreadId());
  PostAndPeek(WM_USER);
  EXPECT_EQ(HookOrder(TakeCalls()), "L");
}

TEST_F(Hooks, RejectsInvalidHookArguments) {
  constexpr DWORD kNoSuchThread = 0x7FFFFFF0;  // above the kernel's largest thread id
  // Each row has one bad argument and expects the error for just that: a hook type just outside
  // WH_MIN to WH_MAX, no procedure, or a thread that doesn't exist.
  struct Case {
    int id_hook;
    HOOKPROC proc;
    DWORD thread_id;
    DWORD error;
  } const cases[] = {
      {WH_MAX + 1, Recording<'A'>, 0, ERROR_INVALID_HOOK_FILTER},
      {WH_MIN - 1, Recording<'A'>, 0, ERROR_INVALID_HOOK_FILTER},
      {WH_GETMESSAGE, nullptr, 0, ERROR_INVALID_FILTER_PROC},
      {WH_GETMESSAGE, Recording<'A'>, kNoSuchThread, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id_hook << " " << c.thread_id);
    SetLastError(ERROR_SUCCESS);
    // The other tests install through the W form; this one checks the arguments through the A
    // form.
    EXPECT_EQ(SetWindowsHookExA(c.id_hook, c.proc, nullptr, c.thread_id), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

}  // namespace
