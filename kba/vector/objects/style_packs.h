// SPDX-License-Identifier: GPL-3.0-or-later
// The pen and fill packs the drawing objects build from their styles, which the geometry, the
// renderer and the export sink read.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/vector/model/color.h"

struct tagFMEGAPPLINE_RT;
struct IOrvColorTransform;
struct IOrvMapper;

// The pen data of a pen style, as the pen style record carries it from its data size on.
struct tagORVPENSTYLEDATA {
  uint32_t size = sizeof(tagORVPENSTYLEDATA);
  uint32_t word = 1;
  int32_t nJoin = 0;         // 0 miter, 1 round, 2 bevel
  int32_t nCap = 0;          // 0 flat, 1 square, 2 round, 3 pointed
  uint32_t nMiterLimit = 0;  // in pen widths from the vertex; twice that is the usual miter limit
  int32_t nWidth = 0;        // document units, 0 a hairline
  tagCOLORDATALITE color{};  // value 0x00BBGGRR
  uint32_t reserved = 0;
  float fNibAngle = 0.0f;
  float fNibStretch = 1.0f;
  uint32_t dwDash0 = 0xFFFFFFFF;  // dash positions 0 to 30 in bits 0 to 30 (set: drawn)
  uint32_t dwDash1 = 0xFFFFFFFF;  // positions 31 on in bits 0 to 25, their count in the top 6 bits
};
static_assert(sizeof(tagORVPENSTYLEDATA) == 56);

// The pen as the drawing objects hand it to the geometry, the renderer and the export sink: the
// pen's style data, the outlines of its two arrows (float poly-polylines in units of the pen's
// width, or null) with their sizes, and the width the thin-pen paths draw with.
struct tagPenStylePack {
  const tagORVPENSTYLEDATA* data = nullptr;
  const tagFMEGAPPLINE_RT* start_arrow = nullptr;
  float start_size = 0.0f;
  const tagFMEGAPPLINE_RT* end_arrow = nullptr;
  float end_size = 0.0f;
  uint32_t width = 1;

  // A new GDI geometric pen for the pen data, in the colour the transform makes of it, as wide
  // as the mapper makes the pen's width, with its cap, join and dashes; the caller selects and
  // deletes it. None for a dashed pen wider than a pixel, which the stroker draws itself.
  HPEN CreateGdiPen(IOrvColorTransform* transform, IOrvMapper* mapper) const;
};

// The fill data of a fill style: its size and kind (0 none, 1 solid, 2 linear, 3 radial, 4 conic,
// 5 cross, 6 square, 7 contour, 8 bitmap), then by kind the solid colour or the gradient's stops.
struct tagORVFILLSTYLEDATA_RT {
  uint32_t size;
  int32_t kind;
  uint32_t word;
  tagCOLORDATALITE color;
};

struct tagFillStylePack {
  tagORVFILLSTYLEDATA_RT* pFillData = nullptr;
  HIMAGE bitmap = 0;
};

// Where a fill's data holds its centre, as fractions of the bounds across and down.
constexpr uint32_t kFillCentreXAt = 24;
constexpr uint32_t kFillCentreYAt = 28;
