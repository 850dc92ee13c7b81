// SPDX-License-Identifier: GPL-3.0-or-later
// Child processes: the Windows command line split into arguments, posix_spawn, a waitable
// handle whose waiter thread reaps the child and keeps its exit code, and the ends of a
// process (ExitProcess, TerminateProcess).
#include "platform/win/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/quiet_spawn.h"
#include "platform/win/src/file_object.h"
#include "platform/win/src/kernel_objects.h"
#include "platform/win/text.h"

extern char** environ;

namespace kp::kernel {
namespace {

// A process: a child started here, or (without a pid file descriptor and main thread) this
// process itself, which never ends while anyone could wait for it.
class ProcessObject final : public Waitable {
 public:
  ProcessObject(pid_t pid, UniqueFd pidfd, std::shared_ptr<ThreadObject> main_thread)
      : pid_(pid), pidfd_(std::move(pidfd)), main_thread_(std::move(main_thread)) {}

  bool IsReady(pid_t) const override { return exited_; }
  Acquisition Acquire(pid_t) override { return Acquisition::kTaken; }
  DWORD exit_code() const { return exited_ ? exit_code_ : STILL_ACTIVE; }

  // Runs on the waiter thread: reaps the child and signals its handles.
  void WaitForExit() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(KernelLock());
    exit_code_ = ExitCodeFrom(status);
    exited_ = true;
    if (main_thread_) main_thread_->Finish(exit_code_);
    WakeWaiters();
  }

  // Kills the child, which then reports `exit_code`; false when it has already ended.
  bool Kill(UINT exit_code) {
    {
      std::lock_guard lock(KernelLock());
      if (exited_) return false;
      terminate_code_ = exit_code;
    }
    // The pid file descriptor names this very process even if it ends meanwhile; a bare
    // pid (kernels without pidfd_open) could only be reused after the waiter reaped it.
    if (pidfd_.valid()) {
      syscall(SYS_pidfd_send_signal, pidfd_.get(), SIGKILL, nullptr, 0);
    } else {
      kill(pid_, SIGKILL);
    }
    return true;
  }

 private:
  DWORD ExitCodeFrom(int status) const {
    if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
    if (terminate_code_ && WTERMSIG(status) == SIGKILL) return *terminate_code_;
    return static_cast<DWORD>(128 + WTERMSIG(status));
  }

  const pid_t pid_;
  const UniqueFd pidfd_;
  const std::shared_ptr<ThreadObject> main_thread_;
  bool exited_ = false;
  DWORD exit_code_ = 0;
  std::optional<UINT> terminate_code_;
};

// A file descriptor that names the child itself, not its pid; -1 on kernels without one.
// (The system calls are made directly: the C library's declarations lack C linkage.)
int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program name: up to the first blank outside quotes; quotes only group, and
// backslashes are plain characters.
std::string TakeProgramName(std::string_view line, size_t& at) {
  std::string name;
  bool quoted = false;
  for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
    if (line[at] == '"') {
      quoted = !quoted;
    } else {
      name += line[at];
    }
  }
  return name;
}

// One further argument. Backslashes are plain unless they precede a quote: then each pair
// gives one backslash and an odd one makes the quote literal. Inside quotes a doubled quote
// gives one literal quote.
std::string TakeArgument(std::string_view line, size_t& at) {
  std::string argument;
  bool quoted = false;
  while (at < line.size() && (quoted || !IsBlank(line[at]))) {
    if (line[at] == '\\') {
      const size_t end = line.find_first_not_of('\\', at);
      const size_t count = (end == std::string_view::npos ? line.size() : end) - at;
      at += count;
      const bool before_quote = at < line.size() && line[at] == '"';
      argument.append(before_quote ? count / 2 : count, '\\');
      if (before_quote && count % 2 == 1) argument += line[at++];
    } else if (line[at] == '"') {
      if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
        argument += '"';
        at += 2;
      } else {
        quoted = !quoted;
        ++at;
      }
    } else {
      argument += line[at++];
    }
  }
  return argument;
}

// Splits a command line into arguments by the rules of the Windows C run-time library.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos) return arguments;
  arguments.push_back(TakeProgramName(line, at));
  for (;;) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) return arguments;
    arguments.push_back(TakeArgument(line, at));
  }
}

bool IsExecutableFile(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A name with a '/' is a path from the current folder. A bare name is looked for in the
// folder of the running program (where the suite's helper programs lie), then in PATH.
std::optional<std::string> FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return std::filesystem::absolute(name).string();
  std::vector<std::string> folders;
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) folders.push_back(self.parent_path().string());
  const char* path = getenv("PATH");
  std::string_view search = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!search.empty()) {
    const size_t colon = search.find(':');
    const std::string_view folder = search.substr(0, colon);
    if (!folder.empty()) folders.emplace_back(folder);
    search = colon == std::string_view::npos ? std::string_view() : search.substr(colon + 1);
  }
  for (const std::string& folder : folders) {
    std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> EnvironmentFromBlock(const void* block, DWORD flags) {
  std::vector<std::string> entries;
  if (flags & CREATE_UNICODE_ENVIRONMENT) {
    for (auto entry = static_cast<const wchar_t*>(block); *entry; entry += std::wcslen(entry) + 1)
      entries.push_back(WideToUtf8(entry));
  } else {
    for (auto entry = static_cast<const char*>(block); *entry; entry += std::strlen(entry) + 1)
      entries.emplace_back(entry);
  }
  return entries;
}

std::vector<char*> PointerArray(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

struct LaunchPlan {
  std::string application;  // lpApplicationName; empty when the command line names the program
  std::string command_line;
  std::vector<std::string> arguments;  // given as they stand; the command line is then unused
  std::optional<std::vector<std::string>> environment;  // this process's environment when absent
  std::string directory;                               // this process's folder when empty
  // The child's descriptors 0, 1 and 2 when the start-up record gives standard handles; a
  // missing one reads or writes the null device, so that no file the child opens becomes it.
  std::optional<std::array<std::shared_ptr<FileObject>, 3>> standard;
};

// Gives the child its standard descriptors from the plan's files.
// Given standard files are all the child gets: every other descriptor is closed, since one
// inherited by accident would keep a file, a pipe's end or a share lock alive with the child.
void AddStandardFiles(const LaunchPlan& plan, posix_spawn_file_actions_t& actions) {
  if (!plan.standard) return;
  for (int target = 0; target < 3; ++target) {
    if (const auto& file = (*plan.standard)[target]) {
      posix_spawn_file_actions_adddup2(&actions, file->fd(), target);
    } else {
      posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    }
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
}

// Starts the program with default signal handling and an empty signal mask, as a program
// started on Windows knows no inherited signal state. Returns an errno value.
int Spawn(const std::string& program, std::vector<std::string> arguments, LaunchPlan& plan, pid_t* pid) {
  auto argv = PointerArray(arguments);
  std::vector<char*> envp = plan.environment ? PointerArray(*plan.environment) : std::vector<char*>();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!plan.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, plan.directory.c_str());
  AddStandardFiles(plan, actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int error = posix_spawn(pid, program.c_str(), &actions, &attributes, argv.data(),
                                plan.environment ? envp.data() : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// Kills and reaps a child that could not be given its handles.
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ~ChildGuard() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  void Release() { pid_ = 0; }

 private:
  pid_t pid_;
};

// Closes a new handle unless it is handed to the caller.
class HandleOwner {
 public:
  explicit HandleOwner(HANDLE handle) : handle_(handle) {}
  ~HandleOwner() {
    if (handle_) CloseHandleEntry(handle_);
  }
  HandleOwner(const HandleOwner&) = delete;
  HandleOwner& operator=(const HandleOwner&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }

 private:
  HANDLE handle_;
};

BOOL Launch(LaunchPlan plan, DWORD flags, LPPROCESS_INFORMATION info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (flags & CREATE_SUSPENDED) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto arguments = plan.arguments.empty() ? SplitCommandLine(plan.command_line) : std::move(plan.arguments);
  if (arguments.empty() && !plan.application.empty()) arguments.push_back(plan.application);
  if (arguments.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto program = plan.application.empty() ? FindProgram(arguments.front())
                                                 : std::filesystem::absolute(plan.application).string();
  if (!program) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  struct stat folder = {};
  if (!plan.directory.empty() && (stat(plan.directory.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }

  pid_t pid = 0;
  if (const int error = Spawn(*program, std::move(arguments), plan, &pid); error != 0) {
    SetLastError(error == ENOEXEC ? ERROR_BAD_FORMAT : Win32ErrorFromErrno(error));
    return FALSE;
  }
  ChildGuard child(pid);
  auto main_thread = std::make_shared<ThreadObject>(pid);
  auto process = std::make_shared<ProcessObject>(pid, UniqueFd(OpenPidFd(pid)), main_thread);
  HandleOwner process_handle(InsertHandle(process));
  HandleOwner thread_handle(InsertHandle(main_thread));
  if (!process_handle.get() || !thread_handle.get()) return FALSE;
  std::thread([process] { process->WaitForExit(); }).detach();
  child.Release();
  *info = PROCESS_INFORMATION{process_handle.Release(), thread_handle.Release(), static_cast<DWORD>(pid),
                              static_cast<DWORD>(pid)};
  return TRUE;
}

std::string Utf8(LPCWSTR text) { return text ? WideToUtf8(text) : std::string(); }
std::string Utf8(LPCSTR text) { return text ? std::string(text) : std::string(); }

std::optional<std::vector<std::string>> Environment(LPVOID block, DWORD flags) {
  if (!block) return std::nullopt;
  return EnvironmentFromBlock(block, flags);
}

// With STARTF_USESTDHANDLES the record's three handles become the child's standard files,
// when handles are inherited at all; a null or INVALID_HANDLE_VALUE slot gives the null device.
// False with ERROR_INVALID_HANDLE when a slot names something that is not a file.
template <class StartupInfo>
bool TakeStandardHandles(const StartupInfo* startup, BOOL inherit, LaunchPlan& plan) {
  if (!startup || !(startup->dwFlags & STARTF_USESTDHANDLES)) return true;
  plan.standard.emplace();
  if (!inherit) return true;
  const HANDLE slots[] = {startup->hStdInput, startup->hStdOutput, startup->hStdError};
  for (size_t i = 0; i < 3; ++i) {
    if (!slots[i] || slots[i] == INVALID_HANDLE_VALUE) continue;
    (*plan.standard)[i] = LookupFile(slots[i]);
    if (!(*plan.standard)[i]) return false;
  }
  return true;
}

template <class Text, class StartupInfo>
BOOL LaunchFromArguments(Text application, Text command_line, BOOL inherit, DWORD flags, LPVOID environment,
                         Text directory, const StartupInfo* startup, LPPROCESS_INFORMATION info) {
  LaunchPlan plan{Utf8(application), Utf8(command_line), {}, Environment(environment, flags), Utf8(directory), {}};
  if (!TakeStandardHandles(startup, inherit, plan)) return FALSE;
  return Launch(std::move(plan), flags, info);
}

}  // namespace

std::shared_ptr<Object> CurrentProcessObject() {
  static const auto self = std::make_shared<ProcessObject>(getpid(), UniqueFd(), nullptr);
  return self;
}

}  // namespace kp::kernel

std::vector<std::string> kp::SplitCommandLine(std::string_view line) { return kernel::SplitCommandLine(line); }

BOOL kp::CreateProcessFromArguments(const std::vector<std::string>& arguments, LPPROCESS_INFORMATION info) {
  if (arguments.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  kernel::LaunchPlan plan;
  plan.arguments = arguments;
  return kernel::Launch(std::move(plan), 0, info);
}

BOOL kp::CreateDetachedProcess(const std::vector<std::string>& arguments, const std::string& directory,
                               LPPROCESS_INFORMATION info) {
  if (arguments.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  kernel::LaunchPlan plan;
  plan.arguments = arguments;
  plan.directory = directory;
  plan.standard.emplace();  // no standard file: each one is the null device
  return kernel::Launch(std::move(plan), 0, info);
}

std::optional<pid_t> kp::SpawnQuiet(const std::vector<std::string>& arguments, int output, int input) {
  if (arguments.empty()) return std::nullopt;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::nullopt;
  return pid;
}

std::optional<int> kp::WaitOrKill(pid_t pid, int64_t limit_ms) {
  // Without pid file descriptors (older kernels) the child is looked at in short slices.
  constexpr int kPollSliceMs = 20;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  const int64_t deadline = kp::ProcessMilliseconds() + limit_ms;
  std::optional<int> result;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      result = status;
      break;
    }
    if (done < 0 && errno != EINTR) break;
    const int64_t left = deadline - kp::ProcessMilliseconds();
    if (left <= 0) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    pollfd ready{pidfd, POLLIN, 0};
    const int slice = static_cast<int>(pidfd >= 0 ? std::min<int64_t>(left, INT32_MAX) : std::min<int64_t>(left, kPollSliceMs));
    poll(pidfd >= 0 ? &ready : nullptr, pidfd >= 0 ? 1 : 0, slice);
  }
  if (pidfd >= 0) close(pidfd);
  return result;
}

using kp::kernel::Guarded;

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                    LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  return Guarded(FALSE, [&] {
    return kp::kernel::LaunchFromArguments<LPCWSTR>(lpApplicationName, lpCommandLine, bInheritHandles, dwCreationFlags,
                                               lpEnvironment, lpCurrentDirectory, lpStartupInfo,
                                               lpProcessInformation);
  });
}

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                    LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  return Guarded(FALSE, [&] {
    return kp::kernel::LaunchFromArguments<LPCSTR>(lpApplicationName, lpCommandLine, bInheritHandles, dwCreationFlags,
                                               lpEnvironment, lpCurrentDirectory, lpStartupInfo,
                                               lpProcessInformation);
  });
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Guarded(FALSE, [&] {
    auto process = kp::kernel::LookupHandleAs<kp::kernel::ProcessObject>(hProcess);
    if (!process) return FALSE;
    std::lock_guard lock(kp::kernel::KernelLock());
    *lpExitCode = process->exit_code();
    return TRUE;
  });
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  if (hProcess == GetCurrentProcess()) _exit(static_cast<int>(uExitCode));
  return Guarded(FALSE, [&] {
    auto process = kp::kernel::LookupHandleAs<kp::kernel::ProcessObject>(hProcess);
    if (!process) return FALSE;
    if (process->Kill(uExitCode)) return TRUE;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  });
}

void ExitProcess(UINT uExitCode) { exit(static_cast<int>(uExitCode)); }
