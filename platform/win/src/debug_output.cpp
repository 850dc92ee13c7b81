// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/debug_output.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/win/text.h"

namespace {

// One write for the whole text; only a partial write (a full pipe) continues with the rest.
void WriteToStandardError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

void OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  try {
    WriteToStandardError(kp::WideToUtf8(text));
  } catch (...) {
    // Out of memory while converting: debugger output is best effort and is dropped.
  }
}

void OutputDebugStringA(LPCSTR text) {
  if (text) WriteToStandardError(text);
}
