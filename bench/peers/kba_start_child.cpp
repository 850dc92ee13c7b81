// SPDX-License-Identifier: GPL-3.0-or-later
// The measured side of the start benchmark: loads the support library given on the command line
// with dlopen (binding lazily, as a program linked with it does), starts and stops it, and ends.
// With "--count" it prints the shared objects then mapped and its peak resident set.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "bench/peers/process_counts.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  void* library = dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  const auto init = reinterpret_cast<void (*)()>(dlsym(library, "KbaInit"));
  const auto done = reinterpret_cast<void (*)()>(dlsym(library, "KbaDone"));
  if (!init || !done) return 1;
  init();
  done();
  if (argc > 2 && std::strcmp(argv[2], "--count") == 0) PrintProcessCounts();
  return 0;
}
