// SPDX-License-Identifier: GPL-3.0-or-later
// A second process for the kernel-object tests. Modes:
//   mutex-try <name> <ms>             waits for the named mutex; exit 0 taken (and released),
//                                     1 timed out, 2 abandoned (and released), 3 failed
//   mutex-hold <name> <ready> <done>  takes the mutex, writes '0' (or 'a' when abandoned) to
//                                     fd <ready>, waits until fd <done> reaches its end,
//                                     releases the mutex and exits 0
//   mutex-exists <name>               exit 1 when the mutex existed, 0 when it was made, 3 failed
//   args <file> ...                   writes the arguments after <file> to it, each ended by '\0'
//   exit <code>                       ExitProcess(code)
//   terminate <code>                  TerminateProcess(GetCurrentProcess(), code)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/errors.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

int TryMutex(const char* name, DWORD milliseconds) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (!mutex) return 3;
  const DWORD result = WaitForSingleObject(mutex, milliseconds);
  if (result == WAIT_TIMEOUT) return 1;
  if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) return 3;
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return result == WAIT_OBJECT_0 ? 0 : 2;
}

int HoldMutex(const char* name, int ready_fd, int done_fd) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (!mutex) return 3;
  const DWORD result = WaitForSingleObject(mutex, INFINITE);
  if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) return 3;
  const char mark = result == WAIT_OBJECT_0 ? '0' : 'a';
  if (write(ready_fd, &mark, 1) != 1) return 3;
  close(ready_fd);
  char ignored;
  while (read(done_fd, &ignored, 1) > 0) {
  }
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}

int MutexExists(const char* name) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (!mutex) return 3;
  return GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
}

int WriteArguments(const char* file, int count, char** arguments) {
  FILE* out = std::fopen(file, "wb");
  if (!out) return 3;
  for (int i = 0; i < count; ++i) std::fwrite(arguments[i], 1, std::strlen(arguments[i]) + 1, out);
  return std::fclose(out) == 0 ? 0 : 3;
}

UINT Code(const char* text) { return static_cast<UINT>(std::strtoul(text, nullptr, 0)); }

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "mutex-try" && argc == 4) return TryMutex(argv[2], Code(argv[3]));
  if (mode == "mutex-hold" && argc == 5) return HoldMutex(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (mode == "mutex-exists" && argc == 3) return MutexExists(argv[2]);
  if (mode == "args" && argc >= 3) return WriteArguments(argv[2], argc - 3, argv + 3);
  if (mode == "exit" && argc == 3) ExitProcess(Code(argv[2]));
  if (mode == "terminate" && argc == 3) TerminateProcess(GetCurrentProcess(), Code(argv[2]));
  std::fprintf(stderr, "kernel_helper: unknown mode\n");
  return 64;
}
