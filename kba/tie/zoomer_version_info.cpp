// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/zoomer_version_info.h"

#include "kba/tie/version_info.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/com/hresult.h"

namespace {

int Tiles(int pixels) { return (pixels + kTIETileSide - 1) / kTIETileSide; }

bool SameSize(ITIETiled* a, ITIETiled* b) {
  return !b || (a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight());
}

}  // namespace

CTIEZoomerVersionInfoEx::CTIEZoomerVersionInfoEx(int zoomedWidth, int zoomedHeight)
    : CTIEReferenceable(nullptr, 0), zoomed_{zoomedWidth, zoomedHeight} {}

bool CTIEZoomerVersionInfoEx::EnsureMap(Map& map) {
  if (!map) map.reset(new (std::nothrow) uint32_t[static_cast<size_t>(ZoomedColumns()) * ZoomedRows()]());
  return map != nullptr;
}

void CTIEZoomerVersionInfoEx::MarkStale(Map& map, const RECT& source) {
  if (!EnsureMap(map)) return;
  const auto tile = [](double value, int count) {
    return std::clamp(static_cast<int>(value) / kTIETileSide, 0, std::max(count - 1, 0));
  };
  const int left = tile(std::floor(source.left * scale_x_), ZoomedColumns());
  const int top = tile(std::floor(source.top * scale_y_), ZoomedRows());
  const int right = tile(std::ceil(source.right * scale_x_), ZoomedColumns());
  const int bottom = tile(std::ceil(source.bottom * scale_y_), ZoomedRows());
  for (int ty = top; ty <= bottom; ++ty) {
    for (int tx = left; tx <= right; ++tx) map[static_cast<size_t>(ty) * ZoomedColumns() + tx] = 0;
  }
}

void CTIEZoomerVersionInfoEx::CompareVersions(ITIETiled* source, uint32_t* stamps, const RECT& rect, Map& map) {
  if (!EnsureMap(map) || !stamps) return;
  TIEForChangedTiles(source, stamps, rect, [&](const RECT& tile) { MarkStale(map, tile); });
}

HRESULT CTIEZoomerVersionInfoEx::Update(const SIZE& zoomed, ITIETiled* image, ITIETiled* alpha, ITIETiled* mask,
                                        const RECT& source) {
  if (zoomed.cx != zoomed_.cx || zoomed.cy != zoomed_.cy) {
    image_map_.reset();
    mask_map_.reset();
    zoomed_ = zoomed;
  }
  const RECT recorded{0, 0, width_ - 1, height_ - 1};
  const auto mark_recorded = [&] {
    if (!valid_) return;
    MarkStale(image_map_, recorded);
    if (has_mask_) MarkStale(mask_map_, recorded);
  };
  if (!image) {
    mark_recorded();
    image_stamps_.reset();
    mask_stamps_.reset();
    valid_ = has_mask_ = false;
    width_ = height_ = 0;
    return S_OK;
  }
  if (!SameSize(image, alpha) || !SameSize(image, mask)) return E_INVALIDARG;
  bool rebuild = false;
  if (!valid_ || image->GetWidth() != width_ || image->GetHeight() != height_) {
    mark_recorded();
    image_stamps_.reset();
    mask_stamps_.reset();
    width_ = image->GetWidth();
    height_ = image->GetHeight();
    rebuild = true;
  }
  has_mask_ = mask != nullptr;
  scale_x_ = static_cast<double>(zoomed_.cx) / width_;
  scale_y_ = static_cast<double>(zoomed_.cy) / height_;
  const size_t tiles = static_cast<size_t>(Tiles(width_)) * Tiles(height_);
  const auto allocate = [&](std::unique_ptr<uint32_t[]>& stamps) {
    if (stamps) return;
    stamps.reset(new (std::nothrow) uint32_t[tiles]());
    rebuild = true;
  };
  allocate(image_stamps_);
  if (mask) allocate(mask_stamps_);
  valid_ = true;
  if (!rebuild) {
    CompareVersions(image, image_stamps_.get(), source, image_map_);
    if (mask) CompareVersions(mask, mask_stamps_.get(), source, mask_map_);
    return S_OK;
  }
  const RECT whole{0, 0, width_ - 1, height_ - 1};
  MarkStale(image_map_, whole);
  if (mask) MarkStale(mask_map_, whole);
  for (size_t i = 0; i < tiles; ++i) {
    const int tx = static_cast<int>(i % Tiles(width_)), ty = static_cast<int>(i / Tiles(width_));
    if (image_stamps_) image_stamps_[i] = image->GetTileContentStamp(tx, ty);
    if (mask && mask_stamps_) mask_stamps_[i] = mask->GetTileContentStamp(tx, ty);
  }
  return S_OK;
}

void CTIEZoomerVersionInfoEx::IsStale(const Map& map, int tx, int ty, int* stale) const {
  *stale = 0;
  if (!map || tx < 0 || ty < 0 || tx >= ZoomedColumns() || ty >= ZoomedRows()) return;
  *stale = map[static_cast<size_t>(ty) * ZoomedColumns() + tx] == 0 ? 1 : 0;
}

void CTIEZoomerVersionInfoEx::SetFresh(Map& map, int tx, int ty, int value) {
  if (!map || tx < 0 || ty < 0 || tx >= ZoomedColumns() || ty >= ZoomedRows()) return;
  map[static_cast<size_t>(ty) * ZoomedColumns() + tx] |= static_cast<uint32_t>(value);
}
