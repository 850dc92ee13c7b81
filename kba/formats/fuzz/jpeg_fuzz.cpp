// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the JPEG stream reader: a full load with every metadata block and
// marker, a scaled preview, and the format probe.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/jpeg_codec.h"
#include "kba/formats/tests/fuzz_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  constexpr uint32_t kPixels = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS |
                               KIMLOAD_PLAIN_MEMORY;
  FuzzLoad(&KimLoadJPEGFromStream, bytes, kPixels | KIMLOAD_METADATA | KIMLOAD_ALL_MARKERS, 0, 0);
  FuzzLoad(&KimLoadJPEGFromStream, bytes, kPixels | KIMLOAD_METADATA | KIMLOAD_PREVIEW, 4, 4);
  FuzzLoad(&KimLoadJPEGFromStream, bytes, KIMLOAD_FORMAT_INFO, 0, 0);
  return 0;
}
