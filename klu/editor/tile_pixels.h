// SPDX-License-Identifier: GPL-3.0-or-later
// A tile of the engine's tiled objects locked for reading while the holder lives, and the
// reading of its samples as 8-bit values (16-bit samples give their high byte).
#pragma once

#include <cstdint>

#include "kba/tie_tiles.h"

namespace klu::editor {

class LockedTile {
 public:
  LockedTile(ITIETiled* tiled, int tx, int ty) : tiled_(tiled) {
    status_ = tiled ? TIETiledLockTile(tiled, tx, ty, tile_) : S_FALSE;
  }
  ~LockedTile() { TIETiledReleaseTile(tiled_, tile_); }
  LockedTile(const LockedTile&) = delete;
  LockedTile& operator=(const LockedTile&) = delete;

  HRESULT Status() const { return status_; }
  bool Locked() const { return tile_.locked; }
  const STIETilePixels& Pixels() const { return tile_; }
  const uint8_t* Row(int y) const { return tile_.pPixels + static_cast<ptrdiff_t>(y) * tile_.nStride; }

 private:
  ITIETiled* tiled_;
  STIETilePixels tile_;
  HRESULT status_ = S_FALSE;
};

// The types the surfaces draw: 8- and 16-bit grey and colour.
constexpr bool IsDrawableTileType(TIEImageBufferType type) {
  return type == TIEImageBufferType_Gray8 || type == TIEImageBufferType_BGR8 || type == TIEImageBufferType_Gray16 ||
         type == TIEImageBufferType_BGR16;
}

// Channel `channel` of pixel `x` of a row as 8 bits: grey rows give every channel the one value.
inline uint8_t Sample8(const uint8_t* row, int x, int channel, TIEImageBufferType type) {
  const int channels = TIEChannels(type), bytes = TIEBytesPerChannel(type);
  const int index = (x * channels + (channels == 1 ? 0 : channel)) * bytes;
  return bytes == 2 ? row[index + 1] : row[index];
}

}  // namespace klu::editor
