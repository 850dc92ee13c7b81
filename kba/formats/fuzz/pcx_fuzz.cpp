// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the PCX stream reader, whose decoding the older forms share.
#include "kba/formats/fuzz/stream_reader_fuzz.h"
#include "kba/formats/pcx_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzStreamReader(&KimLoadPCXFromStream, data, size);
}
