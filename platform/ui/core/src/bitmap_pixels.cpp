// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/bitmap_pixels.h"

#include <algorithm>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace kp::ui {

// Moves pixels between GDI bitmaps and plain arrays of 32-bit rows. Reading and making bitmaps
// share the header built here, whose negative height puts the top row first, so index y * width +
// x names the same pixel both ways. BlendPixels builds on these pieces: it premultiplies a copy,
// wraps it in a temporary bitmap and lets AlphaBlend stretch that.
BITMAPINFO TopDown32Info(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return info;
}

std::optional<BitmapPixels> ReadBitmapPixels(HBITMAP bitmap) {
  BITMAP shape{};
  if (!bitmap || GetObjectW(bitmap, sizeof shape, &shape) < static_cast<int>(sizeof shape)) return std::nullopt;
  BitmapPixels read;
  read.width = shape.bmWidth;
  read.height = shape.bmHeight;
  read.bits = shape.bmBitsPixel;
  if (read.width <= 0 || read.height <= 0) return std::nullopt;
  read.pixels.resize(static_cast<size_t>(read.width) * static_cast<size_t>(read.height));
  BITMAPINFO info = TopDown32Info(read.width, read.height);
  const HDC dc = CreateCompatibleDC(nullptr);
  const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(read.height), read.pixels.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  // A partial read counts as a failure, so callers never get rows that were left at zero.
  if (lines != read.height) return std::nullopt;
  return read;
}

HBITMAP MakeBitmap32(int width, int height, const uint32_t* pixels) {
  const BITMAPINFO info = TopDown32Info(width, height);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Rows of 32-bit pixels need no padding, so one straight copy fills the whole section.
  if (bitmap && pixels) std::copy_n(pixels, static_cast<size_t>(width) * static_cast<size_t>(height), static_cast<uint32_t*>(bits));
  return bitmap;
}

bool HasAlpha(const std::vector<uint32_t>& pixels) {
  return std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; });
}

}  // namespace kp::ui

namespace kp::ui {
namespace {

// Scales each colour by alpha, rounding to nearest: 0x80FF0000 has alpha 128, red becomes (255 *
// 128 + 127) / 255 = 128, and the result is 0x80800000.
uint32_t Premultiplied(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  const auto scale = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
  return (alpha << 24) | (scale((pixel >> 16) & 0xFF) << 16) | (scale((pixel >> 8) & 0xFF) << 8) | scale(pixel & 0xFF);
}

}  // namespace

bool BlendPixels(HDC dc, const RECT& to, const uint32_t* pixels, int width, int height, int stride) {
  std::vector<uint32_t> premultiplied(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Steps by `stride` in the source but by `width` in the copy, which drops any gap between
    // rows.
    std::transform(pixels + static_cast<ptrdiff_t>(y) * stride, pixels + static_cast<ptrdiff_t>(y) * stride + width,
                   premultiplied.begin() + static_cast<ptrdiff_t>(y) * width, Premultiplied);
  }
  const HBITMAP bitmap = MakeBitmap32(width, height, premultiplied.data());
  if (!bitmap) return false;
  const HDC source = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(source, bitmap);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const bool drawn = AlphaBlend(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, source, 0, 0, width,
                                height, blend) != FALSE;
  // A bitmap cannot be deleted while a DC holds it, so the old one goes back first.
  SelectObject(source, previous);
  DeleteDC(source);
  DeleteObject(bitmap);
  return drawn;
}

}  // namespace kp::ui
