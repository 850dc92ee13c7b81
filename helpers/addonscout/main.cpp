// SPDX-License-Identifier: GPL-3.0-or-later
// The filter plug-in scanner, started by the main application without arguments. It works under
// the main application's settings root and ends once the cache is written.
#include "helpers/addonscout/plugin_cache_writer.h"
#include "kba/registry.h"
#include "kba/runtime.h"

namespace {
constexpr char kRegistryRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";
}  // namespace

int main() {
  KbaSetRegRoot(kRegistryRoot);
  KbaInit();
  RunPlugInScan();
  KbaDone();
  return 0;
}
