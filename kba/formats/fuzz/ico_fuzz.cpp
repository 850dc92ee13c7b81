// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the ICO stream reader, once as it chooses an entry and once
// keeping transparency.
#include "kba/formats/fuzz/stream_reader_fuzz.h"
#include "kba/formats/ico_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStreamReader(&KimLoadICOFromStream, data, size);
  return FuzzStreamReader(&KimLoadICOFromStream, data, size, KIMLOAD_KEEP_ALPHA);
}
