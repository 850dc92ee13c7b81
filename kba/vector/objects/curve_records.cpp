// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/curve_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kba/vector/objects/object_records.h"
#include "kba/vector/styles/style_records_layout.h"

// Converts between curve records and packed outline blocks, in both directions. Reading checks the
// record, copies its outline into separate memory and validates that copy. Building works out the
// full size first, then fills in header, frame and outline, and writes the style arrays last; the
// frame comes from the rectangle of the points. Either way the caller owns the result, and null
// stands for failure.
CurveBlock CurveRecordOutline(const tagORVTRANSPORTHEADER_RT* record) {
  if (!record || (record->type & 0xFFFF) != kRecordCurve || !RecordSound(record)) return nullptr;
  if (record->size < kShapeDataAt + 4) return nullptr;
  const auto* at = reinterpret_cast<const uint8_t*>(record) + kShapeDataAt;
  const uint32_t size = RecordGet<uint32_t>(at, 0);
  // The block states its own length, so that is held against the bytes left in the record before
  // it sizes the copy; the minimum-size test above keeps this subtraction from wrapping.
  if (size > record->size - kShapeDataAt) return nullptr;
  CurveBlock block(new (std::nothrow) uint8_t[size]);
  if (!block) return nullptr;
  std::memcpy(block.get(), at, size);
  if (!mpplMegaPackCheck(block.get(), size)) return nullptr;
  return block;
}

RECT CurvePointsRect(const tagMEGAPPLINE_RT& outline) {
  RECT r{};
  for (int32_t i = 0; i < outline.count; ++i) {
    const tagMEGAPLINE_RT& line = outline.lines[i];
    for (int32_t k = 0; k < line.count; ++k) {
      const POINT& p = line.points[k];
      // Points (0,0), (5,7), (9,2) give left 5, top 2, right 9, bottom 7: the first leaves the
      // rectangle all zero, so the second restarts it.
      if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
        r = RECT{p.x, p.y, p.x, p.y};
        continue;
      }
      r.left = std::min(r.left, p.x);
      r.top = std::min(r.top, p.y);
      r.right = std::max(r.right, p.x);
      r.bottom = std::max(r.bottom, p.y);
    }
  }
  return r;
}

CurveBlock BuildCurveRecord(const tagMEGAPPLINE_RT& outline, const CurveStyle* styles, uint32_t count) {
  const uint64_t block_size = mpplMegaPackCalcSizeFromMPPL(&outline);
  const uint64_t size = kShapeDataAt + block_size + 8ull * count;
  // The sum is kept in 64 bits so that an oversized one is refused here instead of being cut to
  // the header's 32-bit size.
  if (size > UINT32_MAX) return nullptr;
  CurveBlock record(new (std::nothrow) uint8_t[size]());
  if (!record) return nullptr;
  uint8_t* at = record.get();
  const uint64_t ids = count ? kShapeDataAt + block_size : 0;
  // With 3 styles the ids take the 12 bytes right behind the block and the roles the next 12;
  // without styles both offsets are 0.
  const uint64_t roles = count ? ids + 4ull * count : 0;
  const tagORVTRANSPORTHEADER_RT header{static_cast<uint32_t>(size), kRecordCurve, 0, count, ids, roles, 0xFFFFFFFFu};
  std::memcpy(at, &header, sizeof header);
  const RECT r = CurvePointsRect(outline);
  RecordPut<int32_t>(at, kNominalWidthAt, std::abs(r.right - r.left));
  RecordPut<int32_t>(at, kNominalHeightAt, std::abs(r.bottom - r.top));
  const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  std::memcpy(at + kFrameAt, corners, sizeof corners);
  // The block is built where it is aligned and then copied into the record with its addresses
  // moved along.
  CurveBlock block(new (std::nothrow) uint8_t[block_size]);
  if (!block) return nullptr;
  mpplMegaPackInitFromMPPL(block.get(), &outline, 1);
  std::memcpy(at + kShapeDataAt, block.get(), block_size);
  mpplMegaPackRebaseCopy(at + kShapeDataAt, block.get());
  for (uint32_t i = 0; i < count; ++i) {
    RecordPut<uint32_t>(at, ids + 4ull * i, styles[i].id);
    RecordPut<uint32_t>(at, roles + 4ull * i, styles[i].role);
  }
  return record;
}
