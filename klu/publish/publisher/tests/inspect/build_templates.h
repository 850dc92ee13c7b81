// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own print templates as the build installs them, for the tests that run in this
// folder beside the vector pack: this program lies two folders below the build.
#pragma once

#include <string>

#include "platform/win/module.h"
#include "platform/win/text.h"

inline std::wstring BuildTemplatePattern() {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring folder = program;
  for (int up = 0; up < 3; ++up) folder = folder.substr(0, folder.rfind(L'/'));
  return folder + L"/Publish/*.KPT";
}
