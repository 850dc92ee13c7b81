// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the layered-document reader as format 280 (.cs1): once for the
// merged image with its metadata, once for a preview from the thumbnail resources.
#include "kba/formats/fuzz/stream_reader_fuzz.h"
#include "kba/formats/psd_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStreamReader(&KimLoadCS1FromStream, data, size, KIMLOAD_METADATA);
  return FuzzStreamReader(&KimLoadCS1FromStream, data, size, KIMLOAD_PREVIEW);
}
