// SPDX-License-Identifier: GPL-3.0-or-later
// One tile of an object as a tile-by-tile pass reads or writes it: the object's own tile, locked
// in place when it already has the working format, or a scratch tile copied in or out.
#pragma once

#include <cstdint>

#include "kba/tie/tiled.h"

struct STIETileView {
  uint8_t* pData = nullptr;
  int32_t nStride = 0;
  bool bLocked = false;
  STIETileBuffer lock;
  ITIETiled* pOwner = nullptr;
};

// A view of `rect` (source coordinates) of the source in the working type: its tile in place
// when the rectangle is exactly one tile of that type, else a copy in the scratch tile (0
// where the rectangle reaches outside the source).
void TIEPrepareTileView(ITIETiled* source, const RECT& rect, TIEImageBufferType type, uint8_t* scratch, int row,
                        STIETileView& view);
void TIEReleaseTileView(STIETileView& view);
// A view of output tile (tx, ty): the object's tile for overwriting when it has the working
// type, else the scratch tile. False when a tile of the working type could not be locked (the
// scratch is used then too).
bool TIEPrepareOutputView(ITIETiled* target, int tx, int ty, TIEImageBufferType type, uint8_t* scratch, int row,
                          STIETileView& view);
// Writes an output view back: a locked tile is released, a scratch tile copied into place.
void TIEFinishOutputView(STIETileView& view, const RECT& tile, TIEImageBufferType type);
