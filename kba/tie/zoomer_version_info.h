// SPDX-License-Identifier: GPL-3.0-or-later
// The zoomer's memory of what it computed: the stamps of the source tiles and, for the image
// and the selection mask, a fresh-or-stale word per zoomed tile. A changed source tile makes
// the zoomed tiles under its scaled rectangle stale.
#pragma once

#include <cstdint>
#include <memory>

#include "kba/tie/tiled.h"
#include "kba/tie_objects.h"

class CTIEZoomerVersionInfoEx : public CTIEReferenceable {
 public:
  CTIEZoomerVersionInfoEx(int zoomedWidth, int zoomedHeight);

  // E_INVALIDARG for an alpha or a mask of another size than the image (nothing compared).
  HRESULT Update(const SIZE& zoomed, ITIETiled* image, ITIETiled* alpha, ITIETiled* mask, const RECT& source);
  // Not stale without a map or outside its grid.
  void IsImageTileStale(int tx, int ty, int* stale) { IsStale(image_map_, tx, ty, stale); }
  void IsMaskTileStale(int tx, int ty, int* stale) { IsStale(mask_map_, tx, ty, stale); }
  void SetImageTileFresh(int tx, int ty, int value) { SetFresh(image_map_, tx, ty, value); }
  void SetMaskTileFresh(int tx, int ty, int value) { SetFresh(mask_map_, tx, ty, value); }

 private:
  using Map = std::unique_ptr<uint32_t[]>;

  // Makes the zoomed tiles under the source rectangle stale (allocating the map, all stale).
  void MarkStale(Map& map, const RECT& source);
  // Marks what lies under the source tiles of the rectangle whose stamps changed.
  void CompareVersions(ITIETiled* source, uint32_t* stamps, const RECT& rect, Map& map);
  bool EnsureMap(Map& map);
  int ZoomedColumns() const { return (zoomed_.cx + kTIETileSide - 1) / kTIETileSide; }
  int ZoomedRows() const { return (zoomed_.cy + kTIETileSide - 1) / kTIETileSide; }
  void IsStale(const Map& map, int tx, int ty, int* stale) const;
  void SetFresh(Map& map, int tx, int ty, int value);

  bool valid_ = false;
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<uint32_t[]> image_stamps_;
  bool has_mask_ = false;
  std::unique_ptr<uint32_t[]> mask_stamps_;
  SIZE zoomed_{};
  Map image_map_;
  Map mask_map_;
  double scale_x_ = 1.0;
  double scale_y_ = 1.0;
};
