// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of the hue and saturation map: hexcone HSV on floats, the adjustment grid of
// 360 hue cells by 21 saturation cells built from the key colours, and the pixel pass over a
// row of 16-bit blue, green, red words in the working space.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/kim_hue_saturation_map.h"

constexpr int kHSMapHues = 360;
constexpr int kHSMapSaturations = 21;
constexpr int kHSMapMaxEntries = 250;

// One grid cell: hue shift in degrees, saturation and lightness factors.
struct HSMapCell {
  float shift = 0;
  float saturation = 1;
  float lightness = 1;
};

// Cell (hue g, saturation i) is cells[g * kHSMapSaturations + i].
struct HSMapGrid {
  std::vector<HSMapCell> cells = std::vector<HSMapCell>(kHSMapHues * kHSMapSaturations);
  HSMapCell& At(int hue, int saturation) { return cells[hue * kHSMapSaturations + saturation]; }
  const HSMapCell& At(int hue, int saturation) const { return cells[hue * kHSMapSaturations + saturation]; }
};

// Hue in sextants 0..6, saturation and value in 0..1.
void HSMapRGBToHSV(float r, float g, float b, float& h, float& s, float& v);
// Red, green, blue of (h, s, v); false, leaving them alone, for a hue beyond one turn either way.
bool HSMapHSVToRGB(float h, float s, float v, float& r, float& g, float& b);

// The grid of the n entries (their derived fields already written), before smoothing: false
// when a progress report (phase.BeginRow per hue column) stopped it.
bool HSMapComputeGrid(const sHSMapEntry* entries, int n, HSMapGrid& grid, ParallelRowProgress& phase);
// The 5 x 5 box smoothing in place, hue and saturation indices clamped, rows done in order.
void HSMapSmooth(HSMapGrid& grid);
// The map applied to `width` pixels of blue, green, red words.
void HSMapApplyRow(const HSMapGrid& grid, uint16_t* bgr, int width);
