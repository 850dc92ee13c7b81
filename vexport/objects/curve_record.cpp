// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/curve_record.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "kba/orv_transport.h"

namespace vexport {
namespace {

// Packs poly-line points and their codes into one flat byte buffer that can be sent as it lies. A
// curve record is the transport header, the frame, one packed block and the style arrays, in that
// order; NewShapeRecord fills the header and frame alone and leaves the rest zero. The packed
// block holds absolute addresses into itself, so a buffer is sized before anything is written and
// must stay where it is until it is sent. The 76 here is the frame's start at 36, plus 8 for its
// size and 32 for four corners.
constexpr size_t kHeaderSize = 76;      // the transport header and the frame
constexpr size_t kBlockHeader = 24;     // length, block address, table address, count
constexpr size_t kPolylineEntry = 24;   // points address, codes address, count, closed
constexpr size_t kStyleArrays = 32;     // four ids, four kinds

template <typename T>
void Put(uint8_t* at, T value) {
  // Copied bytewise because the 64-bit addresses land at offsets 4 and 12 of a block, which are
  // not multiples of eight.
  std::memcpy(at, &value, sizeof value);
}

uint64_t AddressOf(const uint8_t* at) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(at)); }

// The frame at offset 36: the width and height of the box of the points and four corners.
void WriteFrame(uint8_t* record, const POINT* points, size_t count, const POINT corners[4]) {
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (size_t i = 0; i < count; ++i) {
    left = std::min(left, points[i].x);
    top = std::min(top, points[i].y);
    right = std::max(right, points[i].x);
    bottom = std::max(bottom, points[i].y);
  }
  // Points (10, 20) and (110, 70) give 100 and 50, with no extra unit for the far edge.
  const int32_t size[2] = {right - left, bottom - top};
  std::memcpy(record + 36, size, sizeof size);
  for (int i = 0; i < 4; ++i) {
    Put<int32_t>(record + 44 + 8 * i, corners[i].x);
    Put<int32_t>(record + 48 + 8 * i, corners[i].y);
  }
}

// The kinds lie 16 bytes past the ids, since the four ids take 4 bytes each.
tagORVTRANSPORTHEADER_RT HeaderOf(uint32_t type, size_t size, size_t ids_offset) {
  return tagORVTRANSPORTHEADER_RT{static_cast<uint32_t>(size), type, 0, 4, ids_offset, ids_offset + 16,
                                  static_cast<uint32_t>(-1)};
}

}  // namespace

std::vector<uint8_t> NewShapeRecord(uint32_t type, uint32_t size, uint32_t ids_offset, const POINT corners[4],
                                    POINT origin) {
  // Bytes past the frame stay zero until the caller fills them; size must be at least 76, because
  // the frame's last corner ends there.
  std::vector<uint8_t> record(size, 0);
  const tagORVTRANSPORTHEADER_RT header = HeaderOf(type, size, ids_offset);
  std::memcpy(record.data(), &header, sizeof header);
  POINT moved[4];
  for (int i = 0; i < 4; ++i) moved[i] = POINT{corners[i].x - origin.x, corners[i].y - origin.y};
  // The moved corners serve both as the points to measure and as the corners to store, so the size
  // does not depend on the origin.
  WriteFrame(record.data(), moved, 4, moved);
  return record;
}

int32_t SendRecordBytes(IOrvTransportCore* core, void* style_map, std::vector<uint8_t>& record) {
  // Without a core nothing is sent and the answer is 0.
  return core != nullptr
             ? core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0, style_map)
             : 0;
}

// Each point costs 12 bytes, 8 for its coordinates and 4 for its code: 2 lines with 7 points in
// all take 24 + 48 + 84 = 156.
size_t PackedPolyPolylineSize(size_t lines, size_t count) { return kBlockHeader + kPolylineEntry * lines + 12 * count; }

size_t PackedPolylineSize(size_t count) { return PackedPolyPolylineSize(1, count); }

namespace {

bool IsClosedLine(const std::vector<POINT>& points) {
  // An empty line counts as open, a line of one point as closed.
  return !points.empty() && points.front().x == points.back().x && points.front().y == points.back().y;
}

// The lines packed at `block`: the header, an entry per line, then all points and all codes,
// each line's right behind the one before.
void WritePackedLines(uint8_t* block, const std::vector<CurveLine>& lines) {
  size_t total = 0;
  for (const CurveLine& line : lines) total += line.points.size();
  uint8_t* table = block + kBlockHeader;
  // Lines of 3 and 2 points put the table at 24, the points at 72 and the codes at 112, and the
  // block ends at 132.
  uint8_t* point_bytes = table + kPolylineEntry * lines.size();
  uint8_t* code_bytes = point_bytes + 8 * total;
  Put<uint32_t>(block, static_cast<uint32_t>(PackedPolyPolylineSize(lines.size(), total)));
  Put<uint64_t>(block + 4, AddressOf(block));
  Put<uint64_t>(block + 12, AddressOf(table));
  Put<uint32_t>(block + 20, static_cast<uint32_t>(lines.size()));
  for (size_t j = 0; j < lines.size(); ++j) {
    const CurveLine& line = lines[j];
    uint8_t* entry = table + kPolylineEntry * j;
    Put<uint64_t>(entry, AddressOf(point_bytes));
    Put<uint64_t>(entry + 8, AddressOf(code_bytes));
    Put<uint32_t>(entry + 16, static_cast<uint32_t>(line.points.size()));
    Put<uint32_t>(entry + 20, IsClosedLine(line.points) ? 1 : 0);
    for (size_t i = 0; i < line.points.size(); ++i) {
      Put<int32_t>(point_bytes + 8 * i, line.points[i].x);
      Put<int32_t>(point_bytes + 8 * i + 4, line.points[i].y);
      // The codes are read by the index of the point, so a line needs at least as many codes as
      // points.
      Put<uint32_t>(code_bytes + 4 * i, line.codes[i]);
    }
    // Moved on only after the entry has stored both addresses, so the next line's entry points
    // right behind this line's data.
    point_bytes += 8 * line.points.size();
    code_bytes += 4 * line.points.size();
  }
}

}  // namespace

void WritePackedPolyline(uint8_t* block, const POINT* points, const uint32_t* codes, size_t n, bool closed) {
  WritePackedLines(block, {CurveLine{{points, points + n}, {codes, codes + n}}});
  // The caller's flag replaces the one derived from comparing the end points; it sits at byte 20
  // of the first entry, which is byte 44 of the block.
  Put<uint32_t>(block + kBlockHeader + 20, closed ? 1 : 0);
}

CurveRecord::CurveRecord(const std::vector<CurveLine>& lines) {
  std::vector<POINT> all;
  for (const CurveLine& line : lines) all.insert(all.end(), line.points.begin(), line.points.end());
  const size_t block_size = PackedPolyPolylineSize(lines.size(), all.size());
  // The full length is fixed here, before any address is taken; the style arrays at the end keep
  // the zeros of this fill.
  bytes_.assign(kHeaderSize + block_size + kStyleArrays, 0);
  uint8_t* record = bytes_.data();
  const tagORVTRANSPORTHEADER_RT header = HeaderOf(kRecordCurveLine, bytes_.size(), kHeaderSize + block_size);
  std::memcpy(record, &header, sizeof header);
  // The frame's corners are those of the box of the points, from the top left round.
  POINT box_min{INT32_MAX, INT32_MAX}, box_max{INT32_MIN, INT32_MIN};
  for (const POINT& p : all) {
    box_min = POINT{std::min(box_min.x, p.x), std::min(box_min.y, p.y)};
    box_max = POINT{std::max(box_max.x, p.x), std::max(box_max.y, p.y)};
  }
  const POINT corners[4] = {box_min, {box_max.x, box_min.y}, box_max, {box_min.x, box_max.y}};
  WriteFrame(record, all.data(), all.size(), corners);
  // Comes after the sizing of the buffer, as the block stores addresses inside it; growing the
  // buffer later would leave them pointing at the old memory.
  WritePackedLines(record + kHeaderSize, lines);
}

}  // namespace vexport
