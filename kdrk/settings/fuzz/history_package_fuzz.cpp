// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the history as the zip package of a photo's metadata item 180.
#include <cstddef>
#include <cstdint>

#include "kdrk/settings/develop_history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kdrk::CDevelopHistory history;
  history.LoadFromPhotoData(data, size);
  return 0;
}
