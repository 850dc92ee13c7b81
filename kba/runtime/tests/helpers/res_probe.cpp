// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the resource module "KBARes" from the probe's own folder and prints the file it
// loaded; a failure ends the process inside the loader with its error box. With "--find" it
// looks the module up as library functions do and prints "none" when there is none; with
// "--summary" it asks for a develop summary, which needs the program's resource module.
#include <cstdio>
#include <cstring>

#include "kba/kim/icm/develop_summary.h"
#include "kba/runtime/resource_modules.h"
#include "platform/com/hresult.h"
#include "platform/win/module.h"

int main(int argc, char** argv) {
  resInitFromModule(nullptr);
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "--summary") == 0) {
    InfoItemDetails details{};
    details.id = kKimDevelopSettingsItem;
    details.size = 1;
    wchar_t buffer[64] = {};
    std::printf("summary %d\n", KimFormatDevelopSummary(&details, "x", buffer, 64));
    return 0;
  }
  HMODULE module = nullptr;
  if (std::strcmp(mode, "--find") == 0) {
    if (FAILED(resFindModule("KBARes", &module))) {
      std::printf("none\n");
      return 0;
    }
  } else {
    resLoadModule("KBARes", &module);
  }
  char path[4096];
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  std::printf("loaded %.*s\n", static_cast<int>(length), path);
  resFreeModule(module);
  return 0;
}
