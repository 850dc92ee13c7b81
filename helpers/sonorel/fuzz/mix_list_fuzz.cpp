// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the mix list reader: every line it takes has a finite time from 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "helpers/sonorel/mix_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto lines = sonorel::ParseMixList(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!lines) return 0;
  for (const sonorel::MixLine& line : *lines) {
    if (!std::isfinite(line.length) || line.length < 0 || !std::isfinite(line.fade_out) || line.fade_out < 0) abort();
    if (line.silence && !line.path.empty()) abort();
  }
  return 0;
}
