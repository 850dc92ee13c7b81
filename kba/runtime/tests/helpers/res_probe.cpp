// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the resource module "KBARes" from the probe's own folder and prints the file it
// loaded; a failure ends the process inside the loader with its error box.
#include <cstdio>

#include "kba/runtime/resource_modules.h"
#include "platform/win/module.h"

int main() {
  resInitFromModule(nullptr);
  HMODULE module = nullptr;
  resLoadModule("KBARes", &module);
  char path[4096];
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  std::printf("loaded %.*s\n", static_cast<int>(length), path);
  resFreeModule(module);
  return 0;
}
