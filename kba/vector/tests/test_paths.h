// SPDX-License-Identifier: GPL-3.0-or-later
// Poly-polylines for tests, made as the engine makes them (array and scalar new, freed by
// mtFreeMegaline), and a style manager of the component engine with a few styles.
#pragma once

#include <vector>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/poly_polyline.h"

namespace kelvo::test {

struct TestLine {
  std::vector<POINT> points;
  bool closed = false;
  std::vector<int32_t> kinds = {};  // all lines (1) and the end mark when empty
};

// A heap poly-polyline of the lines.
inline tagMEGAPPLINE_RT* NewPolyPolyline(std::vector<TestLine> lines) {
  std::vector<tagMEGAPLINE_RT> records;
  for (TestLine& line : lines) {
    if (line.kinds.empty()) {
      line.kinds.assign(line.points.size(), kKindLine);
      if (!line.kinds.empty()) line.kinds.back() = kKindEnd;
    }
    records.push_back({line.points.data(), line.kinds.data(), static_cast<int32_t>(line.points.size()),
                       line.closed ? 1u : 0u});
  }
  const tagMEGAPPLINE_RT on_stack{records.data(), static_cast<int32_t>(records.size())};
  return mtDuplicateMegaline(&on_stack);
}

// A closed rectangle from (l, t) to (r, b).
inline tagMEGAPPLINE_RT* NewRectangle(LONG l, LONG t, LONG r, LONG b) {
  return NewPolyPolyline({{{{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}, true}});
}

}  // namespace kelvo::test
