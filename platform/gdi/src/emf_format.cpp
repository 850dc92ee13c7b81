// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/emf_format.h"

#include <algorithm>

#include "platform/gdi/text.h"

namespace kp::gdi::emf {
namespace {

// Checks the structure of enhanced metafiles before their contents are read. ReadLayout walks the
// record chain from the header to the end record and collects offsets, looking at no more than the
// type and size of the records it passes. RecordFits goes deeper for one record: it compares
// fixed-size types with FixedSize and sends variable ones to a helper that tests counts and
// offsets against the record's size. Sums and products of file values are done in 64 bits, so a
// large count cannot wrap into a small one.
constexpr uint64_t kMaxDibSide = uint64_t{1} << 20;

// Whether `length` bytes from `offset` lie inside the record's `size`.
bool Inside(uint64_t offset, uint64_t length, uint32_t size) { return offset <= size && length <= size - offset; }

// A point array of `count` points of `width` bytes at `offset`.
bool PointsFit(const BYTE* record, uint32_t size, size_t count_at, size_t points_at, uint64_t width) {
  // The fixed part must be present before the count inside it is read.
  if (!Inside(0, points_at, size)) return false;
  // Widened before multiplying: 0x20000001 points of 8 bytes would wrap to 8 in 32 bits.
  return Inside(points_at, uint64_t{U32(record, count_at)} * width, size);
}

// The poly-poly records: nPolys at 24, the point total at 28, the counts, then the points.
// The counts must add up to no more than the points carried.
bool PolyPolyFits(const BYTE* record, uint32_t size, uint64_t width) {
  if (!Inside(0, 32, size)) return false;
  const uint64_t polys = U32(record, 24), points = U32(record, 28);
  // The count array must fit before the loop below may read it.
  if (!Inside(32, polys * 4, size) || !Inside(32 + polys * 4, points * width, size)) return false;
  uint64_t total = 0;
  for (uint64_t i = 0; i < polys; ++i) total += U32(record, 32 + 4 * i);
  // Counts of 3 and 4 need 7 points; with 6 the record fails, and with 8 the spare point is
  // accepted.
  return total <= points;
}

// The poly-draw records: the count at 24, the points, then one type byte per point.
bool PolyDrawFits(const BYTE* record, uint32_t size, uint64_t width) {
  if (!Inside(0, 28, size)) return false;
  const uint64_t count = U32(record, 24);
  // Five points of 8 bytes take 40 bytes plus 5 type bytes, so they end at 28 + 45 = 73 and need a
  // record of 76.
  return Inside(28, count * width + count, size);
}

// A DIB whose header lies at `bmi_at` (offset, size) and rows at `bits_at` (offset, size);
// both offsets 0 (no bitmap) pass.
bool DibFits(const BYTE* record, uint32_t size, size_t bmi_at, size_t bits_at, uint32_t usage) {
  // These reads are not checked here: the caller must have made sure that the record reaches past
  // both offset and size pairs.
  const uint32_t bmi = U32(record, bmi_at), bmi_size = U32(record, bmi_at + 4);
  const uint32_t bits = U32(record, bits_at), bits_size = U32(record, bits_at + 4);
  // The sizes decide whether there is a bitmap; if one of them is nonzero, both parts must pass.
  if (bmi_size == 0 && bits_size == 0) return true;
  if (!Inside(bmi, bmi_size, size) || !Inside(bits, bits_size, size) || bmi_size < sizeof(BITMAPINFOHEADER)) {
    return false;
  }
  const auto header = Field<BITMAPINFOHEADER>(record, bmi);
  // The colour table or masks must lie within bmi_size as well as the header itself. A 12-byte
  // header is refused.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || DibHeaderBytes(header, usage) > bmi_size) return false;
  const std::optional<uint64_t> rows = DibRowBytes(header);
  return rows && *rows <= bits_size;
}

// The text records: the string at offString, nChars units of `unit` bytes, and the advances
// at offDx when there are any.
bool TextFits(const BYTE* record, uint32_t size, uint64_t unit) {
  constexpr size_t kText = 36;
  if (!Inside(0, kText + 40, size)) return false;
  const uint64_t chars = U32(record, kText + 8);
  const uint32_t string = U32(record, kText + 12), advances = U32(record, kText + 36);
  // Offsets count from the start of the record, not from the text fields.
  if (!Inside(string, chars * unit, size)) return false;
  // With ETO_PDY each character has a horizontal and a vertical advance.
  const uint64_t per_char = (U32(record, kText + 16) & ETO_PDY) ? 8 : 4;
  // Ten 2-byte characters need 20 bytes of string and 40 of advances, or 80 with ETO_PDY.
  return advances == 0 || Inside(advances, chars * per_char, size);
}

bool ExtPenFits(const BYTE* record, uint32_t size) {
  // The style entries begin at 52 and their count lies at 48, so the first test must pass before
  // the second reads it.
  if (!Inside(0, 52, size) || !Inside(52, uint64_t{U32(record, 48)} * 4, size)) return false;
  return DibFits(record, size, 12, 20, DIB_RGB_COLORS);
}

// The least size of each fixed-size record the reader reads, 0 for a type it only passes on.
uint32_t FixedSize(uint32_t type) {
  // The sizes include the 8 bytes of type and size that begin a record.
  switch (type) {
    case kEof:
    case kSaveDc:
    case kBeginPath:
    case kEndPath:
    case kCloseFigure:
    case kFlattenPath:
    case kWidenPath:
    case kAbortPath: return 8;
    case kSetMapperFlags:
    case kSetMapMode:
    case kSetBkMode:
    case kSetPolyFillMode:
    case kSetRop2:
    case kSetStretchBltMode:
    case kSetTextAlign:
    case kSetTextColor:
    case kSetBkColor:
    case kRestoreDc:
    case kSelectObject:
    case kDeleteObject:
    case kSetArcDirection:
    case kSetMiterLimit:
    case kSelectClipPath: return 12;
    case kSetWindowExt:
    case kSetWindowOrg:
    case kSetViewportExt:
    case kSetViewportOrg:
    case kSetBrushOrg:
    case kMoveTo:
    case kLineTo: return 16;
    case kSetPixel: return 20;
    case kExcludeClipRect:
    case kIntersectClipRect:
    case kScaleViewportExt:
    case kScaleWindowExt:
    case kEllipse:
    case kRectangle:
    case kFillPath:
    case kStrokeAndFillPath:
    case kStrokePath:
    case kCreateBrush: return 24;
    case kCreatePen: return 28;
    case kAngleArc: return 28;
    case kSetWorldTransform:
    case kRoundRect: return 32;
    case kModifyWorldTransform: return 36;
    case kArc:
    case kChord:
    case kPie:
    case kArcTo: return 40;
    // 8 bytes of type and size, 4 of handle index and the 92 of a LOGFONTW.
    case kExtCreateFont: return 104;
    default: return 0;
  }
}

}  // namespace

std::optional<uint64_t> DibRowBytes(const BITMAPINFOHEADER& header) {
  const uint32_t depth = header.biBitCount;
  const bool packed = header.biCompression == BI_RGB || (header.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32));
  if (!packed || (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)) return std::nullopt;
  // Widened first, because the absolute value of the lowest LONG does not fit in 32 bits.
  const uint64_t width = static_cast<uint64_t>(std::abs(int64_t{header.biWidth}));
  const uint64_t height = static_cast<uint64_t>(std::abs(int64_t{header.biHeight}));
  // With both sides limited to 2^20, the largest result is 2^22 bytes per row times 2^20 rows, or
  // 2^42, far from overflow.
  if (header.biWidth <= 0 || height == 0 || width > kMaxDibSide || height > kMaxDibSide) return std::nullopt;
  // The result covers the whole image: 3 pixels at 24 bits pad to 12 bytes, so 2 rows give 24.
  return (width * depth + 31) / 32 * 4 * height;
}

uint64_t DibHeaderBytes(const BITMAPINFOHEADER& header, uint32_t usage) {
  uint64_t entries = 0;
  if (header.biBitCount <= 8) {
    // An 8-bit header of 40 bytes with biClrUsed 16 comes to 40 + 16 * 4 = 104, or 72 with palette
    // indexes.
    entries = header.biClrUsed ? std::min<uint64_t>(header.biClrUsed, uint64_t{1} << header.biBitCount)
                               : uint64_t{1} << header.biBitCount;
  } else if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) {
    entries = 3;
  }
  return header.biSize + entries * (usage == DIB_PAL_COLORS ? 2 : 4);
}

// `size` must not exceed the bytes available at `record`, because the tests below read up to it.
bool RecordFits(const BYTE* record, uint32_t size) {
  if (size < 8 || size % 4 != 0) return false;
  const uint32_t type = U32(record, 0);
  // A zero from FixedSize means that the type has variable parts or is merely passed on, and the
  // switch decides.
  if (const uint32_t fixed = FixedSize(type)) return size >= fixed;
  switch (type) {
    case kPolyBezier:
    case kPolygon:
    case kPolyline:
    case kPolyBezierTo:
    case kPolylineTo: return PointsFit(record, size, 24, 28, 8);
    case kPolyBezier16:
    case kPolygon16:
    case kPolyline16:
    case kPolyBezierTo16:
    case kPolylineTo16: return PointsFit(record, size, 24, 28, 4);
    case kPolyPolyline:
    case kPolyPolygon: return PolyPolyFits(record, size, 8);
    case kPolyPolyline16:
    case kPolyPolygon16: return PolyPolyFits(record, size, 4);
    case kPolyDraw: return PolyDrawFits(record, size, 8);
    case kPolyDraw16: return PolyDrawFits(record, size, 4);
    case kComment: return size >= 12 && Inside(12, U32(record, 8), size);
    case kExtSelectClipRgn: return size >= 16 && Inside(16, U32(record, 8), size);
    // The size test guards the reads in DibFits and the usage field at 80, so it has to come
    // first.
    case kBitBlt: return size >= 100 && DibFits(record, size, 84, 92, U32(record, 80));
    case kStretchBlt: return size >= 108 && DibFits(record, size, 84, 92, U32(record, 80));
    case kSetDibitsToDevice: return size >= 76 && DibFits(record, size, 48, 56, U32(record, 64));
    case kStretchDibits: return size >= 80 && DibFits(record, size, 48, 56, U32(record, 64));
    case kCreateMonoBrush:
    case kCreateDibPatternBrush: return size >= 32 && DibFits(record, size, 16, 24, U32(record, 12));
    case kExtTextOutA: return TextFits(record, size, 1);
    case kExtTextOutW: return TextFits(record, size, 2);
    case kExtCreatePen: return ExtPenFits(record, size);
    case kHeader: return size >= kHeaderMinimum;
    // Types without a rule pass, so a caller must not read their fields on the strength of this
    // answer.
    default: return true;
  }
}

std::optional<Layout> ReadLayout(std::span<const BYTE> bytes) {
  // The header fields read next lie within kHeaderMinimum; the upper limit keeps the size
  // comparable with 32-bit fields.
  if (bytes.size() < kHeaderMinimum || bytes.size() > UINT32_MAX) return std::nullopt;
  const BYTE* at = bytes.data();
  const uint32_t header_size = U32(at, 4), total = U32(at, kHeaderBytes);
  // `total` may be smaller than the span, but not larger, so the walk below stays inside the
  // bytes.
  if (U32(at, 0) != kHeader || U32(at, kHeaderSignature) != kSignature || header_size < kHeaderMinimum ||
      header_size % 4 != 0 || total > bytes.size() || header_size > total) {
    return std::nullopt;
  }
  Layout layout;
  // Raised to at least 1, because index 0 of an EMF handle table stands for the metafile itself.
  layout.handles = std::max<uint32_t>(Field<uint16_t>(at, kHeaderHandles), 1);
  // The walk starts at the header, so records[0] is the header record.
  size_t offset = 0;
  uint32_t type = 0;
  while (offset < total) {
    if (total - offset < 8) return std::nullopt;
    const uint32_t size = U32(at, offset + 4);
    // A size of at least 8 guarantees progress, and the last test keeps the next offset from
    // passing `total`.
    if (size < 8 || size % 4 != 0 || size > total - offset) return std::nullopt;
    type = U32(at, offset);
    layout.records.push_back(offset);
    offset += size;
    if (type == kEof) break;
  }
  // The end record must be the last one and end exactly at `total`; running out of records without
  // one also fails.
  if (type != kEof || offset != total) return std::nullopt;
  return layout;
}

std::optional<size_t> SoundLength(std::span<const BYTE> bytes) {
  if (!ReadLayout(bytes)) return std::nullopt;
  // This is the length the header declares, which can be less than bytes.size() when other data
  // follows.
  return U32(bytes.data(), kHeaderBytes);
}

}  // namespace kp::gdi::emf
