// SPDX-License-Identifier: GPL-3.0-or-later
// A transport core that keeps the records an import sends it, with the image of each record
// that carries one described while it lives (its size and its pixels' checksum). Imports call
// nothing else.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "tests/support/transport_core_double.h"
#include "vexport/plugins/package_stream.h"

namespace vexport::test {

struct ReceivedImage {
  int width = 0, height = 0;
  uint32_t checksum = 0;
  bool operator==(const ReceivedImage&) const = default;
};

inline ReceivedImage Describe(HIMAGE image) {
  ReceivedImage seen{KIMWidth(image), KIMHeight(image), 0};
  const BYTE* bits = KIMGetBits(image);
  const size_t bytes = static_cast<size_t>(KIMGetScanBytes(image)) * seen.height;
  for (size_t i = 0; bits && i < bytes; ++i) seen.checksum = seen.checksum * 31 + bits[i];
  return seen;
}

// Lives on the test's stack: its references are not counted.
class RecordingCore final : public kelvo::test::CoreWithoutChannels {
 public:
  std::vector<std::vector<uint8_t>> records;
  std::vector<ReceivedImage> images;
  HRESULT answer = S_OK;

  HRESULT SendRecord(tagORVTRANSPORTHEADER_RT* record, uint32_t, void*) override {
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    records.emplace_back(bytes, bytes + record->size);
    if (const uint64_t image = RecordImage(bytes, record->size)) images.push_back(Describe(image));
    return answer;
  }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
};

}  // namespace vexport::test
