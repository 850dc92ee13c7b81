// SPDX-License-Identifier: GPL-3.0-or-later
// The morphing mesh's warped picture: every destination tile filled by inverse mapping through
// a thin-plate-spline model (current positions to rest positions) into an unchanged snapshot,
// the model evaluated only at the corners of small pixel blocks, tiles handed to worker threads
// in batches.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_morph.h"

namespace klu::editor {

// A destination tile locked for writing: its place in the image, its row stride and its pixels,
// top row first, in the source's pixel format.
struct WarpTile {
  int column = 0, row = 0;  // the tile's index across and down
  int x = 0, y = 0, width = 0, height = 0;
  int stride = 0;
  uint8_t* pixels = nullptr;
};

// The tiled image (or transparency) the renderer fills. Tiles are locked and unlocked only by the
// thread that calls RenderWarp.
class WarpDestination {
 public:
  virtual ~WarpDestination() = default;
  virtual int Height() const = 0;
  virtual int TilesAcross() const = 0;
  virtual int TilesDown() const = 0;
  // False leaves the tile as it was.
  virtual bool LockTile(int column, int row, WarpTile& tile) = 0;
  virtual void UnlockTile(const WarpTile& tile) = 0;
};

// The most tiles one worker thread takes per start.
constexpr int kWarpBatchTiles = 30;

// One worker slot's work: the batch of tiles it writes and its own list of points for the model.
struct WarpJob {
  QIMAGE source{};
  const TPS_Morpher* model = nullptr;
  WarpTile tiles[kWarpBatchTiles];
  int tileCount = 0;
  std::vector<tagFPOINT> corners;
  int destinationHeight = 0;
};

// The worker slots for `tiles` tiles: one per batch, at most one per processor of the process.
int WarpSlotCount(int tiles, int processors);

// Renders the whole destination from `source` (bottom-up storage, 8, 16, 24 or 48 bits per pixel,
// the destination's size and format) through `model`; returns when every tile is written and
// unlocked. Another depth renders nothing.
void RenderWarp(const QIMAGE& source, WarpDestination& destination, const TPS_Morpher& model);

// The workers, one per pixel format; each writes the tiles of its job and returns 0.
int WarpTilesRgb48(WarpJob* job);
int WarpTilesRgb24(WarpJob* job);
int WarpTilesGray16(WarpJob* job);
int WarpTilesGray8(WarpJob* job);

}  // namespace klu::editor
