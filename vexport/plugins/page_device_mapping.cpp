// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/page_device_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vexport {
namespace {

// The scale (user units per pixel) and the offsets in pixels of a page fitted into the device.
struct Fit {
  double scale;
  double x, y;
};

// The axis needing more units per pixel sets the common scale, and the other axis is centred. A
// source of 1000 by 1000 units on 200 by 100 pixels gives ratios 5 and 10, so scale 10, a picture
// 100 pixels wide and an x offset of 50. Only extents enter; the origins of the rectangles play no
// part.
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
// Inverse of ToUser up to the cut toward zero: 12.9 becomes 12 and -0.9 becomes 0.
int32_t ToDevice(double user, double offset, double scale) {
  return static_cast<int32_t>(std::trunc(user / scale + offset));
}

}  // namespace

HRESULT CExportToDCMapper::MapPoint(const RECT* device, const tagORVRECTD* source, POINT* pixels, double* user,
                                    int32_t direction) {
  if (!device || !source || !pixels || !user) return E_INVALIDARG;
  const Fit fit = FitOf(*device, *source);
  // Any direction but 0 turns pixels into user units; 0 goes the other way. Only the target is
  // written.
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
  // The two rectangle types list their edges differently: the user one takes left, right, top,
  // bottom, the pixel one left, top, right, bottom.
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
    // A size has no place on the page, so the centring offsets are left out.
    pixels->cx = ToDevice(user[0], 0, fit.scale);
    pixels->cy = ToDevice(user[1], 0, fit.scale);
  }
  return S_OK;
}

namespace {

// Rectangles are worked out in 64 bits and handed back only when they fit in 32.
struct Box {
  int64_t left, top, right, bottom;
};

Box MovedTo(const Box& r, POINT corner) {
  return {corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
}

Box CentredIn(const RECT& d, int64_t width, int64_t height) {
  // Content larger than the rectangle overhangs on both sides: a width of 300 in 100 gives an
  // offset of -100.
  const int64_t left = d.left + ((int64_t{d.right} - d.left) - width) / 2;
  const int64_t top = d.top + ((int64_t{d.bottom} - d.top) - height) / 2;
  return {left, top, left + width, top + height};
}

bool Intersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Fits(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

}  // namespace

int32_t PlaceInsertedContent(const RECT& d, const POINT* anchor, const RECT* content, int32_t mode, RECT* result) {
  if (mode < kPlaceQuarterInset || mode > kPlaceGiven) return 0;
  const int64_t width = int64_t{d.right} - d.left;
  const int64_t height = int64_t{d.bottom} - d.top;
  Box r{};
  // Missing content falls back to this placement, so the branches below may dereference it. A
  // device of 800 by 600 at the origin gives 200, 150, 600, 450.
  if (content == nullptr || mode == kPlaceQuarterInset) {
    r = {d.left + width / 4, d.top + height / 4, d.right - width / 4, d.bottom - height / 4};
  } else if (mode == kPlaceAspect) {
    const double cw = std::fabs(static_cast<double>(content->right) - content->left);
    const double ch = std::fabs(static_cast<double>(content->bottom) - content->top);
    // Takes half the device width and lets the height follow the content's proportions: content of
    // 200 by 100 on 800 by 600 gives 400 by 200 with its corner at 200, 200. Content of width 0
    // gets a square.
    const int64_t w = width / 2;
    const double h = cw != 0 ? std::trunc(static_cast<double>(w) * ch / cw) : static_cast<double>(w);
    // The cap at 4e18 keeps the cast within the range of 64 bits, which a larger double could
    // leave.
    if (!Fits(static_cast<int64_t>(std::fmin(std::fabs(h), 4e18)))) return 0;
    r = CentredIn(d, w, static_cast<int64_t>(h));
  } else if (mode == kPlaceExactSize) {
    const int64_t w = int64_t{content->right} - content->left;
    const int64_t h = int64_t{content->bottom} - content->top;
    // With an anchor only the size matters here, since the move below sets the corner.
    r = anchor != nullptr ? Box{0, 0, w, h} : CentredIn(d, w, h);
  } else {
    r = {content->left, content->top, content->right, content->bottom};
    // The given place is kept if it overlaps the device rectangle, touching edges not counting;
    // otherwise the box is centred at its own size.
    if (anchor == nullptr && !Intersect(*content, d)) r = CentredIn(d, r.right - r.left, r.bottom - r.top);
  }
  if (anchor != nullptr) r = MovedTo(r, *anchor);
  // Checked before writing, so the result stays untouched when 0 is returned.
  if (!Fits(r.left) || !Fits(r.top) || !Fits(r.right) || !Fits(r.bottom)) return 0;
  *result = RECT{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
                 static_cast<LONG>(r.bottom)};
  return 1;
}

}  // namespace vexport
