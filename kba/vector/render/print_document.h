// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a range of a document's pages on a printer device context: each page drawn straight
// onto the printer, or for the high quality classes in raster bands of at most 400 by 400
// pixels stretched onto it; fitted to the paper, centred on it or at a zoom; as colour
// separations, one sheet per plate; or as a poster of tiles, each on a sheet of its own with
// marks, its number and the overlap text. The same call answers how many progress steps a page
// takes, how many tile columns and rows a poster has and how large a tile is.
#pragma once

#include <cstdint>

#include "kba/orv_print.h"

// The printer's metrics, as GetDeviceCaps gives them.
struct tagORVPRINTERCAPS {
  int32_t horz_size, vert_size;  // millimetres
  int32_t horz_res, vert_res;    // the printable area in pixels
  int32_t dpi_x, dpi_y;
  int32_t physical_width, physical_height;
  int32_t offset_x, offset_y;
};

// The overlap text of a poster's tiles.
constexpr unsigned kPosterOverlapText = 2292;
