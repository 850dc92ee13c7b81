// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the DICOM stream reader.
#include "kba/formats/dicom_codec.h"
#include "kba/formats/fuzz/stream_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzStreamReader(&KimLoadDICOMFromStream, data, size);
}
