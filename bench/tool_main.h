// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up of the suite's side of a whole-process benchmark: the arguments checked, the
// support library started for the work and stopped after it, the outcome said on the error
// output and given as the exit status; and the paths among the arguments as wide names.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "platform/win/text.h"

// 2, with "usage: <tool> <arguments>" said, when the arguments do not fit; otherwise `work` runs
// between the library's start and stop: 0 when it succeeds, 1 with "<tool>: <failure>" said when
// it fails.
template <typename Work>
int RunTool(const char* tool, bool fits, const char* arguments, const char* failure, Work work) {
  if (!fits) {
    std::fprintf(stderr, "usage: %s %s\n", tool, arguments);
    return 2;
  }
  KbaInit();
  const bool done = work();
  KbaDone();
  if (!done) std::fprintf(stderr, "%s: %s\n", tool, failure);
  return done ? 0 : 1;
}

// The `count` paths from `paths` on (UTF-8) as wide names.
inline std::vector<std::wstring> WidePaths(char** paths, int count) {
  std::vector<std::wstring> wide;
  for (int i = 0; i < count; ++i) wide.push_back(kp::Utf8ToWide(paths[i]));
  return wide;
}
