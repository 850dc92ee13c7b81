// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/transport/record_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/com/hresult.h"

namespace {

constexpr uint64_t kPayloadBase = kTransportHeaderSize;
// Where the fixed payloads of the ellipse (size, frame, two angles, arc mode) and of the older
// star form end.
constexpr uint64_t kEllipsePayloadEnd = 88;
constexpr uint64_t kOlderStarPayloadEnd = 88;

// A record's bytes with its claimed size, once that size is known to lie inside the caller's.
struct RecordBytes {
  const uint8_t* at;
  uint64_t size;
  uint32_t Word(uint64_t offset) const { return RecordGet<uint32_t>(at, offset); }
  uint64_t Wide(uint64_t offset) const { return RecordGet<uint64_t>(at, offset); }
};

// Whether a string of `width`-byte characters starting at byte `at` ends with its terminator
// inside the record.
bool TerminatedInside(const RecordBytes& record, uint64_t at, uint64_t width) {
  if (at < kPayloadBase || at >= record.size) return false;
  for (uint64_t at_char = at; record.size - at_char >= width; at_char += width) {
    uint16_t unit = 0;
    std::memcpy(&unit, record.at + at_char, width);
    if (unit == 0) return true;
  }
  return false;
}

// The same for a string whose offset from byte 36 is stored at `offset_at` and must not point
// into the payload's first `fixed` bytes.
bool NamedInside(const RecordBytes& record, uint64_t offset_at, uint64_t fixed) {
  const uint64_t name = record.Wide(offset_at);
  return name >= fixed && name < record.size && TerminatedInside(record, kPayloadBase + name, 1);
}

// A packed outline whose block begins at `at`: its own length inside the record, its bytes a
// sound block. They are checked on an aligned copy, as the check rewrites the addresses of the
// block it is given and the record's block need not lie on a boundary.
bool OutlineInside(const RecordBytes& record, uint64_t at) {
  if (at + sizeof(uint32_t) > record.size) return false;
  const uint32_t length = record.Word(at);
  if (length < mpplMegaPackCalcSize(0, 0) || length > record.size - at) return false;
  std::vector<uint64_t> words((length + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  std::memcpy(words.data(), record.at + at, length);
  return mpplMegaPackCheck(reinterpret_cast<uint8_t*>(words.data()), length);
}

bool GuideLinesSound(const RecordBytes& record) {
  if (record.size < sizeof(tagORVGUIDELINES_RT)) return false;
  const uint64_t count = record.Word(offsetof(tagORVGUIDELINES_RT, count));
  return record.Wide(offsetof(tagORVGUIDELINES_RT, items)) == sizeof(tagORVGUIDELINES_RT) - kPayloadBase &&
         record.size == sizeof(tagORVGUIDELINES_RT) + sizeof(tagGUIDELINEDATA) * count;
}

bool PaletteSound(const RecordBytes& record) {
  if (record.size < sizeof(tagORVPALETTE_RT) + 1) return false;
  const uint64_t count = record.Word(offsetof(tagORVPALETTE_RT, count));
  const uint64_t colors_end = sizeof(tagORVPALETTE_RT) + kPaletteColorSize * count;
  return record.Word(offsetof(tagORVPALETTE_RT, length)) == record.size - kPayloadBase && colors_end < record.size &&
         NamedInside(record, offsetof(tagORVPALETTE_RT, name), colors_end - kPayloadBase);
}

bool StarSound(const RecordBytes& record) {
  if (record.size < sizeof(tagORVSTAR_RT)) return false;
  const uint64_t count = record.Word(offsetof(tagORVSTAR_RT, profile_count));
  return RecordArrayInside(record.Wide(offsetof(tagORVSTAR_RT, points)), count, 8, record.size) &&
         RecordArrayInside(record.Wide(offsetof(tagORVSTAR_RT, kinds)), count, 4, record.size);
}

// A table record's block lies at byte 76 and ends before the style arrays.
bool TableSound(const RecordBytes& record) {
  const uint64_t count = record.Word(offsetof(tagORVTRANSPORTHEADER_RT, count));
  const uint64_t end = count ? std::min(record.Wide(offsetof(tagORVTRANSPORTHEADER_RT, ids)), record.size) : record.size;
  return end > kTableBlockAt && TableBlockSound(record.at + kTableBlockAt, end - kTableBlockAt);
}

bool PageSetupSound(const RecordBytes& record) {
  return record.size == sizeof(tagORVPAGESETUP_RT) && record.Word(kPayloadBase) == kPageSetupSize;
}

// The payload rules of the types whose layout is known here; other types need only the header.
bool PayloadSound(const RecordBytes& record, uint32_t type) {
  switch (type) {
    case kRecordActivePosition: return record.size == sizeof(tagORVACTIVEPOSITION_RT);
    case kRecordPreviewImage: return record.size == sizeof(tagORVPREVIEWIMAGE_RT);
    case kRecordPage: return record.size == sizeof(tagORVPAGE_RT);
    case kRecordGuideLines: return GuideLinesSound(record);
    case kRecordPageEnd:
    case kRecordLayerEnd:
    case kRecordGroupBegin:
    case kRecordGroupEnd: return record.size == kTransportHeaderSize;
    case kRecordLayer:
      return record.size > sizeof(tagORVLAYER_RT) &&
             NamedInside(record, offsetof(tagORVLAYER_RT, name), sizeof(tagORVLAYER_RT) - kPayloadBase);
    case kRecordZoomState:
      return record.size > sizeof(tagORVZOOMSTATE_RT) && TerminatedInside(record, sizeof(tagORVZOOMSTATE_RT), 2);
    case kRecordPageSetup: return PageSetupSound(record);
    case kRecordPalette: return PaletteSound(record);
    case kRecordRectangle: return record.size >= offsetof(tagORVRECTANGLE_RT, style_ids);
    case kRecordEllipse: return record.size >= kEllipsePayloadEnd;
    case kRecordStarOlder: return record.size >= kOlderStarPayloadEnd;
    case kRecordMetafile: return record.size >= sizeof(tagORVMETAFILE_RT);
    case kRecordStar: return StarSound(record);
    case kRecordTable: return TableSound(record);
    case kRecordCurve:
    case kRecordIntegerCurve:
    case kRecordTextFrame: return OutlineInside(record, PackedOutlineOffset(type));
    default: return true;
  }
}

bool StylesInside(const RecordBytes& record) {
  const uint64_t count = record.Word(offsetof(tagORVTRANSPORTHEADER_RT, count));
  return count == 0 || (RecordArrayInside(record.Wide(offsetof(tagORVTRANSPORTHEADER_RT, ids)), count, 4, record.size) &&
                        RecordArrayInside(record.Wide(offsetof(tagORVTRANSPORTHEADER_RT, slots)), count, 4, record.size));
}

bool CarriesHandle(uint32_t type) { return type == kRecordPreviewImage || type == kRecordMetafile; }

}  // namespace

bool RecordArrayInside(uint64_t at, uint64_t count, uint64_t width, uint64_t size) {
  return at >= kTransportHeaderSize && at <= size && count <= (size - at) / width;
}

HRESULT CheckTransportRecord(const tagORVTRANSPORTHEADER_RT* record, size_t available, RecordOrigin origin) {
  if (!record || available < kTransportHeaderSize) return E_INVALIDARG;
  const RecordBytes bytes{reinterpret_cast<const uint8_t*>(record), RecordGet<uint32_t>(record, 0)};
  if (bytes.size < kTransportHeaderSize || bytes.size > available) return E_INVALIDARG;
  const uint32_t type = RecordType(bytes.Word(offsetof(tagORVTRANSPORTHEADER_RT, type)));
  if (!StylesInside(bytes) || !PayloadSound(bytes, type)) return E_INVALIDARG;
  if (origin == RecordOrigin::kOutside && CarriesHandle(type)) return E_ACCESSDENIED;
  return S_OK;
}
