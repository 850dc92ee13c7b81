// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/table_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/table_block.h"

namespace {

// The header strips in view pixels, and their size in document units without a mapper.
constexpr POINT kStripPixels{38, 28};
// Ten units stand for each pixel of the strips above.
constexpr POINT kStripUnits{380, 280};

LONG Coordinate(LONG a, LONG b, double f) {
  const double moved = (static_cast<double>(b) - a) * f + 0.5;
  // Callers divide by lengths that may be 0. For two equal points that gives 0 times infinity or 0
  // / 0, which is not a number, and the point then stays at `a`.
  if (std::isnan(moved)) return a;
  const double sum = a + std::trunc(moved);
  // Converting a double outside LONG's range is undefined, so the sum is held to that range first.
  // An infinite fraction thus ends at a limit.
  return static_cast<LONG>(std::clamp<double>(sum, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

double Distance(const POINT& a, const POINT& b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// The fraction of the frame before entry `first` and that of the entries first..last of `count`
// entries (their weights over the count), the indices held to the entries there are.
struct Span {
  double begin = 0, end = 0;
};
// Weights are relative to an even share, so four equal rows weigh 1 each. Entries 1 to 2 of these
// give begin 0.25 and end 0.75. A last index of 9 is held to the end, and a range from -1 to -1
// comes out empty, with both values 0.
Span SpanOf(const tagTABLEROWCOL_RT* entries, uint32_t count, int64_t first, int64_t last) {
  Span span;
  const auto stop = [&](int64_t k) { return std::clamp<int64_t>(k, 0, count); };
  for (int64_t k = 0; k < stop(first); ++k) span.begin += entries[k].weight / count;
  span.end = span.begin;
  for (int64_t k = stop(first); k < stop(last + 1); ++k) span.end += entries[k].weight / count;
  return span;
}

// An inclusive range in either order, -1 standing for the other end.
void Ordered(int a, int b, int64_t* low, int64_t* high) {
  // With -1 and 4 the range is 4 to 4. If both are -1 they stay so, which SpanOf turns into an
  // empty span.
  if (a == -1) a = b;
  if (b == -1) b = a;
  *low = std::min(a, b);
  *high = std::max(a, b);
}

float SmallestWeight(const tagTABLEROWCOL_RT* entries, uint32_t count) {
  // The first entry is read without a test, so the count must be at least 1; GetEditCorect makes
  // sure of that.
  float smallest = entries[0].weight;
  for (uint32_t k = 1; k < count; ++k) smallest = std::min(smallest, entries[k].weight);
  return smallest;
}

}  // namespace

POINT TablePointAt(const POINT& a, const POINT& b, double f) {
  // A fraction of 0 gives `a` itself, and a negative one a point beyond `a`, away from `b`, which
  // the header strips and the lengthened border lines rely on.
  return POINT{Coordinate(a.x, b.x, f), Coordinate(a.y, b.y, f)};
}

std::vector<POINT> tableGetGridPoints(const tagTABLEDATA_RT* block, const POINT* frame) {
  std::vector<POINT> points;
  if (!frame || !block) return points;
  const uint32_t rows = block->rows, cols = block->cols;
  points.reserve((uint64_t{rows} + 1) * (cols + 1));
  double s = 0;
  for (uint32_t i = 0; i <= rows; ++i) {
    // Each grid row runs between a point on the frame's left edge and one on its right edge, so a
    // turned or slanted frame needs no case of its own.
    const POINT left = TablePointAt(frame[0], frame[3], s), right = TablePointAt(frame[1], frame[2], s);
    double t = 0;
    for (uint32_t j = 0; j < cols; ++j) {
      points.push_back(TablePointAt(left, right, t));
      t += TableColumn(block, j).weight / cols;
    }
    // The last point uses 1.0 rather than the summed weights, so rounding in the column weights
    // cannot shift the right edge.
    points.push_back(TablePointAt(left, right, 1.0));
    // After the last row there is no row entry left; index `rows` would already be the first
    // column's entry.
    if (i < rows) s += TableRow(block, i).weight / rows;
  }
  return points;
}

void GetMainPoint(POINT* out, IOrvMapper* mapper, const POINT* frame) {
  if (!out || !frame) return;
  POINT strip = kStripUnits;
  // The pixels are mapped as lengths, so the strips keep their size on screen at any zoom.
  if (mapper) mapper->TransformPoints(&kStripPixels, &strip, 1, nullptr, nullptr, kMapToDocument | kMapLengths);
  const double across = strip.x, up = strip.y;
  const double height = Distance(frame[0], frame[3]), width = Distance(frame[0], frame[1]);
  out[0] = frame[0];
  out[1] = frame[1];
  // The strips lie outside the frame, above its top edge and left of its left edge, hence the
  // negative fractions. Points 2 and 6 must be set before point 3, the outer corner, which
  // continues the line between them.
  out[2] = TablePointAt(frame[1], frame[2], -up / height);
  out[6] = TablePointAt(frame[0], frame[3], -up / height);
  out[3] = TablePointAt(out[6], out[2], -across / Distance(out[6], out[2]));
  out[4] = TablePointAt(frame[3], frame[2], -across / width);
  out[5] = frame[3];
  out[7] = TablePointAt(frame[0], frame[1], -across / width);
}

int GetTableRect(IOrvMapper* mapper, const tagTABLEDATA_RT* block, const POINT* frame, int rowA, int colA, int rowB,
                 int colB, uint32_t mode, POINT* out) {
  // 1 reports a missing block or frame. A null `out` or an unknown mode returns 0 and writes no
  // points.
  if (!block || !frame) return 1;
  if (!out) return 0;
  int64_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  Ordered(rowA, rowB, &r0, &r1);
  Ordered(colA, colB, &c0, &c1);
  const Span s = SpanOf(&TableRow(block, 0), block->rows, r0, r1);
  const Span t = SpanOf(&TableColumn(block, 0), block->cols, c0, c1);
  POINT m[8];
  GetMainPoint(m, mapper, frame);
  const POINT &p0 = frame[0], &p1 = frame[1], &p2 = frame[2], &p3 = frame[3];
  switch (mode) {
    case kTableRectCells: {
      // The span's upper and lower lines are found first, each from the left edge to the right,
      // and the column fractions are then taken along them. This keeps the cells aligned in a
      // slanted frame.
      const POINT a = TablePointAt(p0, p3, s.begin), b = TablePointAt(p1, p2, s.begin);
      const POINT c = TablePointAt(p0, p3, s.end), d = TablePointAt(p1, p2, s.end);
      out[0] = TablePointAt(a, b, t.begin);
      out[1] = TablePointAt(a, b, t.end);
      out[2] = TablePointAt(c, d, t.end);
      out[3] = TablePointAt(c, d, t.begin);
      break;
    }
    case kTableRectCorner:
      out[0] = m[3], out[1] = m[6], out[2] = p0, out[3] = m[7];
      break;
    case kTableRectRows:
      // The result begins at the outer edge of the left strip and ends at the frame's right edge,
      // so it covers the header and the rows themselves.
      out[0] = TablePointAt(m[7], m[4], s.begin), out[1] = TablePointAt(p1, p2, s.begin);
      out[2] = TablePointAt(p1, p2, s.end), out[3] = TablePointAt(m[7], m[4], s.end);
      break;
    case kTableRectColumns:
      // Likewise from the outer edge of the top strip down to the frame's bottom edge.
      out[0] = TablePointAt(m[6], m[2], t.begin), out[1] = TablePointAt(m[6], m[2], t.end);
      out[2] = TablePointAt(p3, p2, t.end), out[3] = TablePointAt(p3, p2, t.begin);
      break;
    default: break;
  }
  return 0;
}

void GetEditCorect(const tagTABLEDATA_RT* block, const POINT* frame, double* rowMargin, double* colMargin) {
  double rows = 0, cols = 0;
  if (block && frame && block->rows && block->cols) {
    // The margin is a twentieth of the smallest row's height. For a frame 1000 high with 4 rows
    // and a smallest weight of 0.8, that row is 200 high and the margin 10. An empty table gives
    // 0.
    rows = Distance(frame[0], frame[3]) * (SmallestWeight(&TableRow(block, 0), block->rows) * 0.05) / block->rows;
    cols = Distance(frame[0], frame[1]) * (SmallestWeight(&TableColumn(block, 0), block->cols) * 0.05) / block->cols;
  }
  if (rowMargin) *rowMargin = rows;
  if (colMargin) *colMargin = cols;
}

void GetEditRECT(const POINT* cell, const int32_t* borderWidths, double rowMargin, double colMargin, POINT* out) {
  if (!cell || !borderWidths || !out) return;
  // Half of each border lies inside the cell. The division drops the remainder, so a width of 5
  // takes 2.
  const int32_t left = borderWidths[0] / 2, top = borderWidths[1] / 2;
  const int32_t right = borderWidths[2] / 2, bottom = borderWidths[3] / 2;
  const double across = Distance(cell[3], cell[2]), down = Distance(cell[3], cell[0]);
  POINT a = cell[0], b = cell[1], c = cell[2], d = cell[3];
  if (borderWidths[0] != 0) a = TablePointAt(cell[0], cell[1], left / across), d = TablePointAt(cell[3], cell[2], left / across);
  if (borderWidths[2] != 0) b = TablePointAt(cell[1], cell[0], right / across), c = TablePointAt(cell[2], cell[3], right / across);
  // The steps build on each other: first the side borders, then the column margin, then the top
  // and bottom borders, and the row margin last. Each moves the corners the step before has left,
  // while the fractions are measured on the full cell.
  const double g = colMargin / Distance(cell[0], cell[1]);
  a = TablePointAt(a, b, g);
  d = TablePointAt(d, c, g);
  b = TablePointAt(b, a, g);
  c = TablePointAt(c, d, g);
  if (borderWidths[1] != 0) a = TablePointAt(a, d, top / down), b = TablePointAt(b, c, top / down);
  if (borderWidths[3] != 0) d = TablePointAt(d, a, bottom / down), c = TablePointAt(c, b, bottom / down);
  const double h = rowMargin / Distance(cell[0], cell[3]);
  out[0] = TablePointAt(a, d, h);
  out[3] = TablePointAt(d, a, h);
  out[1] = TablePointAt(b, c, h);
  out[2] = TablePointAt(c, b, h);
}

int GetQuadrant(IOrvMapper* mapper, const POINT* frame) {
  if (!mapper || !frame) return 0;
  POINT v[4];
  // A missing mapper or frame and a failed mapping all give 0, which is also a regular result, so
  // a caller cannot tell them apart.
  if (FAILED(mapper->TransformPoints(frame, v, 4, nullptr, nullptr, 0))) return 0;
  // Corners 3 and 1 are each tested against corners 2 and 0, and the two signs choose the result:
  // both negative give 1, only the first 0, only the second 3, neither 2. A side of 0 counts as
  // not negative.
  const double a = DetectSide(v[3], v[2], v[0]), b = DetectSide(v[1], v[2], v[0]);
  if (a < 0) return b < 0 ? 1 : 0;
  return b < 0 ? 3 : 2;
}
