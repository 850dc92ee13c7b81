// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows metafile format as the recorder writes it and the reader takes it: record
// functions, the check that a metafile's records chain from its header to its end record,
// and the conversion of its records into the enhanced metafile records that say the same.
// Windows metafiles are read by converting: a record is played as the enhanced records it
// becomes, and a whole metafile becomes an enhanced one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/metafile.h"
#include "platform/win/types.h"

namespace kp::gdi::wmf {

// Record functions.
enum : uint16_t {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetRop2 = 0x0104,
  kSetPolyFillMode = 0x0106,
  kSetStretchBltMode = 0x0107,
  kRestoreDc = 0x0127,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kDibCreatePatternBrush = 0x0142,
  kDeleteObject = 0x01F0,
  kCreatePatternBrush = 0x01F9,
  kSetBkColor = 0x0201,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kSetViewportOrg = 0x020D,
  kSetViewportExt = 0x020E,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kCreatePalette = 0x00F7,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kScaleWindowExt = 0x0410,
  kScaleViewportExt = 0x0412,
  kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kSetPixel = 0x041F,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kCreateRegion = 0x06FF,
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
  kExtTextOut = 0x0A32,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
};

constexpr size_t kHeaderBytes = 18;

// Where each record begins, the end record last, and the size of the object table.
struct Layout {
  std::vector<size_t> records;
  uint32_t objects = 0;
};
// The metafile's records, or none when the header is no Windows metafile's, a record's size
// leaves the metafile or the records do not end with an end record.
std::optional<Layout> ReadLayout(std::span<const BYTE> bytes);
// The length of a sound Windows metafile at the start of `bytes`.
std::optional<size_t> SoundLength(std::span<const BYTE> bytes);

// A sound Windows metafile as an enhanced metafile. `frame` in hundredths of a millimetre;
// none: the drawing's bounds on the screen.
std::vector<BYTE> ToEnhanced(std::span<const BYTE> bytes, std::optional<RECT> frame);

// PlayMetaFileRecord: the record played as the enhanced records it becomes. Creation records
// take the table's first free entry; false with ERROR_INVALID_DATA for a record whose counts
// exceed its size or that names an entry outside the table.
bool PlayRecord(HDC dc, HANDLETABLE* table, const BYTE* record, UINT handles);

}  // namespace kp::gdi::wmf
