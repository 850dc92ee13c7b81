// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the JPEG XR and HD Photo stream readers, which share the container
// walk and jxrlib's decoding, in full and as previews.
#include "kba/formats/fuzz/stream_reader_fuzz.h"
#include "kba/formats/jxr_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStreamReader(&KimLoadJXRFromStream, data, size);
  FuzzStreamReader(&KimLoadJXRFromStream, data, size, KIMLOAD_PREVIEW | KIMLOAD_KEEP_ALPHA);
  return FuzzStreamReader(&KimLoadHDPFromStream, data, size, KIMLOAD_PREVIEW);
}
