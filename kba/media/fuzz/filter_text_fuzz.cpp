// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the standard filter's stored-text reader; a text that loads is
// written again, and that text must load and write back to the same bytes.

#include <cstdint>

#include "fuzz_streams.h"
#include "kba/folder_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolder("filter_text");
  IKdaFilter* filter = KdaCreateFilter(nullptr);
  IKdaFilter* again = KdaCreateFilter(nullptr);
  FuzzCheckRoundTrip(filter, again, data, size);
  again->Release();
  filter->Release();
  return 0;
}
