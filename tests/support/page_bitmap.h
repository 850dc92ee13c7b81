// SPDX-License-Identifier: GPL-3.0-or-later
// A bottom-up 24-bit DIB section selected into a memory DC, as page renderings draw into, read
// back pixel by pixel.
#pragma once

#include <cstdint>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace kelvo::test {

class PageBitmap {
 public:
  PageBitmap(int width, int height, DWORD fill = WHITENESS) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
    PatBlt(dc_, 0, 0, width, height, fill);
  }
  ~PageBitmap() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  PageBitmap(const PageBitmap&) = delete;
  PageBitmap& operator=(const PageBitmap&) = delete;

  HDC dc() const { return dc_; }
  // Out of its DC and back, for outputs that select the bitmap themselves.
  void Deselect() { SelectObject(dc_, previous_); }
  void Reselect() { SelectObject(dc_, bitmap_); }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // As 0x00BBGGRR.
  uint32_t At(int x, int y) const {
    const uint8_t* p = bits_ + static_cast<size_t>(height_ - 1 - y) * Stride() + static_cast<size_t>(x) * 3;
    return p[2] | p[1] << 8 | p[0] << 16;
  }
  int Stride() const { return (width_ * 3 + 3) & ~3; }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  uint8_t* bits_ = nullptr;
  HGDIOBJ previous_;
};

}  // namespace kelvo::test
