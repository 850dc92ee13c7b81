// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/glyph_outline.h"

#include <cmath>
#include <cstring>

namespace vexport::view {
namespace {

// Reads the byte buffer of a native glyph outline and turns it into point lists for polygon
// drawing. One walk parses the contours and calls back at the start of a contour, for its records
// and at its end; both the counting and the converting pass run on it, so they accept and skip the
// same data. Coordinates stay in fixed point between spans and are rounded to integers, then
// scaled, when points are written. This constant ties the passes together: it sizes the span
// buffer and enters the count.
constexpr int32_t kSpanPoints = 10;

// A FIXED holds the fraction in its low word and the signed integer part in its high word, so a
// 32-bit value scaled by 65536 can be copied over it. For -0.5 the raw value is -32768, stored as
// integer part -1 and fraction 0x8000.
FIXED ToFixed(double value) {
  const auto raw = static_cast<int32_t>(value * 65536);
  FIXED fixed;
  std::memcpy(&fixed, &raw, sizeof fixed);
  return fixed;
}

int32_t Raw(FIXED value) {
  int32_t raw = 0;
  std::memcpy(&raw, &value, sizeof raw);
  return raw;
}

// The average of two fixed values.
FIXED MidFixed(FIXED a, FIXED b) {
  // The sum is formed in 64 bits, as two large 32-bit raw values could overflow.
  const int32_t mid = static_cast<int32_t>((static_cast<int64_t>(Raw(a)) + Raw(b)) / 2);
  FIXED fixed;
  std::memcpy(&fixed, &mid, sizeof fixed);
  return fixed;
}

POINTFX PointAt(const uint8_t* at) {
  POINTFX point;
  std::memcpy(&point, at, sizeof point);
  return point;
}

// A walk over the contours and their records, each checked against the buffer's end.
template <typename OnPolygon, typename OnRecord>
void Walk(const uint8_t* buffer, uint32_t size, OnPolygon on_polygon, OnRecord on_record) {
  uint32_t at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= size) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, buffer + at, sizeof header);
    // A size smaller than the header is refused as well, since the walk advances by it and zero
    // would loop forever.
    if (header.dwType != TT_POLYGON_TYPE || header.cb < sizeof header || header.cb > size - at) return;
    on_polygon(header, true);
    uint32_t record = at + sizeof header;
    const uint32_t end = at + header.cb;
    while (record + 4 <= end) {
      WORD kind = 0, count = 0;
      std::memcpy(&kind, buffer + record, 2);
      std::memcpy(&count, buffer + record + 2, 2);
      const uint32_t bytes = 4 + static_cast<uint32_t>(count) * sizeof(POINTFX);
      // A record that runs past its contour ends that contour's records, but the contour is still
      // closed and the walk goes on at the next header.
      if (bytes > end - record) break;
      on_record(kind, count, buffer + record + 4);
      record += bytes;
    }
    on_polygon(header, false);
    at = end;
  }
}

}  // namespace

// The integer part is the floor, also below zero, so adding one rounds up: -1.25 is stored as -2
// and 0.75, and gives -1.
int32_t FixedToIntRound(FIXED value) { return value.value + (value.fract >= 0x8000 ? 1 : 0); }

int32_t IntMid(int32_t a, int32_t b) { return (a + b) / 2; }

void MakeRotationMatrix(MAT2* matrix, double degrees) {
  const double r = degrees * 3.1415927 / 180;
  matrix->eM11 = matrix->eM22 = ToFixed(std::cos(r));
  matrix->eM12 = ToFixed(std::sin(r));
  matrix->eM21 = ToFixed(-std::sin(r));
}

// Must agree with what OutlineToPoints writes. A contour with a line record of 3 points and a
// spline record of 3 gives 2 + 3 + 20 = 25. Either result pointer may be null.
void CountOutlinePoints(const uint8_t* buffer, uint32_t size, int32_t* points, int32_t* polygons) {
  int32_t point_count = 0, polygon_count = 0;
  Walk(
      buffer, size,
      [&](const TTPOLYGONHEADER&, bool starts) {
        if (!starts) return;
        point_count += 2;
        ++polygon_count;
      },
      [&](WORD kind, WORD count, const uint8_t*) {
        if (kind == TT_PRIM_LINE) point_count += count;
        else if (kind == TT_PRIM_QSPLINE && count >= 2) point_count += kSpanPoints * (count - 1);
      });
  if (points != nullptr) *points = point_count;
  if (polygons != nullptr) *polygons = polygon_count;
}

int32_t FlattenQuadSpan(POINT* out, POINTFX start, POINTFX control, POINTFX end, int32_t scale) {
  const double x0 = FixedToIntRound(start.x) * scale, y0 = FixedToIntRound(start.y) * scale;
  const double x1 = FixedToIntRound(control.x) * scale, y1 = FixedToIntRound(control.y) * scale;
  const double x2 = FixedToIntRound(end.x) * scale, y2 = FixedToIntRound(end.y) * scale;
  int32_t n = 0;
  // The start point is left out because the span before it has already written it. The bound on n
  // protects the ten-point buffer from drift in the summed float t.
  for (float t = 0.1f; t < 1.1f && n < kSpanPoints; t += 0.1f, ++n) {
    // With x values 0, 10 and 0 this is -20t² + 20t, which is 5 at t = 0.5.
    const double x = (x0 - 2 * x1 + x2) * t * t + 2 * (x1 - x0) * t + x0;
    const double y = (y0 - 2 * y1 + y2) * t * t + 2 * (y1 - y0) * t + y0;
    out[n] = POINT{static_cast<LONG>(x + 0.5), static_cast<LONG>(y + 0.5)};
  }
  return kSpanPoints;
}

void OutlineToPoints(const uint8_t* buffer, uint32_t size, std::vector<POINT>* points, std::vector<int32_t>* counts,
                     int32_t scale) {
  size_t first = 0;
  POINTFX previous{};
  Walk(
      buffer, size,
      [&](const TTPOLYGONHEADER& header, bool starts) {
        if (starts) {
          first = points->size();
          previous = header.pfxStart;
          return;
        }
        // Copied by value, because the next push_back may move the vector's storage. A contour
        // that wrote no points closes with (0, 0).
        const POINT first_emitted = points->size() > first ? (*points)[first] : POINT{};
        points->push_back({header.pfxStart.x.value * scale, header.pfxStart.y.value * scale});
        points->push_back(first_emitted);
        counts->push_back(static_cast<int32_t>(points->size() - first));
      },
      [&](WORD kind, WORD count, const uint8_t* at) {
        if (kind == TT_PRIM_LINE) {
          for (WORD i = 0; i < count; ++i) {
            const POINTFX p = PointAt(at + i * sizeof(POINTFX));
            points->push_back({FixedToIntRound(p.x) * scale, FixedToIntRound(p.y) * scale});
            previous = p;
          }
          return;
        }
        if (kind != TT_PRIM_QSPLINE || count < 2) return;
        // All points but the last are controls. Between two controls the curve passes through
        // their midpoint, so points A, B, C give two spans: one over A to the middle of A and B,
        // and one from there over B to C.
        for (WORD i = 0; i + 1 < count; ++i) {
          const POINTFX control = PointAt(at + i * sizeof(POINTFX));
          const POINTFX next = PointAt(at + (i + 1) * sizeof(POINTFX));
          const bool last = i + 2 == count;
          const POINTFX end = last ? next : POINTFX{MidFixed(control.x, next.x), MidFixed(control.y, next.y)};
          POINT span[kSpanPoints];
          FlattenQuadSpan(span, previous, control, end, scale);
          points->insert(points->end(), span, span + kSpanPoints);
          // The unrounded end starts the next span, so rounding errors do not add up along the
          // curve.
          previous = end;
        }
      });
}

}  // namespace vexport::view
