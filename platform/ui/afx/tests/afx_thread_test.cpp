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
#include "platform/ui/queue.h"
#include "platform/win/sync.h"

namespace {

constexpr UINT kPing = WM_APP + 21;
constexpr DWORD kWaitMs = 10000;  // only a failing test waits this long

// What the thread objects did, in order, from whichever thread.
class Journal {
 public:
  void Add(std::string entry) {
    const std::lock_guard guard(lock_);
    entries_.push_back(std::move(entry));
  }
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
std::promise<void>* g_deleted = nullptr;

// Pumps thread messages until WM_QUIT; InitInstance answers `g_init_answer`.
std::atomic<bool> g_init_answer{true};

class PingThread : public CWinThread {
  DECLARE_DYNCREATE(PingThread)

 public:
  ~PingThread() override {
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
  thread->m_bAutoDelete = FALSE;

  EXPECT_EQ(thread->ResumeThread(), 1u);
  // Its queue is there on return, so the first post reaches it.
  EXPECT_TRUE(thread->PostThreadMessage(kPing, 7, 8));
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
  ASSERT_NE(AfxBeginThread(RUNTIME_CLASS(PingThread)), nullptr);
  ASSERT_EQ(deleted.get_future().wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
  EXPECT_EQ(TheJournal().Entries(), (std::vector<std::string>{"init on its thread object", "exit", "deleted"}));
}

struct WorkerCall {
  LPVOID seen_thread = nullptr;
  DWORD thread_id = 0;
};

UINT Worker(LPVOID parameter) {
  auto* call = static_cast<WorkerCall*>(parameter);
  call->seen_thread = AfxGetThread();
  call->thread_id = GetCurrentThreadId();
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
  EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CDC)), nullptr);
  EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWinThread)), nullptr);  // not creatable
}

}  // namespace
