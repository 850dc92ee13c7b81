// SPDX-License-Identifier: GPL-3.0-or-later
// A white 32-bit canvas in a memory DC for the drawing tests.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace klu_test {

class Canvas {
 public:
  Canvas(int w, int h) : dc_(CreateCompatibleDC(nullptr)), w_(w), h_(h) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::fill_n(static_cast<uint32_t*>(bits), w * h, 0xFFFFFFu);
    SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // The bounding box of the pixels of a colour.
  RECT BoxOf(COLORREF colour) const {
    RECT box{w_, h_, -1, -1};
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (At(x, y) == colour) box = RECT{std::min(box.left, LONG{x}), std::min(box.top, LONG{y}),
                                           std::max(box.right, LONG{x}), std::max(box.bottom, LONG{y})};
    return box;
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  int w_, h_;
};

}  // namespace klu_test
