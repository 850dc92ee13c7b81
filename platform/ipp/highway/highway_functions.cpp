// SPDX-License-Identifier: GPL-3.0-or-later
// Highway's run-time functions, which the dispatch of every kernel compiled for several
// vector units calls (the units this processor supports and the one chosen), answered here
// instead of by the Highway library: the library measures its timer's resolution from a static
// initialiser at every load, some 5 ms of a process's start (of klu's first paint), and the
// dispatch needs only the processor's feature flags. A program that has the library in the
// process already (the kernels' tests link it, to hold every vector unit to the scalar code
// through its test switch) is answered by the library itself, so that its switch holds for
// our kernels too; the library's own calls of these functions reach these forwarders as well.
// Builds with Highway's debug checks on (the sanitised fuzz build) also call its `Abort`, which
// reports the failed check and ends the process.
#include <dlfcn.h>
#include <hwy/base.h>
#include <hwy/targets.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/ipp/src/vector_targets.h"

namespace {

struct HighwayFunctions {
  hwy::ChosenTarget& (*GetChosenTarget)() = nullptr;
  int64_t (*SupportedTargets)() = nullptr;
};

// The library's functions when it is in the process at the first dispatch. The dynamic linker
// is only asked whether it has the library (it never loads it here), which leaves the thread's
// last error as it was.
const HighwayFunctions* PresentHighway() {
  static const std::optional<HighwayFunctions> table = []() -> std::optional<HighwayFunctions> {
    void* library = dlopen(KP_HWY_FILE, RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return std::nullopt;
    // The exports' names as the C++ compiler gives them to the two functions of namespace hwy.
    HighwayFunctions t;
    t.GetChosenTarget = reinterpret_cast<decltype(t.GetChosenTarget)>(dlsym(library, "_ZN3hwy15GetChosenTargetEv"));
    t.SupportedTargets = reinterpret_cast<decltype(t.SupportedTargets)>(dlsym(library, "_ZN3hwy16SupportedTargetsEv"));
    if (!t.GetChosenTarget || !t.SupportedTargets) return std::nullopt;
    return t;
  }();
  return table ? &*table : nullptr;
}

}  // namespace

namespace hwy {

ChosenTarget& GetChosenTarget() {
  if (const HighwayFunctions* highway = PresentHighway()) return highway->GetChosenTarget();
  static ChosenTarget chosen;
  return chosen;
}

int64_t SupportedTargets() {
  if (const HighwayFunctions* highway = PresentHighway()) return highway->SupportedTargets();
  static const int64_t targets = kp::ipp::ProcessorVectorTargets();
  return targets;
}

void Abort(const char* file, int line, const char* format, ...) {
  std::fprintf(stderr, "vector kernel check failed at %s:%d: ", file, line);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace hwy
