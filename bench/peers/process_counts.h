// SPDX-License-Identifier: GPL-3.0-or-later
// What a whole-process side of a start benchmark prints with "--count": the number of shared
// objects it has mapped (the program and the dynamic loader's own included) and its peak
// resident set in kB.
#pragma once

#include <link.h>

#include <cstdio>

namespace bench_process_counts {

inline int CountObject(dl_phdr_info*, size_t, void* count) {
  ++*static_cast<int*>(count);
  return 0;
}

// The high-water mark of this program's own memory (VmHWM): the rusage figure would also count
// the parent's memory that a spawning child shares until it runs this program.
inline long PeakResidentKb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  long kb = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return kb;
}

}  // namespace bench_process_counts

inline void PrintProcessCounts() {
  int objects = 0;
  dl_iterate_phdr(&bench_process_counts::CountObject, &objects);
  std::printf("%d %ld\n", objects, bench_process_counts::PeakResidentKb());
}
