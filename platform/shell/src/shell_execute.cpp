// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/shell_execute.h"

#include <spawn.h>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include <wctype.h>

#include <string>
#include <thread>

#include "platform/win/errors.h"
#include "platform/win/text.h"

// Opens a file with the desktop's own program by spawning xdg-open on it. ShellExecuteW first
// turns away an empty name, then verbs other than "open" and any parameters, and answers with a
// number cast to a handle. It does not wait, so a failure inside xdg-open itself stays unseen by
// the caller.
extern char** environ;

namespace {

// By the Windows convention a value above 32 means success.
constexpr intptr_t kStarted = 42;

bool IsOpenVerb(LPCWSTR verb) {
  if (!verb) return true;
  const wchar_t open[] = L"open";
  // Five characters take in the terminator: "OPEN" matches, "opener" fails at index 4, and a
  // shorter verb ends the loop at its own terminator.
  for (int index = 0; index < 5; ++index) {
    if (towlower(static_cast<wint_t>(verb[index])) != static_cast<wint_t>(open[index])) return false;
  }
  return true;
}

HINSTANCE Answer(intptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR, int) {
  if (!lpFile || !*lpFile) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return Answer(ERROR_FILE_NOT_FOUND);
  }
  if (!IsOpenVerb(lpOperation) || (lpParameters && *lpParameters)) return Answer(SE_ERR_NOASSOC);
  std::string program = "xdg-open";
  std::string file = kp::WideToUtf8(lpFile);
  char* argv[] = {program.data(), file.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return Answer(ERROR_FILE_NOT_FOUND);
  }
  // The opener runs on its own; a detached waiter collects its exit so no zombie stays.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return Answer(kStarted);
}
