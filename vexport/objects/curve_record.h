// SPDX-License-Identifier: GPL-3.0-or-later
// The curve-line record a path sends: the transport header with four style references, the
// frame of the points, and one packed polyline of the points and their segment codes, whose
// addresses are those of the record where it lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kba/styles.h"
#include "platform/win/types.h"

struct IOrvTransportCore;

namespace vexport {

constexpr uint32_t kRecordCurveLine = 54;
// The code of a polyline's last point.
constexpr uint32_t kCurveCodeEnd = 100;

// Hands a record to the core; its answer.
int32_t SendRecordBytes(IOrvTransportCore* core, void* style_map, std::vector<uint8_t>& record);

// One polyline of a curve record: its points (relative to the export's origin) and their codes,
// of equal length.
struct CurveLine {
  std::vector<POINT> points;
  std::vector<uint32_t> codes;
};

class CurveRecord {
 public:
  CurveRecord(const std::vector<POINT>& points, const std::vector<uint32_t>& codes)
      : CurveRecord(std::vector<CurveLine>{{points, codes}}) {}
  // One packed poly-polyline of the lines, each closed when its first point is its last; the
  // frame is the box of all their points.
  explicit CurveRecord(const std::vector<CurveLine>& lines);
  tagORVTRANSPORTHEADER_RT* Header() { return reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes_.data()); }
  int32_t Send(IOrvTransportCore* core, void* style_map) { return SendRecordBytes(core, style_map, bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// The bytes of a packed poly-polyline of `lines` polylines and `count` points in all.
size_t PackedPolyPolylineSize(size_t lines, size_t count);
// The bytes of one packed polyline of `count` points, and the polyline written at `block`: the
// block's length and addresses, the polyline's entry, its points and their codes.
size_t PackedPolylineSize(size_t count);
void WritePackedPolyline(uint8_t* block, const POINT* points, const uint32_t* codes, size_t count, bool closed);

// A shape's record of `size` bytes: the transport header with four style references at
// `ids_offset` (their kinds 16 bytes on), and the frame: the width and height of the box of the
// four corners and the corners themselves, each less the origin.
std::vector<uint8_t> NewShapeRecord(uint32_t type, uint32_t size, uint32_t ids_offset, const POINT corners[4],
                                    POINT origin);

}  // namespace vexport
