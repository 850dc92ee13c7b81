// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/system_info.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <string_view>

#include "platform/win/text.h"

namespace {

// Reads the next number of a "6.1.0-13-amd64" release and steps over the dot after it.
int NextNumber(std::string_view& text) {
  int value = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i)
    value = value * 10 + (text[i] - '0');
  if (i == 0) {
    text = {};
    return 0;
  }
  text.remove_prefix(i < text.size() && text[i] == '.' ? i + 1 : text.size());
  return value;
}

// Copies the text by the Windows rules for system folder buffers.
template <typename Char>
UINT CopyFolder(const Char* folder, size_t length, Char* buffer, UINT size) {
  if (!buffer || size < length + 1) return static_cast<UINT>(length + 1);
  for (size_t i = 0; i <= length; ++i) buffer[i] = folder[i];
  return static_cast<UINT>(length);
}

}  // namespace

namespace kp {

OperatingSystemInfo GetOperatingSystemInfo() {
  OperatingSystemInfo info;
  utsname names{};
  if (uname(&names) != 0) return info;
  info.name = Utf8ToWide(names.sysname);
  info.release = Utf8ToWide(names.release);
  std::string_view numbers = names.release;
  info.major = NextNumber(numbers);
  info.minor = NextNumber(numbers);
  info.build = NextNumber(numbers);
  return info;
}

}  // namespace kp

UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyFolder(L"/", 1, lpBuffer, uSize); }

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) { return CopyFolder("/", 1, lpBuffer, uSize); }
