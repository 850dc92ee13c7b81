// SPDX-License-Identifier: GPL-3.0-or-later
// A memory device context over a 32-bit surface the size of a full-HD screen, as the
// windows of the suite draw into before they present.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// A memory context over a 32-bit surface the size of a full-HD screen.
class BackingSurface {
 public:
  BackingSurface() : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kScreenWidth, -kScreenHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~BackingSurface() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  BackingSurface(const BackingSurface&) = delete;
  BackingSurface& operator=(const BackingSurface&) = delete;

  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};
