// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the package reader as a packet stream: the header and page table
// are checked, then every packet is read until the first that is refused. Nothing is read
// outside the stream, whatever its sizes and counts claim.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexport/plugins/package_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> stream(data, data + size);
  vexport::PackageStreamReader reader;
  if (reader.Open(stream.data(), stream.size()) != S_OK) return 0;
  vexport::RunTimeRecord record;
  while (reader.Next(&record) == S_OK) {
  }
  return 0;
}
