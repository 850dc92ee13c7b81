// SPDX-License-Identifier: GPL-3.0-or-later
// The export sink's settings record and result codes, the pen and fill packs it reads, and the
// page transition effects of slide shows.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/color.h"

// How the writer compresses what it writes, and how far it reduces images.
struct CompressionTypes {
  int32_t content = 0;        // page content streams: 0 none, 1 Flate
  int32_t true_colour = 2;    // 24-bit images: 0 none, 1 Flate, 2 DCT
  int32_t other_images = 1;   // every other image: 0 none, 1 Flate (DCT is taken as Flate for palettes)
  int32_t fonts = 0;          // font streams: 0 none, 1 Flate
  int32_t level = 9;          // zlib level of streams that start with raw data
  int32_t jpeg_quality = 85;  // quality of DCT images
  int32_t resampling = 3;     // KIMNewSizeImageEx mode for reduced images of more than 8 bits
  int32_t resolution_limit = 96;  // pixels per inch of the page; 0 never reduces
};
static_assert(sizeof(CompressionTypes) == 32);

enum EXPORT_ERROR : int32_t {
  EXPORT_OK = 0,
  EXPORT_ERR_GENERAL = 1,
  EXPORT_ERR_WRITE = 2,
  EXPORT_ERR_MEMORY = 3,
  EXPORT_ERR_NOSTYLE = 4,
  EXPORT_ERR_MODE = 6,
  EXPORT_ERR_ZLIB = 7,
  EXPORT_ERR_IMAGE = 8,
  EXPORT_ERR_SOUND = 10,
};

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

// A pen as the draw context hands it on: the pen data and the arrow heads at the ends of open
// contours (outlines in pen widths, with how far the line is shortened under each).
struct tagPenStylePack {
  tagORVPENSTYLEDATA* pPenData = nullptr;
  tagFMEGAPPLINE_RT* pStartArrow = nullptr;
  float fStartInset = 0.0f;
  tagFMEGAPPLINE_RT* pEndArrow = nullptr;
  float fEndInset = 0.0f;
  uint32_t nHairlineWidth = 1;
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

// Page transitions of a slide show; other values give a page no duration and no transition.
enum ePDFTransitionEffectType : int32_t {
  kTransitionReplace = 0,
  kTransitionBlend = 27,
};
