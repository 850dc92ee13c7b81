// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the MacPaint information reader and row-by-row loader.
#include "kba/formats/fuzz/older_form_fuzz.h"
#include "kba/formats/macpaint_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzOlderReader(&KimGetInfoMacPaint, &KimLoadMacPaintFromFile, data, size);
}
