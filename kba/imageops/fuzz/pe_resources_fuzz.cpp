// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a PE file's resources, as a native module's resource section, every
// resource, and the bytes themselves, as a PiPL resource. No read may leave the input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "kba/imageops/filters/pe_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (const auto& resources : {ReadPeResources(bytes), ReadElfResources(bytes)}) {
    if (!resources) continue;
    for (const PeResource& resource : *resources) ReadPiPLFilter(resource.data);
  }
  ReadPiPLFilter(bytes);
  return 0;
}
