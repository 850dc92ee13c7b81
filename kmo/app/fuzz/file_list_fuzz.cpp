// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up list file's reader on any bytes: it never faults, every entry it gives is
// non-empty and none names an image in memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kmo/app/cmd_params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto paths = ParseFileList(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::wstring& path : paths) {
    if (path.empty() || path.find(L'\0') != std::wstring::npos || path.rfind(L"HIMAGE:", 0) == 0) std::abort();
  }
  return 0;
}
