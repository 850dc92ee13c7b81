// SPDX-License-Identifier: GPL-3.0-or-later
// The ASCII base-85 decoder over arbitrary text in arbitrary pieces.
#include "klu/acquire/pdf/fuzz/decoder_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPDFFilterDecoder_A85 decoder;
  DriveDecoder(decoder, data, size);
  return 0;
}
