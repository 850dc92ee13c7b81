// SPDX-License-Identifier: GPL-3.0-or-later
// Highway's two run-time functions, which the dispatch of every kernel compiled for several
// vector units calls (the units this processor supports and the one chosen), forwarded to the
// Highway library loaded on the first dispatch instead of linked: the library measures its
// timer's resolution from a static initialiser at every load, some 5 ms of the start of each
// process, and many processes never run a vector kernel. The library's own calls of these
// functions reach these forwarders too, which answer its own. Without the library the kernels
// run as compiled for the baseline target.
#include <hwy/targets.h>

#include "platform/win/library_functions.h"

namespace {

struct HighwayFunctions {
  hwy::ChosenTarget& (*GetChosenTarget)() = nullptr;
  int64_t (*SupportedTargets)() = nullptr;
};

const HighwayFunctions* Highway() {
  static const auto table = kp::LoadFunctionTable<HighwayFunctions>(
      {L"" KP_HWY_FILE}, [](HighwayFunctions& t, const kp::LibraryFiles& files) {
        // The exports' names as the C++ compiler gives them to the two functions of namespace hwy.
        return files.Find("_ZN3hwy15GetChosenTargetEv", t.GetChosenTarget) &&
               files.Find("_ZN3hwy16SupportedTargetsEv", t.SupportedTargets);
      });
  return table.get();
}

}  // namespace

namespace hwy {

ChosenTarget& GetChosenTarget() {
  if (const HighwayFunctions* highway = Highway()) return highway->GetChosenTarget();
  static ChosenTarget baseline;
  return baseline;
}

int64_t SupportedTargets() {
  if (const HighwayFunctions* highway = Highway()) return highway->SupportedTargets();
  return HWY_STATIC_TARGET;
}

}  // namespace hwy
