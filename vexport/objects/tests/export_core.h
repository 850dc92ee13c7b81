// SPDX-License-Identifier: GPL-3.0-or-later
// What the export tests share: a transport core that keeps every record it is sent and gives
// each the next id, and a box that sends one record of its own when it is exportable alone.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "kba/orv_transport.h"
#include "kba/styles.h"
#include "tests/support/transport_core_double.h"
#include "vexport/objects/kw_object_4p.h"

namespace vexport::test {

// Lives on the test's stack: its references are not counted.
class ExportCore final : public kelvo::test::CoreWithoutChannels {
 public:
  std::vector<std::vector<uint8_t>> records;

  HRESULT SendRecord(tagORVTRANSPORTHEADER_RT* record, uint32_t, void*) override {
    record->id = static_cast<uint32_t>(next_id_++);
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    records.emplace_back(bytes, bytes + record->size);
    return S_OK;
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = iid == IID_IOrvTransportCore || iid == IID_IUnknown ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  // The type words of the records, in the order they came.
  std::vector<uint32_t> Types() const {
    std::vector<uint32_t> types;
    for (const auto& record : records) types.push_back(Word(record, 4) & 0xFFFF);
    return types;
  }
  static uint32_t Word(const std::vector<uint8_t>& record, size_t at) {
    uint32_t word = 0;
    std::memcpy(&word, record.data() + at, 4);
    return word;
  }

 private:
  int32_t next_id_ = 500;
};

// A box that sends one record of type 200 + its tag when it is exportable on its own, or
// `answer` when that is set.
struct TaggedBox : CKWObject4P {
  uint32_t tag = 0;
  int32_t answer = 0;
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT*) override {
    if (answer != 0) return answer;
    if (!IsExportable(false)) return 1;
    tagORVTRANSPORTHEADER_RT record{36, 200 + tag, 0, 0, 0, 0, static_cast<uint32_t>(-1)};
    return core->SendRecord(&record, 0, style_map);
  }
};

}  // namespace vexport::test
