// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/burn_engine.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

// Formats the engine's log lines and packs pairs of counts into records; both reach the dialog
// through Notify, a log line after it has gone to the file.
void CKRE::Log(const char* format, ...) {
  va_list arguments, copy;
  va_start(arguments, format);
  va_copy(copy, arguments);
  // Measuring uses up an argument list, so it works on the copy and leaves the original for the
  // real formatting.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line(static_cast<size_t>(2 * (indent_ > 0 ? indent_ : 0)), ' ');
  if (length > 0) {
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    line.append(text.data(), static_cast<size_t>(length));
  }
  va_end(arguments);
  logFile_.Write(line);
  const SKRELogLine record{line.c_str()};
  Notify(kNotifyLogLine, &record);
}

void CKRE::NotifyCounts(int code, uint64_t total, uint64_t done) const {
  const SKREProgress record{total, done};
  Notify(code, &record);
}
