// SPDX-License-Identifier: GPL-3.0-or-later
// A small shared library for the module tests. Loaded by its Windows name "MODULEPROBE.DLL",
// it answers a number, loads modules by name itself (so that tests see the search start
// beside the calling library) and finds its own handle.
#include "platform/win/module.h"

#define MODULE_PROBE_API extern "C" __attribute__((visibility("default")))

MODULE_PROBE_API int ModuleProbeAnswer() { return 42; }

MODULE_PROBE_API HMODULE ModuleProbeLoad(LPCWSTR name) { return LoadLibraryW(name); }

MODULE_PROBE_API HMODULE ModuleProbeOwnModule() {
  return kp::ModuleOfAddress(reinterpret_cast<const void*>(&ModuleProbeAnswer));
}
