// SPDX-License-Identifier: GPL-3.0-or-later
// Copying text into callers' fixed buffers with a terminator, as the Windows calls that fill
// buffers do: what does not fit is cut off.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kp {

// Copies at most capacity - 1 characters and a terminator; returns the number copied.
// The capacity must be at least 1.
inline size_t CopyTerminated(std::wstring_view text, wchar_t* buffer, size_t capacity) {
  const size_t count = std::min(text.size(), capacity - 1);
  std::copy_n(text.data(), count, buffer);
  buffer[count] = L'\0';
  return count;
}

// The UTF-8 form: at most capacity - 1 bytes, cut before a character that does not fit whole.
inline size_t CopyTerminatedUtf8(std::string_view text, char* buffer, size_t capacity) {
  size_t count = std::min(text.size(), capacity - 1);
  if (count < text.size()) {
    while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) --count;
  }
  std::copy_n(text.data(), count, buffer);
  buffer[count] = '\0';
  return count;
}

}  // namespace kp
