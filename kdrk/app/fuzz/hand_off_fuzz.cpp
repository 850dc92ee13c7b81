// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the reader of the main application's hand-off file. No path it
// hands out is empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kdrk/app/hand_off.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kdrk::HandOff hand_off = kdrk::ParseHandOff(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::wstring& path : hand_off.paths) {
    if (path.empty()) std::abort();
  }
  return 0;
}
