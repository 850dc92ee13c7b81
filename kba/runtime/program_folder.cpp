// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/program_folder.h"

#include <array>

#include "platform/win/module.h"

std::wstring KbaProgramFolder() {
  std::array<wchar_t, 4096> path = {};
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A path that does not fit is cut and reported with the full buffer size, so 4096 counts as
  // failure.
  if (length == 0 || length >= path.size()) return {};
  const std::wstring program(path.data(), length);
  const size_t slash = program.rfind(L'/');
  // "/opt/app/run" gives "/opt/app/".
  return slash == std::wstring::npos ? std::wstring() : program.substr(0, slash + 1);
}
