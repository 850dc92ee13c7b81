// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/page_device_mapping.h"

#include <algorithm>
#include <cmath>

namespace vexport {
namespace {

// The scale (user units per pixel) and the offsets in pixels of a page fitted into the device.
struct Fit {
  double scale;
  double x, y;
};

Fit FitOf(const RECT& device, const tagORVRECTD& source) {
  const double width = device.right - device.left;
  const double height = device.bottom - device.top;
  const double sx = std::fabs(source.x2 - source.x1) / std::fabs(width);
  const double sy = std::fabs(source.y2 - source.y1) / std::fabs(height);
  const double s = std::max(sx, sy);
  if (sx > sy) return {s, 0, std::trunc((height - std::fabs(source.y2 - source.y1) / s) * 0.5)};
  return {s, std::trunc((width - std::fabs(source.x2 - source.x1) / s) * 0.5), 0};
}

double ToUser(int32_t pixel, double offset, double scale) { return (pixel - offset) * scale; }
int32_t ToDevice(double user, double offset, double scale) {
  return static_cast<int32_t>(std::trunc(user / scale + offset));
}

}  // namespace

HRESULT CExportToDCMapper::MapPoint(const RECT* device, const tagORVRECTD* source, POINT* pixels, double* user,
                                    int32_t direction) {
  if (!device || !source || !pixels || !user) return E_INVALIDARG;
  const Fit fit = FitOf(*device, *source);
  if (direction != 0) {
    user[0] = ToUser(pixels->x, fit.x, fit.scale);
    user[1] = ToUser(pixels->y, fit.y, fit.scale);
  } else {
    pixels->x = ToDevice(user[0], fit.x, fit.scale);
    pixels->y = ToDevice(user[1], fit.y, fit.scale);
  }
  return S_OK;
}

HRESULT CExportToDCMapper::MapRect(const RECT* device, const tagORVRECTD* source, RECT* pixels, tagORVRECTD* user,
                                   int32_t direction) {
  if (!device || !source || !pixels || !user) return E_INVALIDARG;
  const Fit fit = FitOf(*device, *source);
  if (direction != 0) {
    *user = {ToUser(pixels->left, fit.x, fit.scale), ToUser(pixels->right, fit.x, fit.scale),
             ToUser(pixels->top, fit.y, fit.scale), ToUser(pixels->bottom, fit.y, fit.scale)};
  } else {
    *pixels = {ToDevice(user->x1, fit.x, fit.scale), ToDevice(user->y1, fit.y, fit.scale),
               ToDevice(user->x2, fit.x, fit.scale), ToDevice(user->y2, fit.y, fit.scale)};
  }
  return S_OK;
}

HRESULT CExportToDCMapper::MapSize(const RECT* device, const tagORVRECTD* source, SIZE* pixels, double* user,
                                   int32_t direction) {
  if (!device || !source || !pixels || !user) return E_INVALIDARG;
  const Fit fit = FitOf(*device, *source);
  if (direction != 0) {
    user[0] = pixels->cx * fit.scale;
    user[1] = pixels->cy * fit.scale;
  } else {
    pixels->cx = ToDevice(user[0], 0, fit.scale);
    pixels->cy = ToDevice(user[1], 0, fit.scale);
  }
  return S_OK;
}

namespace {

RECT MovedTo(const RECT& r, POINT corner) {
  return {corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
}

RECT CentredIn(const RECT& d, int32_t width, int32_t height) {
  const int32_t left = d.left + ((d.right - d.left) - width) / 2;
  const int32_t top = d.top + ((d.bottom - d.top) - height) / 2;
  return {left, top, left + width, top + height};
}

bool Intersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

int32_t PlaceInsertedContent(const RECT& d, const POINT* anchor, const RECT* content, int32_t mode, RECT* result) {
  if (mode < kPlaceQuarterInset || mode > kPlaceGiven) return 0;
  const int32_t width = d.right - d.left;
  const int32_t height = d.bottom - d.top;
  RECT r{};
  if (content == nullptr || mode == kPlaceQuarterInset) {
    r = {d.left + width / 4, d.top + height / 4, d.right - width / 4, d.bottom - height / 4};
  } else if (mode == kPlaceAspect) {
    const double cw = std::abs(content->right - content->left);
    const double ch = std::abs(content->bottom - content->top);
    const int32_t w = width / 2;
    const int32_t h = cw != 0 ? static_cast<int32_t>(w * ch / cw) : w;
    r = CentredIn(d, w, h);
  } else if (mode == kPlaceExactSize) {
    const int32_t w = content->right - content->left;
    const int32_t h = content->bottom - content->top;
    r = anchor != nullptr ? RECT{0, 0, w, h} : CentredIn(d, w, h);
  } else {
    r = *content;
    if (anchor == nullptr && !Intersect(r, d)) r = CentredIn(d, r.right - r.left, r.bottom - r.top);
  }
  *result = anchor != nullptr ? MovedTo(r, *anchor) : r;
  return 1;
}

}  // namespace vexport
