// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the quick TIFF information reader, with every metadata block and a
// preview from the special-data block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/tests/fuzz_load.h"
#include "kba/formats/tiff_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FuzzLoad(&KimLoadTIFFInfoFromStream, bytes, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_METADATA, 160, 160);
  FuzzLoad(&KimLoadTIFFInfoFromStream, bytes, KIMLOAD_PREVIEW | KIMLOAD_SIZE, 160, 160);
  return 0;
}
