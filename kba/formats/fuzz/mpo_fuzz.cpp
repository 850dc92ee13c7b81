// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the MPO stream reader, with every image of the index.
#include "kba/formats/fuzz/stream_reader_fuzz.h"
#include "kba/formats/mpo_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzStreamReader(&KimLoadMPOFromStream, data, size, KIMLOAD_ALL_FRAMES);
}
