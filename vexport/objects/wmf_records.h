// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile records that the metafile object maps when it plays and reads when it breaks
// itself into shapes, a record's parameters as the record stores them, and the aligned copy of a
// record that both work on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gdi/metafile.h"
#include "platform/win/types.h"

namespace vexport {
namespace wmf {

// Record functions that the metafile object's playback and conversion read.
enum : WORD {
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kSetViewportOrg = 0x020D,
  kSetViewportExt = 0x020E,
  kOffsetWindowOrg = 0x020F,
  kOffsetViewportOrg = 0x0211,
  kScaleWindowExt = 0x0410,
  kScaleViewportExt = 0x0412,
  kSelectObject = 0x012D,
  kSetTextCharExtra = 0x0108,
  kSetTextJustification = 0x020A,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kOffsetClipRgn = 0x0220,
  kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416,
  kEllipse = 0x0418,
  kFloodFill = 0x0419,
  kRectangle = 0x041B,
  kSetPixel = 0x041F,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kExtFloodFill = 0x0548,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
  kBitBlt = 0x0922,
  kDibBitBlt = 0x0940,
  kExtTextOut = 0x0A32,
  kStretchBlt = 0x0B23,
  kDibStretchBlt = 0x0B41,
  kSetDibToDev = 0x0D33,
  kStretchDib = 0x0F43,
};

// A record's parameters as signed 16-bit values, `count` of them available.
class Params {
 public:
  Params(WORD* words, size_t count) : words_(words), count_(count) {}
  bool Has(size_t index) const { return index < count_; }
  // Where parameter `index` lies in the record.
  const WORD* Address(size_t index) const { return words_ + 3 + index; }
  int32_t Get(size_t index) const { return static_cast<int16_t>(words_[3 + index]); }
  void Set(size_t index, int32_t value) { words_[3 + index] = static_cast<WORD>(static_cast<int16_t>(value)); }

 private:
  WORD* words_;
  size_t count_;
};

// Copies `record` into `copy` in whole words, for their alignment (the record may lie at any
// address, so its size is read as bytes), and hands the copy and its length in words to `use`.
// The enumeration's answer: `use`'s; 1, to go on, for a record shorter than its header; 0, to
// stop, when there is no memory for the copy.
template <typename Use>
int WithRecordCopy(const METARECORD* record, std::vector<DWORD>& copy, Use use) {
  DWORD size = 0;
  std::memcpy(&size, record, sizeof size);
  const size_t words = size;
  if (words < 3) return 1;
  try {
    copy.assign((words + 1) / 2, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::memcpy(copy.data(), record, words * sizeof(WORD));
  return use(reinterpret_cast<WORD*>(copy.data()), words);
}

}  // namespace wmf
}  // namespace vexport
