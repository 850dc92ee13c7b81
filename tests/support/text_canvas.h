// SPDX-License-Identifier: GPL-3.0-or-later
// A white memory canvas for tests of drawn text: a 32-bit top-down bitmap in a memory DC
// with a 16-pixel one-bit font (so inked pixels carry the exact text colour), black text and
// a transparent background, with helpers that find where the ink landed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace kelvo::test {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    std::fill(bits_, bits_ + width * height, kWhite);
    LOGFONTW font{};
    font.lfHeight = -16;
    font.lfWeight = FW_NORMAL;
    font.lfQuality = NONANTIALIASED_QUALITY;
    std::wcsncpy(font.lfFaceName, L"DejaVu Sans", LF_FACESIZE - 1);
    font_ = CreateFontIndirectW(&font);
    old_font_ = SelectObject(dc_, font_);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(0, 0, 0));
  }
  ~Canvas() {
    SelectObject(dc_, old_font_);
    SelectObject(dc_, old_bitmap_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  std::vector<uint32_t> Pixels() const { return std::vector<uint32_t>(bits_, bits_ + width_ * height_); }
  HFONT font() const { return font_; }

  // The smallest rectangle of pixels that `inked` selects; empty when there are none.
  template <typename Inked>
  RECT InkBox(Inked inked) const {
    RECT box{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (!inked(bits_[y * width_ + x] & 0xFFFFFF)) continue;
        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
               std::max<LONG>(box.bottom, y + 1)};
      }
    }
    return box.right > box.left ? box : RECT{};
  }
  RECT Ink() const {
    return InkBox([](uint32_t pixel) { return pixel != kWhite; });
  }
  RECT RedInk() const {
    return InkBox([](uint32_t pixel) { return pixel == kRed; });
  }

  int Width(const wchar_t* text, HFONT font = nullptr) const {
    HGDIOBJ old = font ? SelectObject(dc_, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32W(dc_, text, static_cast<int>(std::wcslen(text)), &size);
    if (old) SelectObject(dc_, old);
    return size.cx;
  }
  // One line's spacing: the measured height stretched by a tenth.
  int LineSpacing() const {
    SIZE size{};
    GetTextExtentPoint32W(dc_, L"x", 1, &size);
    return static_cast<int>(size.cy * 1.1);
  }

 private:
  int width_;
  int height_;
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  uint32_t* bits_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_font_ = nullptr;
};

}  // namespace kelvo::test
