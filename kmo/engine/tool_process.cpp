// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

bool IsProgram(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string ProgramFolder() {
  char self[4096];
  // readlink adds no terminating zero, so the returned size sets the length of the path.
  const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
  if (size <= 0) return {};
  std::string path(self, static_cast<size_t>(size));
  return path.substr(0, path.rfind('/'));
}

// This process's environment with the given entries replacing those of the same names.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text = *entry;
    // The name keeps its equals sign, so an extra "PATH=" entry replaces PATH but leaves a
    // variable such as PATHEXT alone.
    const std::string name = text.substr(0, text.find('=') + 1);
    const bool replaced =
        std::any_of(extra.begin(), extra.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    if (!replaced) merged.push_back(text);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  return merged;
}

// The pointers refer into the given strings, which must outlive them unchanged. The closing null
// marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

CKmoToolProcess::~CKmoToolProcess() {
  if (m_pid > 0) {
    Kill();
  }
}

std::string CKmoToolProcess::Locate(const std::string& name) {
  const std::string beside = ProgramFolder() + "/" + name;
  if (IsProgram(beside)) return beside;
  const char* search = std::getenv("PATH");
  std::string rest = search ? search : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string folder = rest.substr(0, colon);
    rest = colon == std::string::npos ? std::string{} : rest.substr(colon + 1);
    // Empty entries of the search path are skipped, not taken as the current folder.
    if (!folder.empty() && IsProgram(folder + "/" + name)) return folder + "/" + name;
  }
  return {};
}

bool CKmoToolProcess::Start(const std::string& name, const std::vector<std::string>& arguments,
                            const std::string& folder, int input, int output,
                            const std::vector<std::string>& environment) {
  if (m_pid > 0) Kill();
  // The state is reset and the description built before the lookup, so after a failed start
  // Started() is false while Description() still names the call.
  m_bEnded = false;
  m_nStatus = -1;
  m_strDescription = name;
  for (const std::string& argument : arguments) m_strDescription += " " + argument;
  const std::string program = Locate(name);
  if (program.empty()) return false;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = MergedEnvironment(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate made in the child loses the close-on-exec flag, so an end from CreateToolPipe
  // reaches the tool as its standard stream only.
  if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  // posix_spawn returns the error number itself instead of setting errno. The temporary pointer
  // lists live until the call has returned.
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, Pointers(argv).data(),
                                 Pointers(envp).data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  m_pid = pid;
  return true;
}

bool CKmoToolProcess::Wait(int limit_ms) {
  // With nothing running, the earlier outcome is repeated: true after a tool that ended, false
  // after Kill().
  if (m_pid <= 0) return m_bEnded;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  for (;;) {
    int status = 0;
    // A negative limit blocks in waitpid; otherwise the state is polled about every 5 ms.
    const pid_t done = waitpid(m_pid, &status, limit_ms < 0 ? 0 : WNOHANG);
    if (done == m_pid) {
      m_pid = -1;
      m_bEnded = true;
      // A tool ended by a signal has no exit status and keeps -1, so Succeeded() is false.
      m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return true;
    }
    if (done < 0 && errno != EINTR) {
      m_pid = -1;
      return false;
    }
    // Tested after the poll, so a limit of 0 still checks once. On a timeout the tool keeps
    // running and can be waited for again or killed.
    if (limit_ms >= 0 && std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void CKmoToolProcess::Kill() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  int status = 0;
  // The killed child must still be collected, or it stays behind as a zombie; an interrupted wait
  // is repeated.
  while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  m_pid = -1;
  // A killed tool does not count as ended, so Started() and Succeeded() are both false afterwards.
  m_bEnded = false;
}

bool CreateToolPipe(int ends[2], int size) {
  // Both ends close on exec. A tool that inherited the write end would keep the pipe open, and its
  // reader would not see the end of the data.
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  // Asked for in halving steps: an unprivileged process gets at most the system's limit.
  for (int asked = size; asked >= 65536; asked /= 2)
    if (fcntl(ends[1], F_SETPIPE_SZ, asked) >= 0) break;
  return true;
}

bool WriteAllTo(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t wrote = write(fd, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    // A write may take only part of the block, so the loop goes on with the rest.
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}
