// SPDX-License-Identifier: GPL-3.0-or-later
// A plain view of an image's pixel rows for the compositing helpers, with rows counted from
// the top.
#pragma once

#include <array>
#include <cstddef>

#include "kba/kim.h"
#include "platform/win/types.h"

struct CompositingPixels {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  size_t stride = 0;
  BYTE* bits = nullptr;

  explicit operator bool() const { return bits != nullptr && width > 0 && height > 0; }
  // Row `row` counted from the top (rows are stored bottom-up).
  BYTE* RowFromTop(int row) const { return bits + static_cast<size_t>(height - 1 - row) * stride; }
  // Row `row` in memory order, from the bottom scan line.
  BYTE* MemoryRow(int row) const { return bits + static_cast<size_t>(row) * stride; }
  bool SameSize(const CompositingPixels& other) const { return width == other.width && height == other.height; }
};

// The view of an image with pixels, or an empty view.
CompositingPixels CompositingPixelsOf(HIMAGE image);

// Blue, green, red of a COLORREF, in the byte order of the pixels.
inline std::array<int, 3> ChannelsOf(COLORREF color) { return {GetBValue(color), GetGValue(color), GetRValue(color)}; }
