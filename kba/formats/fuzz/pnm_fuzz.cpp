// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the PNM stream reader.
#include "kba/formats/pnm_codec.h"
#include "kba/formats/fuzz/stream_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzStreamReader(&KimLoadPNMFromStream, data, size);
}
