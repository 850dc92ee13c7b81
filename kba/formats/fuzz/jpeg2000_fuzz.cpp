// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the JPEG 2000 stream reader, in full and as a preview.
#include "kba/formats/fuzz/stream_reader_fuzz.h"
#include "kba/formats/jpeg2000_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStreamReader(&KimLoadJPEG2000FromStream, data, size);
  return FuzzStreamReader(&KimLoadJPEG2000FromStream, data, size, KIMLOAD_PREVIEW);
}
