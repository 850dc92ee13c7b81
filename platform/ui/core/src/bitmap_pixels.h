// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of any bitmap as 32-bit rows, for the objects that keep images of their own
// (cursors and icons, image lists).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

namespace kp::ui {

struct BitmapPixels {
  int width = 0;
  int height = 0;
  int bits = 0;                  // the bitmap's own depth
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, top-down rows
};

// The header of 32-bit top-down pixels.
BITMAPINFO TopDown32Info(int width, int height);
// Nothing for a bad or empty bitmap.
std::optional<BitmapPixels> ReadBitmapPixels(HBITMAP bitmap);
// A new 32-bit top-down DIB section holding the pixels (null on failure).
HBITMAP MakeBitmap32(int width, int height, const uint32_t* pixels);
// Whether any pixel has a non-zero alpha byte.
bool HasAlpha(const std::vector<uint32_t>& pixels);

}  // namespace kp::ui

namespace kp::ui {

// Draws width x height pixels (0xAARRGGBB, not premultiplied, rows `stride` pixels apart)
// over what the DC holds by their alpha, stretched to `to`.
bool BlendPixels(HDC dc, const RECT& to, const uint32_t* pixels, int width, int height, int stride);

}  // namespace kp::ui
