// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the WPG information reader and row-by-row loader.
#include "kba/formats/fuzz/older_form_fuzz.h"
#include "kba/formats/wpg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzOlderReader(&KimGetInfoWPG, &KimLoadWPGFromFile, data, size);
}
