// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/gradual_filter_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "kba/tie/document.h"
#include "kba/vector/geometry/line_geometry.h"

namespace {

constexpr const wchar_t* kName = L"TIE\\TIETemporaryLayer_GradualFilter";
constexpr int kProfile = 10000;

// The mask of the record over a width × height document, top row first, as 16-bit values.
std::vector<uint16_t> MaskValues(const STIELayer_GradualFilter_GradientInfo& info, SIZE size) {
  const uint16_t* profile = TIEGradientProfile();
  const int band = static_cast<int>(static_cast<int64_t>(size.cy) * info.transition / 80);
  const int cx = (info.start.x + info.end.x) / 2, cy = (info.start.y + info.end.y) / 2;
  const int lo = cy - band / 2, hi = cy + band / 2;
  const double angle = std::atan2(static_cast<double>(info.end.y - info.start.y),
                                  static_cast<double>(info.end.x - info.start.x));
  const double c = std::cos(angle), s = std::sin(angle);
  std::vector<uint16_t> values(static_cast<size_t>(size.cx) * size.cy);
  for (int r = 0; r < size.cy; ++r) {
    for (int k = 0; k < size.cx; ++k) {
      const double u = cy + (r - cy) * c - (k - cx) * s;
      uint16_t v = 0;
      if (u <= lo) v = 65535;
      else if (u < hi) v = profile[static_cast<int>((u - lo) * kProfile / band)];
      values[static_cast<size_t>(r) * size.cx + k] = v;
    }
  }
  return values;
}

}  // namespace

const uint16_t* TIEGradientProfile() {
  static const std::vector<uint16_t> profile = [] {
    std::vector<uint16_t> entries(kProfile);
    const double top = 1.0 / (1.0 / 50 + 1) - 1.0 / 51;
    for (int i = 0; i < kProfile; ++i) {
      const double h = std::pow(50.0, 1.0 - i / 5000.0);
      const double l = std::clamp((1.0 / (h + 1) - 1.0 / 51) / top * 65535.0, 0.0, 65535.0);
      entries[i] = static_cast<uint16_t>(65535 - static_cast<int>(l + 0.5));
    }
    return entries;
  }();
  return profile.data();
}

bool CheckGradientLine(POINT start, POINT end, SIZE size) {
  const bool steep = std::abs(end.x - start.x) < std::abs(end.y - start.y);
  const RECT area = steep ? RECT{-size.cy, 0, size.cx + size.cy, size.cy}
                          : RECT{0, -size.cx, size.cx, size.cy + size.cx};
  const POINT corners[4] = {{area.left, area.top}, {area.right, area.top}, {area.right, area.bottom},
                            {area.left, area.bottom}};
  int met = 0;
  for (int e = 0; e < 4; ++e) {
    const POINT& a = corners[e];
    const POINT& b = corners[(e + 1) % 4];
    POINT at{};
    GetIntersect(a, b, start, end, at);
    if (at.x == 2147483647 && at.y == 2147483647) continue;  // parallel
    if (at.x >= std::min(a.x, b.x) && at.x <= std::max(a.x, b.x) && at.y >= std::min(a.y, b.y) &&
        at.y <= std::max(a.y, b.y)) {
      ++met;
    }
  }
  return met >= 2;
}

CTIETemporaryLayer_GradualFilter::CTIETemporaryLayer_GradualFilter(CTIEDocument* document)
    : CTIETemporaryLayer_ImageAndAlpha(document, kName, 0) {}

HRESULT CTIETemporaryLayer_GradualFilter::Init() {
  ReleasePixels();
  state_.bActive = 0;
  Document()->Document_GetSize(state_.size);
  state_.eBlendMode = TIEBlend_Multiply;
  return S_OK;
}

HRESULT CTIETemporaryLayer_GradualFilter::UpdateGradientInfo(const STIELayer_GradualFilter_GradientInfo& info) {
  ReleasePixels();
  state_.bActive = 0;
  info_ = info;
  UpdateLayers();
  return S_OK;
}

HRESULT CTIETemporaryLayer_GradualFilter::GetGradientInfo(STIELayer_GradualFilter_GradientInfo& info) {
  info = info_;
  return S_OK;
}

void CTIETemporaryLayer_GradualFilter::UpdateLayers() {
  TIEImageBufferType type = TIEImageBufferType_None;
  int has_alpha = 0;
  Document()->Document_GetType(type, has_alpha);
  const uint32_t depth = type & 0xFF00u;
  const SIZE size = state_.size;
  const bool visible = size.cx > 0 && size.cy > 0 && CheckGradientLine(info_.start, info_.end, size);
  if (!alpha_ && visible) {
    const std::vector<uint16_t> values = MaskValues(info_, size);
    const bool wide = depth > 0x800;
    std::vector<uint8_t> bytes;
    if (!wide) {
      bytes.resize(values.size());
      std::transform(values.begin(), values.end(), bytes.begin(),
                     [](uint16_t v) { return static_cast<uint8_t>(v >> 8); });
    }
    void* pixels = wide ? static_cast<void*>(const_cast<uint16_t*>(values.data())) : bytes.data();
    const TIEImageBufferType buffer_type = wide ? TIEImageBufferType_Gray16 : TIEImageBufferType_Gray8;
    STIEImageDataBufferEx buffer =
        TIEDescribeBuffer(pixels, size.cx * TIEBytesPerPixel(buffer_type), size.cx, size.cy, buffer_type, POINT{0, 0});
    alpha_ = NewAlpha(size, static_cast<TIEImageBufferType>(depth | 1), kName, 827);
    if (alpha_) alpha_->CopyRect(&buffer, 1);
  }
  if (alpha_ && !image_) {
    // Float documents keep their colour as red, green, blue and a spare value.
    const auto image_type = static_cast<TIEImageBufferType>(depth == 0x2000 ? TIEImageBufferType_RGBAF : depth | 3);
    image_ = NewImage(size, image_type, kName, 847);
    if (image_) FillAllTiles(image_, STIEColor(info_.color, uint8_t{255}));
  }
  state_.bActive = image_ && alpha_ ? 1 : 0;
  Document()->Document_Layers_MarkRectUpdated(nullptr, 0);
}

HRESULT CTIETemporaryLayer_GradualFilter::QueryCopyForUndo(CTIETemporaryLayer** copy) {
  if (!copy) return E_INVALIDARG;
  auto* layer = new (std::nothrow) CTIETemporaryLayer_GradualFilter(Document());
  *copy = layer;
  if (!layer) return E_OUTOFMEMORY;
  CopyBaseStateTo(layer);
  layer->state_.bActive = 0;  // no pixels until rebuilt
  layer->info_ = info_;
  return S_OK;
}

HRESULT CTIETemporaryLayer_GradualFilter::ReplaceFromUndo(CTIETemporaryLayer** slot) {
  CTIETemporaryLayer* copy = nullptr;
  if (FAILED(QueryCopyForUndo(&copy))) return E_OUTOFMEMORY;
  static_cast<CTIETemporaryLayer_GradualFilter*>(copy)->UpdateLayers();
  PutInSlot(copy, slot);
  return S_OK;
}
