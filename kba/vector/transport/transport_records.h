// SPDX-License-Identifier: GPL-3.0-or-later
// The transport records the document model builds itself, byte for byte: the 36-byte header
// (`tagORVTRANSPORTHEADER_RT`, kba/styles.h), then each type's payload at byte 36 without
// padding. Offsets that a payload stores to further data of its own record count from byte 36.
// Records are native little-endian and live only in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/orv_document.h"
#include "kba/styles.h"
#include "kba/vector/model/view_mapper.h"

// Record types (the low 16 bits of the type word) beside those of kba/styles.h and of the
// document's own records (page, guide lines, layer: kba/orv_document.h).
constexpr uint32_t kRecordActivePosition = 1;
constexpr uint32_t kRecordPreviewImage = 30;
constexpr uint32_t kRecordPageEnd = 35;
constexpr uint32_t kRecordLayerEnd = 37;
constexpr uint32_t kRecordZoomState = 38;
constexpr uint32_t kRecordPageSetup = 39;
constexpr uint32_t kRecordPalette = 40;
constexpr uint32_t kRecordRectangle = 50;
constexpr uint32_t kRecordEllipse = 51;
constexpr uint32_t kRecordStar = 52;
constexpr uint32_t kRecordStarOlder = 53;
constexpr uint32_t kRecordCurve = 54;
constexpr uint32_t kRecordBitmapObject = 55;
constexpr uint32_t kRecordMetafile = 57;
constexpr uint32_t kRecordTextFrame = 58;
constexpr uint32_t kRecordTextFrameOlder = 60;
constexpr uint32_t kRecordIntegerCurve = 61;
constexpr uint32_t kRecordGroupBegin = 65;
constexpr uint32_t kRecordGroupEnd = 66;
constexpr uint32_t kRecordBlendBegin = 67;
// Codes at or above this one have no meaning anywhere.
constexpr uint32_t kRecordTypeLimit = 84;

// Flag bit 30 of the type word: the receiver's failure is not reported.
constexpr uint32_t kRecordIgnoreFailure = 0x40000000;
// The id of a record that has none, and an empty style slot.
constexpr uint32_t kNoRecordId = 0xFFFFFFFF;

constexpr uint32_t kTransportHeaderSize = sizeof(tagORVTRANSPORTHEADER_RT);

#pragma pack(push, 1)

// Type 1: the page and layer into which the following records go.
struct tagORVACTIVEPOSITION_RT {
  tagORVTRANSPORTHEADER_RT header;
  uint32_t page;
  uint32_t layer;
};

// Type 30: an 8-bit preview image of 120 x 90 pixels, by its handle in this process.
struct tagORVPREVIEWIMAGE_RT {
  tagORVTRANSPORTHEADER_RT header;
  uint64_t image;
};

// Types 33, 34 and 36 (a page, its guide lines, a layer) are the document's:
// `tagORVPAGE_RT`, `tagORVGUIDELINES_RT` with `count` `tagGUIDELINEDATA` behind it, and
// `tagORVLAYER_RT` with the NUL-terminated name behind it.

// Type 38: one stored zoom state of a page; its name follows in 16-bit characters,
// NUL-terminated.
struct tagORVZOOMSTATE_RT {
  tagORVTRANSPORTHEADER_RT header;
  tagORVZOOMSTATE state;
  uint32_t page;
};

// Type 39: the document's page setup, whose first word is its own size (144).
constexpr uint32_t kPageSetupSize = sizeof(tagORVPAGESETUP);
struct tagORVPAGESETUP_RT {
  tagORVTRANSPORTHEADER_RT header;
  tagORVPAGESETUP setup;
};

// Type 40: one palette: `length` is the record's size less 36, `count` colours of 12 bytes
// (`tagCOLORDATALITE`) follow this part, and the 8-bit NUL-terminated name begins `name` bytes
// after byte 36 (16 + 12 * count, right behind the colours).
struct tagORVPALETTE_RT {
  tagORVTRANSPORTHEADER_RT header;
  uint32_t length;
  uint64_t name;
  uint32_t count;
};
constexpr uint32_t kPaletteColorSize = 12;

// A frame point in document units.
struct tagORVRECORDPOINT {
  int32_t x;
  int32_t y;
};

// Type 50: a rectangle with its four style references (ids, then roles 2, 1, 3, 4).
struct tagORVRECTANGLE_RT {
  tagORVTRANSPORTHEADER_RT header;
  int32_t width;
  int32_t height;
  tagORVRECORDPOINT frame[4];
  uint32_t corner_flags;
  float corner_radius;
  uint32_t style_ids[4];
  uint32_t style_roles[4];
};

// Types 54 and 61: a curve; the packed poly-polyline begins at byte 76, its own length in its
// first word; the style arrays lie behind it.
struct tagORVCURVE_RT {
  tagORVTRANSPORTHEADER_RT header;
  int32_t width;
  int32_t height;
  tagORVRECORDPOINT frame[4];
};

// Type 58: a text frame; its packed baseline begins at byte 80.
struct tagORVTEXTFRAME_RT {
  tagORVTRANSPORTHEADER_RT header;
  int32_t width;
  int32_t height;
  tagORVRECORDPOINT frame[4];
  uint32_t flags;
};

// Type 52: a star; `k` profile points (float pairs) and their `k` u32 kinds at offsets from the
// start of the record.
struct tagORVSTAR_RT {
  tagORVTRANSPORTHEADER_RT header;
  int32_t width;
  int32_t height;
  tagORVRECORDPOINT frame[4];
  uint32_t vertex_count;
  uint32_t profile_count;
  uint64_t points;
  uint64_t kinds;
};

// Type 57: a metafile picture in its box, by its handle in this process (enhanced when
// `enhanced` is non-zero).
struct tagORVMETAFILE_RT {
  tagORVTRANSPORTHEADER_RT header;
  int32_t width;
  int32_t height;
  tagORVRECORDPOINT frame[4];
  uint32_t enhanced;
  uint64_t metafile;
};

#pragma pack(pop)

static_assert(sizeof(tagORVACTIVEPOSITION_RT) == 44);
static_assert(sizeof(tagORVPREVIEWIMAGE_RT) == 44 && offsetof(tagORVPREVIEWIMAGE_RT, image) == 36);
static_assert(offsetof(tagORVPAGE_RT, zoom) == 40);
static_assert(offsetof(tagORVGUIDELINES_RT, items) == 40 && sizeof(tagGUIDELINEDATA) == 16);
static_assert(offsetof(tagORVLAYER_RT, name) == 40 && offsetof(tagORVLAYER_RT, index) == 48);
static_assert(sizeof(tagORVZOOMSTATE_RT) == 60 && offsetof(tagORVZOOMSTATE_RT, page) == 56);
static_assert(sizeof(tagORVPAGESETUP_RT) == 180);
static_assert(sizeof(tagORVPALETTE_RT) == 52 && offsetof(tagORVPALETTE_RT, name) == 40 &&
              offsetof(tagORVPALETTE_RT, count) == 48);
static_assert(sizeof(tagORVRECTANGLE_RT) == 116 && offsetof(tagORVRECTANGLE_RT, frame) == 44 &&
              offsetof(tagORVRECTANGLE_RT, corner_flags) == 76 && offsetof(tagORVRECTANGLE_RT, style_ids) == 84 &&
              offsetof(tagORVRECTANGLE_RT, style_roles) == 100);
static_assert(sizeof(tagORVCURVE_RT) == 76);
static_assert(sizeof(tagORVTEXTFRAME_RT) == 80);
static_assert(sizeof(tagORVSTAR_RT) == 100 && offsetof(tagORVSTAR_RT, points) == 84 &&
              offsetof(tagORVSTAR_RT, kinds) == 92);
static_assert(sizeof(tagORVMETAFILE_RT) == 88 && offsetof(tagORVMETAFILE_RT, enhanced) == 76 &&
              offsetof(tagORVMETAFILE_RT, metafile) == 80);

// Where a packed outline begins in a record of the given type, or 0 when the type carries none.
constexpr uint32_t PackedOutlineOffset(uint32_t type) {
  switch (type) {
    case kRecordCurve:
    case kRecordIntegerCurve: return sizeof(tagORVCURVE_RT);
    case kRecordTextFrame: return sizeof(tagORVTEXTFRAME_RT);
    default: return 0;
  }
}
