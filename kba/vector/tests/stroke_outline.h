// SPDX-License-Identifier: GPL-3.0-or-later
// A path of float lines, each open or closed, and its flattened contours: what the pen stroker
// is given.
#pragma once

#include <vector>

#include "kba/vector/geometry/flattening.h"

class StrokeOutline {
 public:
  StrokeOutline(const std::vector<std::vector<tagFPOINT>>& lines, const std::vector<bool>& closed) {
    std::vector<tagFPOINT> all;
    std::vector<int32_t> counts;
    for (const std::vector<tagFPOINT>& line : lines) {
      all.insert(all.end(), line.begin(), line.end());
      counts.push_back(static_cast<int32_t>(line.size()));
    }
    path = CreateFMegaPPLineFromFPointCounts(all.data(), counts.data(), static_cast<int32_t>(counts.size()));
    for (int32_t i = 0; path && i < path->count; ++i) path->lines[i].flags = closed[i] ? 1 : 0;
    flat = FMegaPPLineToFPPOLY(path);
  }
  ~StrokeOutline() {
    Delete(flat);
    Delete(path);
  }
  StrokeOutline(const StrokeOutline&) = delete;
  StrokeOutline& operator=(const StrokeOutline&) = delete;

  tagFMEGAPPLINE_RT* path;
  FPPOLY flat{};
};
