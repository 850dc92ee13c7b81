// SPDX-License-Identifier: GPL-3.0-or-later
// A small 32-bit drawing surface for the pen, brush and shape tests: a memory DC on a
// top-down DIB section filled with a background colour, read back as colours or as text
// masks ("#" where a pixel is not the background, "." where it is).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/gdi/tests/gdi_test_support.h"

namespace kelvo::test {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class Canvas {
 public:
  Canvas(LONG width, LONG height, COLORREF background = RGB(255, 255, 255))
      : width_(width), height_(height), background_(background) {
    void* bits = nullptr;
    bitmap_ = MakeDib(PackedDib(InfoHeader(width, -height, 32)), &bits);
    pixels_ = static_cast<uint32_t*>(bits);
    dc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(dc_, bitmap_.get());
    Clear(background);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }

  HDC dc() const { return dc_; }

  void Clear(COLORREF color) {
    for (LONG i = 0; i < width_ * height_; ++i) pixels_[i] = ToPixel(color);
  }
  COLORREF At(LONG x, LONG y) const { return ToColor(pixels_[y * width_ + x]); }
  // The raw 32-bit pixel, alpha included (0xAARRGGBB).
  uint32_t Raw(LONG x, LONG y) const { return pixels_[y * width_ + x]; }

  // One string per row: `mark` where the pixel has `color`, "." elsewhere.
  std::vector<std::string> Where(COLORREF color, char mark = '#') const {
    std::vector<std::string> rows;
    for (LONG y = 0; y < height_; ++y) {
      std::string row;
      for (LONG x = 0; x < width_; ++x) row += At(x, y) == color ? mark : '.';
      rows.push_back(row);
    }
    return rows;
  }
  // "#" where the pixel differs from the background.
  std::vector<std::string> Mask() const {
    std::vector<std::string> rows;
    for (LONG y = 0; y < height_; ++y) {
      std::string row;
      for (LONG x = 0; x < width_; ++x) row += At(x, y) == background_ ? '.' : '#';
      rows.push_back(row);
    }
    return rows;
  }
  // One character per pixel: the key of its colour in `legend` ("?" for other colours).
  std::vector<std::string> Map(const std::vector<std::pair<char, COLORREF>>& legend) const {
    std::vector<std::string> rows;
    for (LONG y = 0; y < height_; ++y) {
      std::string row;
      for (LONG x = 0; x < width_; ++x) row += KeyOf(At(x, y), legend);
      rows.push_back(row);
    }
    return rows;
  }
  LONG Count(COLORREF color) const {
    LONG count = 0;
    for (LONG y = 0; y < height_; ++y) {
      for (LONG x = 0; x < width_; ++x) count += At(x, y) == color ? 1 : 0;
    }
    return count;
  }
  std::vector<uint32_t> Snapshot() const { return {pixels_, pixels_ + width_ * height_}; }

 private:
  static uint32_t ToPixel(COLORREF c) {
    return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
  }
  static COLORREF ToColor(uint32_t p) {
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
  }
  static char KeyOf(COLORREF color, const std::vector<std::pair<char, COLORREF>>& legend) {
    for (const auto& [key, value] : legend) {
      if (value == color) return key;
    }
    return '?';
  }

  LONG width_;
  LONG height_;
  COLORREF background_;
  OwnedGdiObject<HBITMAP> bitmap_;
  uint32_t* pixels_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// Selects an object into a DC for the life of the scope and deletes it afterwards.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  ~Selected() {
    SelectObject(dc_, previous_);
    DeleteObject(object_);
  }

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ previous_;
};

using Rows = std::vector<std::string>;

}  // namespace kelvo::test
