// SPDX-License-Identifier: GPL-3.0-or-later
// Writes every byte to a file descriptor, retrying short and interrupted writes.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

inline bool WriteAll(int fd, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
