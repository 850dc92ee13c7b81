// SPDX-License-Identifier: GPL-3.0-or-later
// The export sink's result codes and the page transition effects of slide shows; the pen and
// fill packs it reads are the drawing objects'.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/pdf_writer.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/color.h"
#include "kba/vector/objects/style_packs.h"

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
