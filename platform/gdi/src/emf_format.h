// SPDX-License-Identifier: GPL-3.0-or-later
// The enhanced metafile format as the recorder writes it and the reader takes it: record
// types, the fields read by offset, and the checks that a metafile and each of its records
// hold the data their counts and offsets name. Nothing is read from a record before its
// check has passed.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

namespace kp::gdi::emf {

enum : uint32_t {
  kHeader = 1,
  kPolyBezier = 2,
  kPolygon = 3,
  kPolyline = 4,
  kPolyBezierTo = 5,
  kPolylineTo = 6,
  kPolyPolyline = 7,
  kPolyPolygon = 8,
  kSetWindowExt = 9,
  kSetWindowOrg = 10,
  kSetViewportExt = 11,
  kSetViewportOrg = 12,
  kSetBrushOrg = 13,
  kEof = 14,
  kSetPixel = 15,
  kSetMapperFlags = 16,
  kSetMapMode = 17,
  kSetBkMode = 18,
  kSetPolyFillMode = 19,
  kSetRop2 = 20,
  kSetStretchBltMode = 21,
  kSetTextAlign = 22,
  kSetTextColor = 24,
  kSetBkColor = 25,
  kMoveTo = 27,
  kExcludeClipRect = 29,
  kIntersectClipRect = 30,
  kScaleViewportExt = 31,
  kScaleWindowExt = 32,
  kSaveDc = 33,
  kRestoreDc = 34,
  kSetWorldTransform = 35,
  kModifyWorldTransform = 36,
  kSelectObject = 37,
  kCreatePen = 38,
  kCreateBrush = 39,
  kDeleteObject = 40,
  kAngleArc = 41,
  kEllipse = 42,
  kRectangle = 43,
  kRoundRect = 44,
  kArc = 45,
  kChord = 46,
  kPie = 47,
  kLineTo = 54,
  kArcTo = 55,
  kPolyDraw = 56,
  kSetArcDirection = 57,
  kSetMiterLimit = 58,
  kBeginPath = 59,
  kEndPath = 60,
  kCloseFigure = 61,
  kFillPath = 62,
  kStrokeAndFillPath = 63,
  kStrokePath = 64,
  kFlattenPath = 65,
  kWidenPath = 66,
  kSelectClipPath = 67,
  kAbortPath = 68,
  kComment = 70,
  kExtSelectClipRgn = 75,
  kBitBlt = 76,
  kStretchBlt = 77,
  kSetDibitsToDevice = 80,
  kStretchDibits = 81,
  kExtCreateFont = 82,
  kExtTextOutA = 83,
  kExtTextOutW = 84,
  kPolyBezier16 = 85,
  kPolygon16 = 86,
  kPolyline16 = 87,
  kPolyBezierTo16 = 88,
  kPolylineTo16 = 89,
  kPolyPolyline16 = 90,
  kPolyPolygon16 = 91,
  kPolyDraw16 = 92,
  kCreateMonoBrush = 93,
  kCreateDibPatternBrush = 94,
  kExtCreatePen = 95,
};

constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kHeaderMinimum = 88;
// Offsets of the header fields the reader takes.
constexpr size_t kHeaderBounds = 8;
constexpr size_t kHeaderFrame = 24;
constexpr size_t kHeaderSignature = 40;
constexpr size_t kHeaderBytes = 48;
constexpr size_t kHeaderHandles = 56;
constexpr size_t kHeaderDevice = 72;
constexpr size_t kHeaderMillimetres = 80;

// A little-endian field at `offset`; the caller has checked that it lies inside.
template <class T>
T Field(const BYTE* record, size_t offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}
inline uint32_t U32(const BYTE* record, size_t offset) { return Field<uint32_t>(record, offset); }
inline int32_t I32(const BYTE* record, size_t offset) { return Field<int32_t>(record, offset); }
inline RECT Rect(const BYTE* record, size_t offset) {
  return {I32(record, offset), I32(record, offset + 4), I32(record, offset + 8), I32(record, offset + 12)};
}

// Where each record of a sound metafile begins, the header's first; the end record is the last.
struct Layout {
  std::vector<size_t> records;
  uint32_t handles = 1;  // entries of the enumeration's handle table, index 0 the metafile's
};
// The metafile's records, or none when the header is not an enhanced metafile's, the sizes do
// not chain up to the header's total, or the last record is no end record.
std::optional<Layout> ReadLayout(std::span<const BYTE> bytes);

// The length of a sound enhanced metafile at the start of `bytes` (its header's total).
std::optional<size_t> SoundLength(std::span<const BYTE> bytes);

// Whether a record of `size` bytes holds everything its type's counts, offsets and sizes name
// (a DIB's rows included). Types the reader does not read pass on their record size alone.
bool RecordFits(const BYTE* record, uint32_t size);

// The bytes of a DIB's rows for its header, none for a header that the reader does not take
// (compressed or not 1, 4, 8, 16, 24 or 32 bits, a width or height of 0 or beyond 2^20).
std::optional<uint64_t> DibRowBytes(const BITMAPINFOHEADER& header);
// The bytes of the header and colour table of a DIB, by its header and usage.
uint64_t DibHeaderBytes(const BITMAPINFOHEADER& header, uint32_t usage);

}  // namespace kp::gdi::emf
