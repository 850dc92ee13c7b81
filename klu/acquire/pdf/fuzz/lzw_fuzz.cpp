// SPDX-License-Identifier: GPL-3.0-or-later
// The LZW decoder, with either EarlyChange value, over arbitrary codes in arbitrary pieces.
#include "klu/acquire/pdf/fuzz/decoder_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CPDFFilterDecoder_LZW decoder(data[0] & 1);
  DriveDecoder(decoder, data + 1, size - 1);
  return 0;
}
