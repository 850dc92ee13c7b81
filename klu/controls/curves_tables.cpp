// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/curves_tables.h"

#include <algorithm>

#include "kba/spline_geometry.h"

namespace {

// The straight-segment rule over `size` entries with values clamped to 0 … top: inputs up to
// the first point take its output, each input inside a segment its interpolation, and the
// inputs from the last point on its output.
template <typename T>
void PolylineToTable(const POINT* p, int n, T* table, int size, int top) {
  // The clamp comes before the value is stored, so an output of 260 in an 8-bit table becomes 255
  // and does not wrap to 4.
  auto clamped = [top](double v) { return static_cast<T>(std::clamp(static_cast<int>(v), 0, top)); };
  // An empty curve leaves the table untouched.
  if (n < 1) return;
  if (n == 1) {
    std::fill(table, table + size, clamped(p[0].y));
    return;
  }
  int i = 0;
  if (p[0].x > 0) {
    for (; i <= std::min<int>(p[0].x, size - 1); ++i) table[i] = clamped(p[0].y);
  }
  // k only moves forward as the inputs rise, so the points must be sorted by x.
  int k = 0;
  bool stopped = false;
  for (; i < size; ++i) {
    while (k + 1 < n && !(p[k].x <= i && i <= p[k + 1].x)) ++k;
    if (k >= n - 1) k = n - 2;
    double value;
    if (p[k].x <= i && i <= p[k + 1].x) {
      // A zero-width segment (two points on one input) takes its second point's output.
      const int width = p[k + 1].x - p[k].x;
      // Adding 0.5 rounds before the cast truncates: from (0, 0) to (4, 10), input 1 gives 2.5 +
      // 0.5, stored as 3.
      value = width == 0 ? p[k + 1].y
                         : p[k].y + static_cast<int>(static_cast<double>(i - p[k].x) / width * (p[k + 1].y - p[k].y) + 0.5);
    } else {
      // No segment holds this input, so k is n - 2 and the step below ends the loop. With the last
      // point at x = 200 this happens at input 201, and the final fill covers 201 to 255.
      value = p[k + 1].y;
      ++k;
    }
    table[i] = clamped(value);
    if (k == n - 1) {
      stopped = true;
      break;
    }
  }
  if (stopped) std::fill(table + i, table + size, clamped(p[n - 1].y));
}

// Scaling before rendering lets the integer points keep fractions of a curve unit. The buffer is
// then cut to the count the renderer returns.
std::vector<POINT> Rendered(const CCurvePoints& curve, int scale, int steps) {
  std::vector<POINT> scaled(curve);
  for (POINT& p : scaled) p = POINT{p.x * scale, p.y * scale};
  std::vector<POINT> out(scaled.size() * steps);
  out.resize(RenderCRSpline(scaled.data(), static_cast<int>(scaled.size()), out.data(), steps, FALSE));
  return out;
}

void CurveToTable8(const CCurvePoints& curve, uint8_t* table, int mode) {
  const std::vector<POINT> line = mode == 1 ? curve : Rendered(curve, 1, 20);
  PolylineToTable(line.data(), static_cast<int>(line.size()), table, 256, 255);
}

void CurveToTable16(const CCurvePoints& curve, uint16_t* table, int mode) {
  std::vector<POINT> line;
  if (mode == 1) {
    // 255 * 257 is exactly 65535, so both ends of the range match.
    for (const POINT& p : curve) line.push_back(POINT{p.x * 257, p.y * 257});
  } else {
    // Points of the fine rendering that share an input are merged into one.
    for (const POINT& p : Rendered(curve, 257, 600)) {
      if (!line.empty() && line.back().x == p.x) {
        // This is a running average in which later points weigh more: 10, 20, 40 give 15, then 27.
        line.back().y = (p.y + line.back().y) / 2;
      } else {
        line.push_back(p);
      }
    }
  }
  PolylineToTable(line.data(), static_cast<int>(line.size()), table, 65536, 65535);
}

template <typename T, typename Build>
void CurvesToTables(const CCurvePoints* curves[4], T* tables[4], Build build) {
  for (int c = 0; c < 4; ++c) {
    if (!tables[c]) continue;
    if (IsIdentityCurve(*curves[c])) {
      // Null marks a curve that changes nothing, and its buffer stays unwritten. The caller's
      // array itself is altered, so whoever owns the buffer needs another copy of the pointer.
      tables[c] = nullptr;
    } else {
      build(*curves[c], tables[c]);
    }
  }
}

}  // namespace

CCurvePoints IdentityCurve() { return CCurvePoints{POINT{0, 0}, POINT{255, 255}}; }

// Only the exact two end points count; a diagonal with an extra point at (128, 128) still gets a
// table.
bool IsIdentityCurve(const CCurvePoints& curve) {
  return curve.size() == 2 && curve[0].x == 0 && curve[0].y == 0 && curve[1].x == 255 && curve[1].y == 255;
}

void CurvesToTables8(const CCurvePoints& master, const CCurvePoints& red, const CCurvePoints& green,
                     const CCurvePoints& blue, uint8_t* tables[4], int mode) {
  const CCurvePoints* curves[4] = {&master, &red, &green, &blue};
  CurvesToTables(curves, tables, [mode](const CCurvePoints& c, uint8_t* t) { CurveToTable8(c, t, mode); });
}

// Each non-null buffer must hold 65536 entries, in the order master, red, green, blue.
void CurvesToTables16(const CCurvePoints& master, const CCurvePoints& red, const CCurvePoints& green,
                      const CCurvePoints& blue, uint16_t* tables[4], int mode) {
  const CCurvePoints* curves[4] = {&master, &red, &green, &blue};
  CurvesToTables(curves, tables, [mode](const CCurvePoints& c, uint16_t* t) { CurveToTable16(c, t, mode); });
}
