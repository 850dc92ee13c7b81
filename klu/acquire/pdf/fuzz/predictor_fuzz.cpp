// SPDX-License-Identifier: GPL-3.0-or-later
// The predictors, with Predictor, Columns, Colors and BitsPerComponent from the input, over
// arbitrary rows in arbitrary pieces.
#include "klu/acquire/pdf/fuzz/decoder_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  CPDFFilterDecoder_Predictor decoder(data[0] % 17, data[1] * 3 - 5, data[2] % 6 - 1, data[3] % 17);
  DriveDecoder(decoder, data + 4, size - 4);
  return 0;
}
