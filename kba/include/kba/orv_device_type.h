// SPDX-License-Identifier: GPL-3.0-or-later
// The device description of a page document's view (IOrvView::GetDeviceType and SetDeviceType).
#pragma once

#include <cstdint>

// Words 1 to 4 of a device record.
// - `kind`: the output kind in the low byte (1 window, 2 bitmap, 3 PostScript printer, 4 Windows
//   metafile, 5 enhanced metafile, 7 export sink; the outline output draws kind 4 without paths
//   and kind 5 point by point) and capabilities above it (kDeviceTakesPaths and the bits below).
// - `color_model`: 1 composite RGB, 2 to 5 the cyan, magenta, yellow and black plates.
// - `quality`: the quality class in the low 4 bits, which is also the kind of drawing the device
//   allows: 1 outline only, 2 simplified, 3 at most fifty gradient steps, 6 fills need no clip.
// - `raster`: the supersampling factor in the low byte, the rasterisation mode in byte 2.
struct tagDEVICETYPE {
  uint32_t kind;
  uint32_t color_model;
  uint32_t quality;
  uint32_t raster;
};
static_assert(sizeof(tagDEVICETYPE) == 16);
