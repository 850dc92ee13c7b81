// SPDX-License-Identifier: GPL-3.0-or-later
// The blend generator: the shapes between a blend's start and end shapes. The two outlines are
// made compatible (the same polylines, each turning the same way and starting at its topmost
// vertex, with as many segments of matching kinds), then every step interpolates their points,
// the pen and the fill (a solid colour, or a gradient's stops and geometry), is placed on the path
// at its share of the path's length and turned by its share of the blend's turn, and goes to a
// callback with the start and end shapes around the steps.
#pragma once

#include <cstdint>

#include "kba/vector/geometry/poly_polyline.h"

struct tagFillStylePack;
struct tagPenStylePack;

// One shape: its outline and packs (either may be null). 0 stops the steps; the end shape comes
// all the same.
using BlendStepCallback = int (*)(tagMEGAPPLINE_RT* outline, tagFillStylePack* fill, tagPenStylePack* pen,
                                  void* context);

// A blend colour stop: the colour as a fill stores it, then its position 0..1.
struct tagBLENDCOLORSTOP {
  uint32_t type;
  uint32_t value;  // 0x00BBGGRR
  uint32_t palette;
  float position;
};
static_assert(sizeof(tagBLENDCOLORSTOP) == 16);

// `steps` intermediate shapes between `a` and `b` (both with a polyline of two points or more)
// along the path's first polyline, turning by `angle_bits` (a float's bits, radians, the whole
// blend's turn). Solid fills move through the stops when given, else from a's colour to b's;
// between gradients, or a gradient and a solid fill, each step is a gradient mixing both.
// E_INVALIDARG for a missing outline, path or callback; E_OUTOFMEMORY.
HRESULT RenderBlendSteps(const tagMEGAPPLINE_RT* a, const tagMEGAPPLINE_RT* b, const tagMEGAPPLINE_RT* path,
                         tagFillStylePack* fill_a, tagFillStylePack* fill_b, tagPenStylePack* pen_a,
                         tagPenStylePack* pen_b, int32_t steps, uint32_t angle_bits, const tagBLENDCOLORSTOP* stops,
                         int32_t stop_count, BlendStepCallback callback, void* context);

// Hit codes of a blend's hit test: near a pen, inside a fill, inside an unfilled shape.
constexpr int kBlendHitPen = 72;
constexpr int kBlendHitFill = 1;
constexpr int kBlendHitInside = 128;

// 1 when the point hits the start shape, the end shape or a step (within half the pen's width and
// the tolerance of an outline with a pen, or inside a closed shape with a fill, or without one
// when options bit 0 is set), with its hit code in `code`; else 0.
int HitTestBlend(const tagMEGAPPLINE_RT* a, const tagMEGAPPLINE_RT* b, const tagMEGAPPLINE_RT* path,
                 tagFillStylePack* fill_a, tagFillStylePack* fill_b, tagPenStylePack* pen_a, tagPenStylePack* pen_b,
                 int32_t steps, uint32_t angle_bits, const POINT* point, int tolerance, int options, int* code);
