// SPDX-License-Identifier: GPL-3.0-or-later
// The worker-thread base: a second start refused, a body's result kept, a stop that waits for
// the body, shared synchronicity tags, the command queue and the access lock.
#include "klu/utils/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

// A body that returns its result once released, or when asked to stop.
class TestThread : public CThread {
 public:
  explicit TestThread(DWORD result = 7) : CThread(nullptr, nullptr), result_(result) {}
  ~TestThread() override {
    release = true;
    if (IsRunning()) Terminate(0, TRUE);
  }
  std::atomic<bool> release{false};
  std::atomic<bool> started{false};
  int terminations = 0;

 protected:
  DWORD Run() override {
    started = true;
    while (!release && !m_bStopRequest) Sleep(1);
    return result_;
  }
  void OnTerminate() override { ++terminations; }

 private:
  DWORD result_;
};

void WaitUntilEnded(CThread& thread) {
  for (int i = 0; i < 10000 && thread.IsRunning(); ++i) Sleep(1);
}

TEST(Thread, ASecondStartIsRefusedAndTheFirstThreadRunsOn) {
  TestThread thread;
  EXPECT_EQ(CThread::kExitCodeNone, thread.m_dwExitCode);
  thread.Start();
  EXPECT_FALSE(thread.m_bNotRunning);
  try {
    thread.Start();
    ADD_FAILURE() << "no exception";
  } catch (CThreadException* error) {
    EXPECT_EQ(2, error->code);
    EXPECT_EQ(L"Thread is already started!", error->text);
    EXPECT_EQ(&thread, error->thread);
    error->Delete();
  }
  EXPECT_TRUE(thread.IsRunning());
  thread.release = true;
  WaitUntilEnded(thread);
}

TEST(Thread, ABodyThatReturnsLeavesItsResultAndNoHandle) {
  TestThread thread(7);
  thread.Start();
  thread.release = true;
  WaitUntilEnded(thread);
  for (int i = 0; i < 10000 && thread.m_hThread; ++i) Sleep(1);
  EXPECT_EQ(7u, thread.m_dwExitCode);
  EXPECT_EQ(nullptr, thread.m_hThread);
  EXPECT_TRUE(thread.m_bNotRunning);
  EXPECT_EQ(0, thread.terminations);
  thread.release = false;
  thread.Start();  // may be started again
  EXPECT_TRUE(thread.IsRunning());
}

TEST(Thread, TerminateStopsARunningThreadAndCallsOnTerminateOnce) {
  TestThread running;
  running.Start();
  while (!running.started) Sleep(1);
  running.Terminate(5, TRUE);
  EXPECT_EQ(5u, running.m_dwExitCode);
  EXPECT_FALSE(running.IsRunning());
  EXPECT_EQ(nullptr, running.m_hThread);
  EXPECT_EQ(1, running.terminations);

  TestThread never;
  never.Terminate(5, TRUE);
  EXPECT_EQ(5u, never.m_dwExitCode);
  EXPECT_EQ(0, never.terminations);
}

TEST(Thread, ThreadsOfOneTagNameShareOneCountedTag) {
  const std::wstring name = L"CGetWebFileThread";
  TestThread first, second;
  for (TestThread* thread : {&first, &second}) {
    thread->m_bSynchronized = TRUE;
    thread->m_strTagName = name;
    thread->Start();
  }
  EXPECT_EQ(2u, CThread::TagCount(name));
  EXPECT_EQ(1u, CThread::TagListSize());
  EXPECT_EQ(first.m_pTag, second.m_pTag);
  first.release = true;
  WaitUntilEnded(first);
  for (int i = 0; i < 10000 && CThread::TagCount(name) != 1; ++i) Sleep(1);
  EXPECT_EQ(1u, CThread::TagCount(name));
  second.Terminate(0, TRUE);
  EXPECT_EQ(0u, CThread::TagListSize());
}

TEST(Thread, RepeatedCommandsCollapseAndCommandZeroQueuesNothing) {
  TestThread thread;
  thread.m_bCommandsEnabled = TRUE;
  thread.Start();
  ASSERT_NE(nullptr, thread.m_hCommandEvent);
  EXPECT_EQ(std::vector<UINT>{CThread::kStartCommand}, thread.m_commands);
  std::wstring error = L"old";
  EXPECT_TRUE(thread.PostCommand(3, error));
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(thread.PostCommand(3, error));
  EXPECT_TRUE(thread.PostCommand(0, error));
  EXPECT_EQ((std::vector<UINT>{CThread::kStartCommand, 3}), thread.m_commands);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.m_hCommandEvent, 0));
}

TEST(Thread, TheAccessLockStartsFreeAndASecondLockWaitsItsTime) {
  TestThread thread;
  EXPECT_TRUE(thread.Lock(10));
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(thread.Lock(10));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(9));
  thread.Unlock();
  EXPECT_TRUE(thread.Lock(0));
}

}  // namespace
