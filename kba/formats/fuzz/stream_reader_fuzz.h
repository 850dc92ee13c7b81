// SPDX-License-Identifier: GPL-3.0-or-later
// The body of the fuzz targets of stream readers: arbitrary bytes read with every load flag
// that decodes, and any the target adds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/tests/fuzz_load.h"

inline int FuzzStreamReader(KimStreamReader reader, const uint8_t* data, size_t size, uint32_t extra_flags = 0) {
  FuzzLoad(reader, std::string(reinterpret_cast<const char*>(data), size),
           KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS | KIMLOAD_16BIT |
               KIMLOAD_PLAIN_MEMORY | extra_flags,
           0, 0);
  return 0;
}
