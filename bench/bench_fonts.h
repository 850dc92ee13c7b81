// SPDX-License-Identifier: GPL-3.0-or-later
// The font file that Fontconfig gives for a family, for benchmarks whose peers read the file.
#pragma once

#include <cstdio>
#include <string>

inline std::string BenchFontFile(const std::string& family) {
  FILE* pipe = popen(("fc-match -f '%{file}' '" + family + "'").c_str(), "r");
  char path[1024] = {};
  const size_t read = pipe ? fread(path, 1, sizeof path - 1, pipe) : 0;
  if (pipe) pclose(pipe);
  return std::string(path, read);
}
