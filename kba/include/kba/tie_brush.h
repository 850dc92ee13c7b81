// SPDX-License-Identifier: GPL-3.0-or-later
// How a caller paints with the tiled engine's brushes: the dabs it stamps into a brush layer's
// stroke mask or into the selection, and the configuration that chooses what a brush layer
// puts down where the stroke covers it.
#pragma once

#include <cstdint>

enum ETIEBrushShape : int32_t {
  TIEBrushShape_Disc = 0,    // Euclidean distance from the centre
  TIEBrushShape_Square = 1,  // the larger of the horizontal and vertical distances
};

// One dab as the editor passes it: its bounding square (document pixels, inclusive), profile
// height, highest value of the capped modes, target of mode 0 and soft-edge width in pixels.
struct STIEBrushDrawer_DrawCircles_Circle {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  float strength;
  float cap;
  float value;
  float softness;
};
static_assert(sizeof(STIEBrushDrawer_DrawCircles_Circle) == 32);

// How the editor asks for a brush layer.
struct STIEBrushToolConfig {
  int32_t nKind;        // TIEBrushTool_*; other values give an inactive layer
  int32_t nParameter1;  // colour: the colour value; clone, healing: horizontal source offset
  int32_t nParameter2;  // colour: blend mode; clone, healing: vertical source offset
  int32_t nParameter3;  // clone, healing: blend mode
  int32_t nParameter4;
};
static_assert(sizeof(STIEBrushToolConfig) == 20);

enum : int32_t {
  TIEBrushTool_Color = 0,
  TIEBrushTool_Clone = 1,
  TIEBrushTool_Healing = 2,
  TIEBrushTool_SmoothSharpen = 3,
  TIEBrushTool_Tone = 4,
  TIEBrushTool_RedEye = 5,
  TIEBrushTool_Eraser = 6,
};
