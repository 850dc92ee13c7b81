// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the WBMP stream reader.
#include "kba/formats/wbmp_codec.h"
#include "kba/formats/fuzz/stream_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzStreamReader(&KimLoadWBMPFromStream, data, size);
}
