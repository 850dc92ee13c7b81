// SPDX-License-Identifier: GPL-3.0-or-later
// Writes how long a step took to the debugger output when the step's scope ends.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/win/debug_output.h"

namespace kdrk {

class DebugTimer {
 public:
  // The line is `prefix` and then `format` with the seconds as its one number.
  explicit DebugTimer(const char* format, std::string prefix = {})
      : format_(format), prefix_(std::move(prefix)), start_(std::chrono::steady_clock::now()) {}
  ~DebugTimer() {
    char seconds[64];
    std::snprintf(seconds, sizeof(seconds), format_,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
    OutputDebugStringA((prefix_ + seconds).c_str());
  }
  DebugTimer(const DebugTimer&) = delete;
  DebugTimer& operator=(const DebugTimer&) = delete;

 private:
  const char* format_;
  std::string prefix_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace kdrk
