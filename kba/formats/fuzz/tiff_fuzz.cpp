// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the TIFF stream reader: every page with transparency and 16-bit
// samples kept, flattened at 8 bits, and as a preview with the metadata.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/tests/fuzz_load.h"
#include "kba/formats/tiff_codec.h"

namespace {

constexpr uint32_t kDecode = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS |
                             KIMLOAD_PLAIN_MEMORY | KIMLOAD_METADATA;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FuzzLoad(&KimLoadTIFFFromStream, bytes, kDecode | KIMLOAD_KEEP_ALPHA | KIMLOAD_16BIT | KIMLOAD_ALL_FRAMES, 160,
           160);
  FuzzLoad(&KimLoadTIFFFromStream, bytes, kDecode, 160, 160);
  FuzzLoad(&KimLoadTIFFFromStream, bytes, KIMLOAD_PREVIEW | KIMLOAD_METADATA, 160, 160);
  return 0;
}
