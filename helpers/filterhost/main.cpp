// SPDX-License-Identifier: GPL-3.0-or-later
// The filter host program, started by the editor once per run of a filter plug-in: it works
// under the main application's settings (the plug-in folder list among them) and ends with
// the run's exit code.
#include "helpers/filterhost/filter_host_run.h"
#include "kba/registry.h"
#include "kba/runtime.h"

namespace {
constexpr char kRegistryRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";
}  // namespace

int main(int argc, char** argv) {
  const HostArguments arguments = ParseHostArguments(argc, argv);
  KbaSetRegRoot(kRegistryRoot);
  KbaInit();
  const int code = RunHost(arguments);
  KbaDone();
  return code;
}
