// SPDX-License-Identifier: GPL-3.0-or-later
// A 24-bit image of the bitmap core as the target of a draw context, for the drawing tests.
#pragma once

#include "kba/kim.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

// A 24-bit image with a memory context drawing into it, cleared to black.
class ImageTarget {
 public:
  ImageTarget(int width, int height) : image_(KIMCreateImage(width, height, 24)), dc_(CreateCompatibleDC(nullptr)) {
    previous_ = SelectObject(dc_, KIMGetBitmap(image_));
  }
  ~ImageTarget() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    KIMDeleteImage(image_);
  }
  HIMAGE image() const { return image_; }
  HDC dc() const { return dc_; }
  // 0x00BBGGRR.
  COLORREF At(int x, int y) const {
    const BYTE* p = KIMGetBits(image_) + (KIMHeight(image_) - 1 - y) * KIMGetScanBytes(image_) + 3 * x;
    return RGB(p[2], p[1], p[0]);
  }

 private:
  HIMAGE image_;
  HDC dc_;
  HGDIOBJ previous_;
};
