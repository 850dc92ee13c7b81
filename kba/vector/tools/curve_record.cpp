// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/curve_record.h"

#include <algorithm>
#include <vector>

#include "kba/vector/transport/transport_records.h"

namespace {

// Sizes the pack, lays out the record around it, then fills in the bounding box and the packed
// outline. The box starts at the first point and grows: (10,20) and (30,5) give left 10, top 5,
// right 30, bottom 20, so 20 by 15. An outline without points gives a box of zeros.
RECT Bounds(const tagMEGAPPLINE_RT& outline) {
  bool first = true;
  RECT box{};
  for (int32_t l = 0; l < outline.count; ++l) {
    for (int32_t i = 0; i < outline.lines[l].count; ++i) {
      const POINT p = outline.lines[l].points[i];
      if (first) box = {p.x, p.y, p.x, p.y};
      first = false;
      box.left = std::min(box.left, p.x);
      box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x);
      box.bottom = std::max(box.bottom, p.y);
    }
  }
  return box;
}

}  // namespace

ObjectRecord CurveRecord(const tagMEGAPPLINE_RT& outline, uint32_t styles) {
  const auto pack_size = static_cast<uint32_t>(mpplMegaPackCalcSizeFromMPPL(&outline));
  const uint32_t at = PackedOutlineOffset(kRecordCurve);
  // The offset counts from the start of the record but the size passed here leaves out the
  // transport header, hence the subtraction.
  ObjectRecord record(kRecordCurve, at - kTransportHeaderSize + pack_size, styles);
  const RECT box = Bounds(outline);
  record.Put<int32_t>(36, box.right - box.left);
  record.Put<int32_t>(40, box.bottom - box.top);
  const POINT corners[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  record.PutBytes(44, corners, sizeof corners);
  // The pack is built aligned and copied in whole; the receiver lays out its addresses anew.
  std::vector<uint64_t> storage((pack_size + 7) / 8);
  auto* block = reinterpret_cast<uint8_t*>(storage.data());
  mpplMegaPackInitFromMPPL(block, &outline, 1);
  // Only the pack itself is copied, not the rounding: 13 bytes are built in two 8-byte words, and
  // 13 go in.
  record.PutBytes(at, block, pack_size);
  return record;
}
