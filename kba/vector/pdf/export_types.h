// SPDX-License-Identifier: GPL-3.0-or-later
// The export sink's settings record and result codes and the page transition effects of slide
// shows; the pen and fill packs it reads are the drawing objects'.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/color.h"
#include "kba/vector/objects/style_packs.h"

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

// Page transitions of a slide show; other values give a page no duration and no transition.
enum ePDFTransitionEffectType : int32_t {
  kTransitionReplace = 0,
  kTransitionBlend = 27,
};
