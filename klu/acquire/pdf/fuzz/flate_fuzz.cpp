// SPDX-License-Identifier: GPL-3.0-or-later
// The inflate decoder over arbitrary bytes in arbitrary pieces.
#include "klu/acquire/pdf/fuzz/decoder_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPDFFilterDecoder_ZIP decoder;
  DriveDecoder(decoder, data, size);
  return 0;
}
