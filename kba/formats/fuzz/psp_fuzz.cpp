// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the Paint Shop Pro stream reader.
#include "kba/formats/fuzz/stream_reader_fuzz.h"
#include "kba/formats/psp_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzStreamReader(&KimLoadPSPFromStream, data, size);
}
