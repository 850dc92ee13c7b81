// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/src/file_marks.h"

#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace kp {
namespace {

constexpr const char kMarkName[] = "user.kelvo.attributes";

DWORD ParseMarks(const char* text, ssize_t length) {
  DWORD marks = 0;
  const auto [end, error] = std::from_chars(text, text + length, marks);
  return error == std::errc() && end == text + length ? marks & kFileMarkBits : 0;
}

// The system call that reads an extended attribute of a name relative to an open folder
// (kernels from 6.13; the number is the same on every architecture with the common table).
#ifndef SYS_getxattrat
constexpr long SYS_getxattrat = 464;
#endif

// Where the value goes, in the layout the system call takes.
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

// Cleared for the process once the kernel answers that it lacks the call.
std::atomic<bool> relativeReadsWork{true};

}  // namespace

DWORD ReadFileMarks(const std::string& path) {
  char text[16];
  const ssize_t length = getxattr(path.c_str(), kMarkName, text, sizeof text);
  return length > 0 ? ParseMarks(text, length) : 0;
}

DWORD ReadFileMarksAt(int folder, const std::string& name, std::string_view folderPath) {
  const auto wholePath = [&] { return std::string(folderPath) + name; };
  if (!relativeReadsWork.load(std::memory_order_relaxed)) return ReadFileMarks(wholePath());
  char text[16];
  XattrArgs args{reinterpret_cast<uintptr_t>(text), sizeof text, 0};
  const long length = syscall(SYS_getxattrat, folder, name.c_str(), 0, kMarkName, &args, sizeof args);
  // A kernel without the call says ENOSYS; a sandbox that filters calls it does not know may
  // say EPERM, which reading a user attribute never does.
  if (length < 0 && (errno == ENOSYS || errno == EPERM)) {
    relativeReadsWork.store(false, std::memory_order_relaxed);
    return ReadFileMarks(wholePath());
  }
  return length > 0 ? ParseMarks(text, length) : 0;
}

int WriteFileMarks(const std::string& path, DWORD marks) {
  marks &= kFileMarkBits;
  if (marks == 0) {
    if (removexattr(path.c_str(), kMarkName) == 0 || errno == ENODATA || errno == ENOTSUP) return 0;
    return errno;
  }
  const std::string text = std::to_string(marks);
  return setxattr(path.c_str(), kMarkName, text.data(), text.size(), 0) == 0 ? 0 : errno;
}

void CopyFileMarks(const std::string& path, int fd) {
  const DWORD marks = ReadFileMarks(path);
  if (marks == 0) return;
  const std::string text = std::to_string(marks);
  fsetxattr(fd, kMarkName, text.data(), text.size(), 0);
}

}  // namespace kp
