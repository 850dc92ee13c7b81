// SPDX-License-Identifier: GPL-3.0-or-later
// The print parameters of a page-engine document's print operation (IOrvDocument::PrintPages):
// what to print and how, or with kPrintQuery what to measure; the answers of a query come back
// in `column` and `row`.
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
