// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the TGA information reader and row-by-row loader.
#include "kba/formats/fuzz/older_form_fuzz.h"
#include "kba/formats/tga_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzOlderReader(&KimGetInfoTGA, &KimLoadTGAFromFile, data, size);
}
