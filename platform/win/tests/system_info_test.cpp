// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/system_info.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "platform/win/errors.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// What the uname program says, without its line end.
std::string Uname(const char* option) {
  const auto run = kelvo::test::RunProgram("/bin/uname", {option});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // If there is no line end, find returns npos and substr keeps the whole text.
  return run.out.substr(0, run.out.find('\n'));
}

// What getconf says about a system variable.
unsigned long GetConf(const char* name) {
  const auto run = kelvo::test::RunProgram("/usr/bin/getconf", {name});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Throws if the output doesn't begin with a number, which fails the test that asked.
  return std::stoul(run.out);
}

// Runs the calling thread on one processor until destroyed, then restores its affinity.
class PinnedThread {
 public:
  explicit PinnedThread(unsigned processor) {
    // Process id 0 means the calling thread. The old mask has to be read before the new one is
    // set, or there would be nothing to restore.
    EXPECT_EQ(sched_getaffinity(0, sizeof(saved_), &saved_), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    EXPECT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  }
  // Runs on the thread that made the object, since 0 again means the caller. Destroying it on
  // another thread would change that thread's affinity instead.
  ~PinnedThread() { sched_setaffinity(0, sizeof(saved_), &saved_); }
  // A copy would restore the saved mask a second time, perhaps after the affinity had changed
  // again.
  PinnedThread(const PinnedThread&) = delete;
  PinnedThread& operator=(const PinnedThread&) = delete;

 private:
  cpu_set_t saved_{};
};

TEST(SystemInfo, DescribesTheRunningKernel) {
  const kp::OperatingSystemInfo info = kp::GetOperatingSystemInfo();
  EXPECT_EQ(kp::WideToUtf8(info.name), Uname("-s"));
  const std::string release = Uname("-r");
  EXPECT_EQ(kp::WideToUtf8(info.release), release);
  const std::string numbers =
      std::to_string(info.major) + "." + std::to_string(info.minor) + "." + std::to_string(info.build);
  // Compares only a prefix, because a release can carry a suffix: for "6.8.0-41-generic" the
  // numbers 6, 8 and 0 give "6.8.0", which must match the first five characters.
  EXPECT_EQ(release.substr(0, numbers.size()), numbers);
}

TEST(SystemInfo, SystemFolderIsTheRoot) {
  wchar_t wide[MAX_PATH] = {};
  // On success the result is the length without the terminator: 1 for "/".
  EXPECT_EQ(GetWindowsDirectoryW(wide, MAX_PATH), 1u);
  EXPECT_EQ(std::wstring(wide), L"/");
  // Exactly large enough for the slash and its terminator.
  char narrow[2] = {};
  EXPECT_EQ(GetWindowsDirectoryA(narrow, 2), 1u);
  EXPECT_EQ(std::string(narrow), "/");
  // Too small a buffer gets nothing and learns the size needed, terminator included.
  EXPECT_EQ(GetWindowsDirectoryW(wide, 1), 2u);
  EXPECT_EQ(GetWindowsDirectoryA(nullptr, 0), 2u);
}

TEST(SystemInfo, DescribesProcessorsAndMemoryAsWindowsX64) {
  SYSTEM_INFO info;
  // Fills the structure with a nonzero pattern so that a field left unwritten shows up. A skipped
  // wProcessorLevel would read 0xCCCC rather than 0.
  std::fill_n(reinterpret_cast<unsigned char*>(&info), sizeof(info), 0xCC);
  GetSystemInfo(&info);
  const unsigned long processors = GetConf("_NPROCESSORS_ONLN");
  EXPECT_EQ(info.dwNumberOfProcessors, processors);
  // The mask has 64 bits, so with 100 processors online it can hold 64 set bits, while
  // dwNumberOfProcessors still says 100.
  EXPECT_EQ(std::popcount(info.dwActiveProcessorMask), static_cast<int>(std::min(processors, 64ul)));
  EXPECT_EQ(info.dwPageSize, GetConf("PAGESIZE"));
  EXPECT_EQ(info.dwAllocationGranularity, 65536u);
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  // dwOemId shares its storage with the 16-bit architecture and a reserved word, so this equality
  // also shows that the reserved word was cleared.
  EXPECT_EQ(info.dwOemId, static_cast<DWORD>(PROCESSOR_ARCHITECTURE_AMD64));
  EXPECT_EQ(info.dwProcessorType, PROCESSOR_AMD_X8664);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(info.lpMinimumApplicationAddress), 0x10000u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(info.lpMaximumApplicationAddress), 0x7FFFFFFEFFFFu);
  EXPECT_EQ(info.wProcessorLevel, 0);
  EXPECT_EQ(info.wProcessorRevision, 0);
}

TEST(SystemInfo, ProcessRunsOnSomeOfTheSystemsProcessors) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  EXPECT_NE(process, 0u);
  // No bit may be set for the process that isn't set for the system.
  EXPECT_EQ(process & ~system, 0u);
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  EXPECT_EQ(system, info.dwActiveProcessorMask);
}

TEST(SystemInfo, AffinityFollowsTheMainThread) {
  // The thread id equals the process id only on the main thread. PinnedThread changes the calling
  // thread, so on another thread the process mask wouldn't follow it.
  ASSERT_EQ(gettid(), getpid()) << "the test must run on the main thread";
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  // Picks a processor the process may already use, so that pinning to it can succeed. A mask of
  // 0b1100 gives 2, and the pinned mask is then 0b100.
  const unsigned lowest = static_cast<unsigned>(std::countr_zero(process));
  {
    // The inner scope ends the pinning before the mask is read again below.
    const PinnedThread pinned(lowest);
    DWORD_PTR pinned_process = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &pinned_process, &system));
    EXPECT_EQ(pinned_process, DWORD_PTR{1} << lowest);
  }
  DWORD_PTR restored = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &restored, &system));
  EXPECT_EQ(restored, process);
}

TEST(SystemInfo, AffinityOfOtherHandlesOrWithoutMasksFails) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  // A null handle, a pseudo handle that names a thread rather than a process, and a value that no
  // call returned.
  for (const HANDLE other : {HANDLE{}, GetCurrentThread(), reinterpret_cast<HANDLE>(0x1234)}) {
    SetLastError(0);
    EXPECT_FALSE(GetProcessAffinityMask(other, &process, &system));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  SetLastError(0);
  // The handle is good in these two calls, so the missing output pointer alone causes the failure.
  EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), nullptr, &system));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), &process, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
