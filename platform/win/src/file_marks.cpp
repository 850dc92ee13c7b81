// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/src/file_marks.h"

#include <sys/xattr.h>

#include <cerrno>
#include <charconv>
#include <string>

namespace kp {
namespace {

constexpr const char kMarkName[] = "user.kelvo.attributes";

DWORD ParseMarks(const char* text, ssize_t length) {
  DWORD marks = 0;
  const auto [end, error] = std::from_chars(text, text + length, marks);
  return error == std::errc() && end == text + length ? marks & kFileMarkBits : 0;
}

}  // namespace

DWORD ReadFileMarks(const std::string& path) {
  char text[16];
  const ssize_t length = getxattr(path.c_str(), kMarkName, text, sizeof text);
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
