// SPDX-License-Identifier: GPL-3.0-or-later
// Threads and processes with the Windows calls: thread and process handles that are
// waitable and give exit codes, thread ids (the kernel's gettid values), priorities, and
// child processes started from a Windows command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/export.h"
#include "platform/win/types.h"

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID lpThreadParameter);

// The exit code of a thread or process that still runs.
constexpr DWORD STILL_ACTIVE = 259;

// Creation flags of threads and processes.
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

// Thread priorities; each is a nice offset from the process's own nice value.
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// STARTUPINFO flags.
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD STARTF_FORCEOFFFEEDBACK = 0x00000080;
constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;

// Window placement and standard handles of a child. A child has no window here, and its
// standard handles are those of this process.
struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

static_assert(sizeof(STARTUPINFOW) == 104 && sizeof(STARTUPINFOA) == 104);
static_assert(offsetof(STARTUPINFOW, dwFlags) == 60 && offsetof(STARTUPINFOW, wShowWindow) == 64);
static_assert(offsetof(STARTUPINFOW, lpReserved2) == 72 && offsetof(STARTUPINFOW, hStdInput) == 80);
static_assert(sizeof(PROCESS_INFORMATION) == 24 && offsetof(PROCESS_INFORMATION, dwProcessId) == 16);

// Pseudo handles: (HANDLE)-1 and (HANDLE)-2. They need no closing and name the caller.
extern "C" KPLATFORM_API HANDLE GetCurrentProcess();
extern "C" KPLATFORM_API HANDLE GetCurrentThread();
extern "C" KPLATFORM_API DWORD GetCurrentProcessId();
// The kernel thread id (gettid), as the message queues use it.
extern "C" KPLATFORM_API DWORD GetCurrentThreadId();

// Starts a thread. The handle is signalled when the thread ends. A stack size below the
// system default is raised to it. With CREATE_SUSPENDED the thread waits for ResumeThread.
extern "C" KPLATFORM_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                                             LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                                             DWORD dwCreationFlags, LPDWORD lpThreadId);
// Counts the suspension down; returns the previous count, or (DWORD)-1 on failure.
extern "C" KPLATFORM_API DWORD ResumeThread(HANDLE hThread);
// STILL_ACTIVE while the thread runs, then the value its start routine returned.
extern "C" KPLATFORM_API BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);

// Sleep(0) gives the processor to another ready thread; INFINITE never returns.
extern "C" KPLATFORM_API void Sleep(DWORD dwMilliseconds);
extern "C" KPLATFORM_API BOOL SwitchToThread();

// Sets the nice value of the thread. Raising a priority needs a privilege that the suite
// does not have; that failure is ignored as Windows would allow the change, and
// GetThreadPriority answers the value that was set.
extern "C" KPLATFORM_API BOOL SetThreadPriority(HANDLE hThread, int nPriority);
extern "C" KPLATFORM_API int GetThreadPriority(HANDLE hThread);

// Starts a program. The command line is split into arguments by the Windows rules; the
// program is lpApplicationName as given or else the first argument, looked up (when it has
// no '/') in the folder of the running program and then in PATH. lpEnvironment is a block
// of "NAME=value" strings ending with an empty one (wide with CREATE_UNICODE_ENVIRONMENT).
// The child inherits this process's standard handles; with STARTF_USESTDHANDLES it gets the
// record's three and no other descriptor of this process. hThread names the child's main
// thread; both handles are signalled when the child ends. CREATE_SUSPENDED is refused
// with ERROR_NOT_SUPPORTED.
extern "C" KPLATFORM_API BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                             LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                             LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                             DWORD dwCreationFlags, LPVOID lpEnvironment,
                                             LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                             LPPROCESS_INFORMATION lpProcessInformation);
extern "C" KPLATFORM_API BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                                             LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                             LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                             DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                                             LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);
// STILL_ACTIVE while the process runs, then its exit status. A child killed by
// TerminateProcess reports the code given there, one killed by another signal 128 + signal.
extern "C" KPLATFORM_API BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// For the calling process: ends it at once with _exit(uExitCode). For a child: kills it.
// Fails with ERROR_ACCESS_DENIED when the child has already ended.
extern "C" KPLATFORM_API BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
// Ends the process through exit(), so the exit status is uExitCode & 0xFF (-1 gives 255).
extern "C" [[noreturn]] KPLATFORM_API void ExitProcess(UINT uExitCode);

namespace kp {

// A command line split into arguments by the Windows rules, as CreateProcessW splits it.
KPLATFORM_API std::vector<std::string> SplitCommandLine(std::string_view line);
// Starts a program from arguments as they stand, never split again (a path with blanks or
// quotes stays one argument): the first names the program, looked up as CreateProcessW looks
// it up; the child inherits this process's standard files and environment. The handles as
// CreateProcessW gives them.
KPLATFORM_API BOOL CreateProcessFromArguments(const std::vector<std::string>& arguments, LPPROCESS_INFORMATION info);
// The same for a program that speaks to its starter through windows only: it runs in the
// folder `directory`, its standard files read and write the null device, and it gets no other
// descriptor of this process.
KPLATFORM_API BOOL CreateDetachedProcess(const std::vector<std::string>& arguments, const std::string& directory,
                                         LPPROCESS_INFORMATION info);

}  // namespace kp
