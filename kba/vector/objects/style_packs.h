// SPDX-License-Identifier: GPL-3.0-or-later
// The pen as the drawing objects hand it to the geometry and the renderer: the pen's style data,
// the outlines of its two arrows (float poly-polylines in units of the pen's width, or null)
// with their sizes, and the width the thin-pen paths draw with.
#pragma once

#include <cstdint>

struct tagFMEGAPPLINE_RT;

struct tagPenStylePack {
  const void* data;
  const tagFMEGAPPLINE_RT* start_arrow;
  float start_size;
  const tagFMEGAPPLINE_RT* end_arrow;
  float end_size;
  uint32_t width;
};

// Where a fill's data holds its centre, as fractions of the bounds across and down.
constexpr uint32_t kFillCentreXAt = 24;
constexpr uint32_t kFillCentreYAt = 28;
