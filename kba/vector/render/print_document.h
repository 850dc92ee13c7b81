// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a range of a document's pages on a printer device context: each page drawn straight
// onto the printer, or for the high quality classes in raster bands of at most 400 by 400
// pixels stretched onto it; fitted to the paper, centred on it or at a zoom; as colour
// separations, one sheet per plate; or as a poster of tiles, each on a sheet of its own with
// marks, its number and the overlap text. The same call answers how many progress steps a page
// takes, how many tile columns and rows a poster has and how large a tile is.
#pragma once

#include <cstdint>

// The caller's print parameters.
struct tagORVPRINTPARAMS {
  uint32_t reserved;
  uint32_t flags;  // kPrint* bits
  float zoom;      // per cent
  uint32_t copies;  // 0 becomes 1
  uint32_t first_page;
  uint32_t last_page;
  int32_t column;  // the tile to print (kPrintChosenTiles), or a query's first answer
  uint32_t row;    // the same, or a query's second answer
  uint32_t raster_resolution;  // banded printing's highest resolution, 0 for the printer's
  uint32_t tile_count;
  const int* tile_columns;
  const int* tile_rows;
  uint32_t image_resolution;
};

constexpr uint32_t kPrintSeparations = 0x1;
constexpr uint32_t kPrintPlateCyan = 0x2;
constexpr uint32_t kPrintPlateMagenta = 0x4;
constexpr uint32_t kPrintPlateYellow = 0x8;
constexpr uint32_t kPrintPlateBlack = 0x10;
constexpr uint32_t kPrintSelection = 0x20;
constexpr uint32_t kPrintFit = 0x40;
constexpr uint32_t kPrintCentre = 0x80;
constexpr uint32_t kPrintCallerDocument = 0x100;
constexpr uint32_t kPrintPoster = 0x1000;
constexpr uint32_t kPrintChosenTiles = 0x2000;
constexpr uint32_t kPrintTileLists = 0x4000;
constexpr uint32_t kPrintTileCrosses = 0x8000;
constexpr uint32_t kPrintQuery = 0x10000;
constexpr uint32_t kPrintCountSteps = 0x20000;
constexpr uint32_t kPrintCountTiles = 0x40000;
constexpr uint32_t kPrintTileSize = 0x80000;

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
