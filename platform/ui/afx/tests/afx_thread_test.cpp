// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/host_null.h"
#include "platform/ui/queue.h"
#include "platform/win/sync.h"

namespace {

// Tests thread objects with and without a message loop: a class thread fed by posted messages, one
// whose start fails, one that owns a window under the test's window, and a plain worker function.
// The threads report through a locked journal, atomics, a promise or messages posted to the owner
// window. Where a test needs the object after the thread ends, it starts the thread suspended,
// turns off automatic deletion, resumes it, waits for its handle and deletes the object itself.
constexpr UINT kPing = WM_APP + 21;
constexpr DWORD kWaitMs = 10000;  // only a failing test waits this long

// What the thread objects did, in order, from whichever thread.
class Journal {
 public:
  void Add(std::string entry) {
    const std::lock_guard guard(lock_);
    entries_.push_back(std::move(entry));
  }
  // Answers a copy made under the lock, so the caller can read it while a thread is still adding
  // entries.
  std::vector<std::string> Entries() {
    const std::lock_guard guard(lock_);
    return entries_;
  }
  void Clear() {
    const std::lock_guard guard(lock_);
    entries_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<std::string> entries_;
};

Journal& TheJournal() {
  static Journal journal;
  return journal;
}

std::atomic<DWORD> g_init_thread{0};
// Points to a promise on the stack of the test that waits for self-deletion; null in the other
// tests.
std::promise<void>* g_deleted = nullptr;

// Pumps thread messages until WM_QUIT; InitInstance answers `g_init_answer`.
std::atomic<bool> g_init_answer{true};

class PingThread : public CWinThread {
  DECLARE_DYNCREATE(PingThread)

 public:
  ~PingThread() override {
    // The entry is added before the promise is fulfilled, so a test woken by the promise finds
    // "deleted" in the journal.
    TheJournal().Add("deleted");
    if (g_deleted != nullptr) g_deleted->set_value();
  }
  BOOL InitInstance() override {
    g_init_thread = GetCurrentThreadId();
    TheJournal().Add(AfxGetThread() == this ? "init on its thread object" : "init without its object");
    return g_init_answer.load();
  }
  int ExitInstance() override {
    TheJournal().Add("exit");
    // The base class answers the wParam of WM_QUIT, which becomes the thread's exit code.
    return CWinThread::ExitInstance();
  }
  void OnPing(WPARAM wParam, LPARAM lParam) {
    TheJournal().Add("ping " + std::to_string(wParam) + " " + std::to_string(lParam));
  }

  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(PingThread, CWinThread)

BEGIN_MESSAGE_MAP(PingThread, CWinThread)
  ON_THREAD_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

class AfxThreadTest : public ::testing::Test {
 protected:
  AfxThreadTest() {
    TheJournal().Clear();
    g_init_thread = 0;
    g_init_answer = true;
  }
  // The promise belongs to the test body, so the pointer must not carry over into the next test.
  ~AfxThreadTest() override { g_deleted = nullptr; }
};

TEST_F(AfxThreadTest, AClassThreadStartsSuspendedThenPumpsItsThreadMessagesUntilQuit) {
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(PingThread), THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(thread->IsKindOf(RUNTIME_CLASS(PingThread)));
  EXPECT_NE(thread->m_hThread, nullptr);
  EXPECT_NE(thread->m_nThreadID, GetCurrentThreadId());
  EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_HIGHEST);
  EXPECT_EQ(g_init_thread.load(), 0u);  // suspended: nothing ran yet
  // Must be set before the thread runs. Otherwise the object could delete itself at the end, while
  // the test still needs its handle and id.
  thread->m_bAutoDelete = FALSE;

  // Answers the previous suspend count; 1 means that this call set the thread going.
  EXPECT_EQ(thread->ResumeThread(), 1u);
  // Its queue is there on return, so the first post reaches it.
  EXPECT_TRUE(thread->PostThreadMessage(kPing, 7, 8));
  // Posted after the ping and so taken after it; the 3 comes back as the exit code.
  EXPECT_TRUE(thread->PostThreadMessage(WM_QUIT, 3, 0));
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, kWaitMs), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(g_init_thread.load(), thread->m_nThreadID);
  EXPECT_EQ(TheJournal().Entries(), (std::vector<std::string>{"init on its thread object", "ping 7 8", "exit"}));
  delete thread;
  EXPECT_EQ(TheJournal().Entries().back(), "deleted");
}

TEST_F(AfxThreadTest, AFailedInitInstanceExitsAndTheObjectDeletesItself) {
  g_init_answer = false;
  std::promise<void> deleted;
  g_deleted = &deleted;
  // The pointer is compared and then dropped: with automatic deletion left on, the object may be
  // gone at any moment.
  ASSERT_NE(AfxBeginThread(RUNTIME_CLASS(PingThread)), nullptr);
  ASSERT_EQ(deleted.get_future().wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
  // A FALSE from InitInstance skips the message loop, but ExitInstance still runs before the
  // object is deleted.
  EXPECT_EQ(TheJournal().Entries(), (std::vector<std::string>{"init on its thread object", "exit", "deleted"}));
}

constexpr UINT kReady = WM_APP + 22;
constexpr UINT kAsk = WM_APP + 23;
constexpr UINT kAnswer = WM_APP + 24;
HWND g_owner = nullptr;

// A hidden child of a window of the test's thread that answers on its own thread.
class AnswerWnd : public CWnd {
 public:
  // Adds 1 so that the reply differs from the question, and sends the id of the thread it runs on
  // as proof of where it was handled.
  LRESULT OnAsk(WPARAM wParam, LPARAM) {
    ::PostMessageW(g_owner, kAnswer, wParam + 1, static_cast<LPARAM>(GetCurrentThreadId()));
    return 0;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(AnswerWnd, CWnd)
  ON_MESSAGE(kAsk, OnAsk)
END_MESSAGE_MAP()

class WindowThread : public CWinThread {
  DECLARE_DYNCREATE(WindowThread)

 public:
  BOOL InitInstance() override {
    window_ = new AnswerWnd;
    if (!window_->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 20, 20), CWnd::FromHandle(g_owner), 666)) {
      return FALSE;
    }
    ::PostMessageW(g_owner, kReady, reinterpret_cast<WPARAM>(window_->m_hWnd), 0);
    return TRUE;
  }
  int ExitInstance() override {
    // A window can be destroyed only by the thread that created it. This runs on that thread,
    // whereas the object's destructor runs on the test's thread.
    window_->DestroyWindow();
    delete window_;
    return CWinThread::ExitInstance();
  }

 private:
  AnswerWnd* window_ = nullptr;
};

IMPLEMENT_DYNCREATE(WindowThread, CWinThread)

// Reads the owner's messages (answering what other threads send meanwhile) until `message`
// comes; false after kWaitMs.
bool WaitForPosted(HWND owner, UINT message, MSG* msg) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    // The filter takes this one message and leaves others queued. Peeking also handles messages
    // sent from other threads, without which the new thread could block while creating its child
    // window.
    if (PeekMessageW(msg, owner, message, message, PM_REMOVE)) return true;
    Sleep(1);
  }
  return false;
}

// As the sound thread of the voice-note panel works: a window of its own under the caller's
// window, which the caller posts to and which answers through the caller's window.
TEST_F(AfxThreadTest, AThreadsWindowUnderACallersWindowAnswersOnTheThread) {
  kp::ui::null_host::Scope host;
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  // Set before the thread is resumed, because InitInstance reads it on the new thread.
  g_owner = owner.m_hWnd;
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(WindowThread), THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  MSG msg{};
  // The child window's handle arrives in wParam, so nothing can be asked of it before this
  // message.
  ASSERT_TRUE(WaitForPosted(g_owner, kReady, &msg));
  const auto window = reinterpret_cast<HWND>(msg.wParam);
  EXPECT_EQ(GetParent(window), g_owner);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GetDlgCtrlID(window), 666);
  ASSERT_TRUE(PostMessageW(window, kAsk, 41, 0));
  ASSERT_TRUE(WaitForPosted(g_owner, kAnswer, &msg));
  EXPECT_EQ(msg.wParam, 42u);
  EXPECT_EQ(static_cast<DWORD>(msg.lParam), thread->m_nThreadID);

  ASSERT_TRUE(thread->PostThreadMessage(WM_QUIT, 0, 0));
  // The thread's window goes while this thread answers what it sends.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  // Polls instead of blocking: destroying the child sends a notice to its parent, whose thread is
  // this one, and a blocking wait would leave both threads waiting for each other.
  while (WaitForSingleObject(thread->m_hThread, 0) != WAIT_OBJECT_0 && std::chrono::steady_clock::now() < deadline) {
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(1);
  }
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 0), WAIT_OBJECT_0);
  EXPECT_FALSE(IsWindow(window));
  delete thread;
  owner.DestroyWindow();
  g_owner = nullptr;
}

// Filled in on the worker thread and read by the test after the wait, so it needs no lock; it must
// stay alive until the thread has ended.
struct WorkerCall {
  LPVOID seen_thread = nullptr;
  DWORD thread_id = 0;
};

UINT Worker(LPVOID parameter) {
  auto* call = static_cast<WorkerCall*>(parameter);
  call->seen_thread = AfxGetThread();
  call->thread_id = GetCurrentThreadId();
  // The function's result becomes the thread's exit code.
  return 42;
}

TEST_F(AfxThreadTest, AWorkerFunctionRunsOnItsThreadAndAnswersTheExitCode) {
  WorkerCall call;
  CWinThread* thread = AfxBeginThread(Worker, &call, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, kWaitMs), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(call.seen_thread, thread);
  EXPECT_EQ(call.thread_id, thread->m_nThreadID);
  delete thread;
}

TEST_F(AfxThreadTest, NothingStartsForANullFunctionOrAClassThatIsNoThread) {
  EXPECT_EQ(AfxBeginThread(static_cast<AFX_THREADPROC>(nullptr), nullptr), nullptr);
  EXPECT_EQ(AfxBeginThread(static_cast<const CRuntimeClass*>(nullptr)), nullptr);
  // CDC has a class record but does not derive from CWinThread, so it is turned down.
  EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CDC)), nullptr);
  EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWinThread)), nullptr);  // not creatable
}

}  // namespace
