// SPDX-License-Identifier: GPL-3.0-or-later
// The measured side of the start benchmark: loads the support library given on the command line
// with dlopen (binding lazily, as a program linked with it does), starts and stops it, and ends.
// With "--count" it prints the number of shared objects then mapped (the program and the
// dynamic loader's own included) and its peak resident set in kB.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>

namespace {

int CountObject(dl_phdr_info*, size_t, void* count) {
  ++*static_cast<int*>(count);
  return 0;
}

// The high-water mark of this program's own memory (VmHWM): the rusage figure would also count
// the parent's memory that a spawning child shares until it runs this program.
long PeakResidentKb() {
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

}  // namespace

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
  if (argc > 2 && std::strcmp(argv[2], "--count") == 0) {
    int objects = 0;
    dl_iterate_phdr(&CountObject, &objects);
    std::printf("%d %ld\n", objects, PeakResidentKb());
  }
  return 0;
}
