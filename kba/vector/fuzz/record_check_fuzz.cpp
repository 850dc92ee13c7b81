// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a transport record to the record check, as a file, a plug-in or the
// clipboard would bring them, in a block of exactly their size so that any read past it is
// caught. A record the check accepts is then read the way loaders read it: every style id and
// role, every name to its terminator, every packed outline copied out, checked again and
// walked point by point. The check must leave the bytes as they were and never accept a raw
// handle from outside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kba/vector/fuzz/checked_block.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/transport/record_check.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/com/hresult.h"

namespace {

uint64_t ReadStyles(const uint8_t* record) {
  const uint32_t count = RecordGet<uint32_t>(record, 12);
  if (count == 0) return 0;
  const uint64_t ids = RecordGet<uint64_t>(record, 16);
  const uint64_t roles = RecordGet<uint64_t>(record, 24);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += RecordGet<uint32_t>(record, ids + 4 * i) + RecordGet<uint32_t>(record, roles + 4 * i);
  return sum;
}

size_t NameLength(const uint8_t* record, uint64_t offset_at) {
  return std::strlen(reinterpret_cast<const char*>(record + 36 + RecordGet<uint64_t>(record, offset_at)));
}

size_t WideNameLength(const uint8_t* record, uint64_t at) {
  size_t length = 0;
  while (RecordGet<uint16_t>(record, at + 2 * length) != 0) ++length;
  return length;
}

// The outline as a loader takes it: copied to an aligned block of its own length, which must
// pass the check again, then walked.
int64_t WalkOutline(const uint8_t* record, uint32_t at) {
  const uint32_t length = RecordGet<uint32_t>(record, at);
  std::vector<uint64_t> words = CheckedBlock(record + at, length);
  if (words.empty()) std::abort();
  const tagMEGAPPLINE_RT outline = mpplMegaPackRecord(reinterpret_cast<uint8_t*>(words.data()));
  int64_t sum = 0;
  for (int32_t i = 0; i < outline.count; ++i) {
    for (int32_t k = 0; k < outline.lines[i].count; ++k) sum += outline.lines[i].points[k].x + outline.lines[i].kinds[k];
  }
  return sum;
}

int64_t ReadAccepted(const uint8_t* record) {
  const uint32_t type = RecordType(RecordGet<uint32_t>(record, 4));
  int64_t sum = static_cast<int64_t>(ReadStyles(record));
  if (type == kRecordLayer) sum += static_cast<int64_t>(NameLength(record, offsetof(tagORVLAYER_RT, name)));
  if (type == kRecordPalette) sum += static_cast<int64_t>(NameLength(record, offsetof(tagORVPALETTE_RT, name)));
  if (type == kRecordZoomState) sum += static_cast<int64_t>(WideNameLength(record, sizeof(tagORVZOOMSTATE_RT)));
  if (const uint32_t at = PackedOutlineOffset(type)) sum += WalkOutline(record, at);
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const auto* record = reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(bytes.get());
  const HRESULT inside = CheckTransportRecord(record, size, RecordOrigin::kThisProcess);
  const HRESULT outside = CheckTransportRecord(record, size, RecordOrigin::kOutside);
  if (size && std::memcmp(bytes.get(), data, size) != 0) std::abort();
  if (inside != S_OK) return outside == inside ? 0 : (std::abort(), 0);
  if (outside == S_OK) {
    const uint32_t type = RecordType(record->type);
    if (type == kRecordPreviewImage || type == kRecordMetafile) std::abort();
  } else if (outside != E_ACCESSDENIED) {
    std::abort();
  }
  volatile int64_t sum = ReadAccepted(bytes.get());
  (void)sum;
  return 0;
}
