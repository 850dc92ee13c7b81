// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the reader of the zip package that a photo's metadata item 108
// holds. A member it hands out is never empty and never larger than the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kdrk/settings/settings_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto settings = kdrk::PackagedSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  if (settings && (settings->empty() || settings->size() > kdrk::kMaxPackagedSettingsBytes)) std::abort();
  return 0;
}
