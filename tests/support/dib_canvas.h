// SPDX-License-Identifier: GPL-3.0-or-later
// A memory device context over a black 32-bit top-down DIB section, with the stock null pen and,
// when asked, a solid brush selected: what the renderers paint on in tests and benchmarks.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

class DibCanvas {
 public:
  DibCanvas(int width, int height, COLORREF brush = CLR_INVALID)
      : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    previous_bitmap_ = SelectObject(dc_, bitmap_);
    previous_pen_ = SelectObject(dc_, GetStockObject(NULL_PEN));
    if (brush != CLR_INVALID) {
      brush_ = CreateSolidBrush(brush);
      previous_brush_ = SelectObject(dc_, brush_);
    }
  }
  ~DibCanvas() {
    if (brush_) SelectObject(dc_, previous_brush_);
    SelectObject(dc_, previous_pen_);
    SelectObject(dc_, previous_bitmap_);
    if (brush_) DeleteObject(brush_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  HDC dc() const { return dc_; }
  // As 0x00BBGGRR.
  uint32_t At(int x, int y) const {
    const uint32_t p = bits_[y * width_ + x];
    return (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;
  }
  // The box of the pixels that are not black, right and bottom included.
  RECT Painted() const {
    RECT box{width_, height_, -1, -1};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y)) {
          box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                 std::max<LONG>(box.bottom, y)};
        }
    return box;
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  uint32_t* bits_ = nullptr;
  HBRUSH brush_ = nullptr;
  HGDIOBJ previous_bitmap_, previous_pen_, previous_brush_ = nullptr;
};
