// SPDX-License-Identifier: GPL-3.0-or-later
// An object's outline (as read back from its curve record) given to cairo as its current path:
// lines and cubic segments, closed polylines closed, in pixels of `units_per_pixel` document units
// moved by `offset` pixels.
#pragma once

#include <cairo.h>

#include <vector>

#include "kba/vector/tests/shape_outline.h"

namespace kelvo::test {

inline void AddCairoPath(cairo_t* cr, const std::vector<OutlineLine>& lines, double units_per_pixel, double offset) {
  const auto x = [&](const POINT& p) { return p.x / units_per_pixel + offset; };
  const auto y = [&](const POINT& p) { return p.y / units_per_pixel + offset; };
  for (const OutlineLine& line : lines) {
    const std::vector<POINT>& p = line.points;
    cairo_move_to(cr, x(p[0]), y(p[0]));
    for (size_t i = 0; i + 1 < p.size();) {
      if (line.kinds[i] == 2) {
        cairo_curve_to(cr, x(p[i + 1]), y(p[i + 1]), x(p[i + 2]), y(p[i + 2]), x(p[i + 3]), y(p[i + 3]));
        i += 3;
      } else {
        cairo_line_to(cr, x(p[i + 1]), y(p[i + 1]));
        i += 1;
      }
    }
    if (line.closed) cairo_close_path(cr);
  }
}

}  // namespace kelvo::test
