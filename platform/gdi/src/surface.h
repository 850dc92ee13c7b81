// SPDX-License-Identifier: GPL-3.0-or-later
// A view of a bitmap's pixels for the raster code, and the row-wise reading and writing of
// its pixel formats (1, 4, 8, 16, 24 and 32 bits per pixel).
//
// Raster operations work on "native" pixel values, as a device does: the colour-table
// index up to 8 bits, the packed 16-bit word at 16 bits, 0x00RRGGBB at 24 bits and the
// whole 32-bit word (alpha included, 0xAARRGGBB) at 32 bits with the default layout. "RGB"
// below means a 0x00RRGGBB value, the layout of a 32-bit pixel read as a little-endian
// word; COLORREF values (0x00BBGGRR) are turned into it with ColorRefToRgb.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

namespace kp::gdi {

class DibSection;

constexpr uint32_t ColorRefToRgb(COLORREF color) {
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
constexpr COLORREF RgbToColorRef(uint32_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Holds a shared bitmap's lock (see DibSection::ShareBetweenThreads) for its life, so that what
// one drawing call writes is copied to the screen whole or not at all. A copy locks again on the
// same thread (the lock is recursive); a bitmap without a lock is not held.
class SurfaceHold {
 public:
  SurfaceHold() = default;
  explicit SurfaceHold(std::recursive_mutex* lock) : lock_(lock) {
    if (lock_) lock_->lock();
  }
  SurfaceHold(const SurfaceHold& other) : SurfaceHold(other.lock_) {}
  SurfaceHold(SurfaceHold&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
  SurfaceHold& operator=(SurfaceHold other) noexcept {
    std::swap(lock_, other.lock_);
    return *this;
  }
  ~SurfaceHold() {
    if (lock_) lock_->unlock();
  }

 private:
  std::recursive_mutex* lock_ = nullptr;
};

// Holds the locks of two bitmaps at once for a transfer between them, taken in an order that
// cannot deadlock with a transfer the other way on another thread.
class SurfacePairHold {
 public:
  SurfacePairHold(std::recursive_mutex* a, std::recursive_mutex* b);

 private:
  std::unique_lock<std::recursive_mutex> first_;
  std::unique_lock<std::recursive_mutex> second_;
};

struct Surface {
  BYTE* bits = nullptr;  // the top row
  ptrdiff_t stride = 0;  // from one row to the one below it (negative for bottom-up memory)
  LONG width = 0;
  LONG height = 0;
  WORD bit_count = 32;
  std::array<DWORD, 3> masks{};  // red, green, blue above 8 bits per pixel
  std::vector<RGBQUAD> colors;   // the colour table up to 8 bits per pixel
  // A monochrome device-dependent bitmap: turned into colour with the text and
  // background colours of a DC, not with its colour table.
  bool mono_device = false;
  SurfaceHold hold;  // the bitmap's lock while the view lives

  static Surface Of(const DibSection& bitmap);

  BYTE* Row(LONG y) const { return bits + y * stride; }
  bool Paletted() const { return bit_count <= 8; }
  // The bits a native value holds.
  uint32_t NativeMask() const { return bit_count >= 32 ? 0xFFFFFFFFu : (1u << bit_count) - 1; }
  // Same native values mean the same colours in both surfaces.
  bool SameFormat(const Surface& other) const;
};

// Native values are the RGB colours themselves (24 bits, and 32 bits with the default
// masks, where the top byte is alpha).
bool DefaultLayout(const Surface& surface);

// Reading and writing `count` native values of row `y` from column `x` on; the caller has
// clipped the run to the surface.
void ReadNative(const Surface& surface, LONG x, LONG y, LONG count, uint32_t* out);
void WriteNative(const Surface& surface, LONG x, LONG y, LONG count, const uint32_t* in);
// Whether FillNative serves the surface's depth (32, 24, 8 and 1 bits per pixel).
bool FillsNatively(const Surface& surface);
// Writes one native value over `count` pixels of row y from x; false, with nothing written, for
// the depths it does not serve.
bool FillNative(const Surface& surface, LONG x, LONG y, LONG count, uint32_t native);

// Colour conversions of rows (in and out may be the same buffer). A colour becomes the
// nearest colour-table entry (the first of equally near ones) up to 8 bits per pixel.
void NativeToRgb(const Surface& surface, const uint32_t* in, uint32_t* out, LONG count);
void RgbToNative(const Surface& surface, const uint32_t* in, uint32_t* out, LONG count);
uint32_t NativeOf(const Surface& surface, uint32_t rgb);
uint32_t RgbOf(const Surface& surface, uint32_t native);

// A raster operation whose pattern is one value (a pen, a one-colour brush) and which takes no
// source turns every bit of a pixel into (d & keep) ^ flip: runs are combined where they lie.
struct ConstantMix {
  uint32_t keep = 0;
  uint32_t flip = 0;
};
// The mix that the ROP3 table `index` makes with the native value `pattern`, as SurfaceRop3Row
// would give it.
ConstantMix MixOfConstant(const Surface& surface, uint8_t index, uint32_t pattern);
// Combines `count` pixels of row `y` from column `x` on with the mix, in place; the caller has
// clipped the run to the surface.
void MixNative(const Surface& surface, LONG x, LONG y, LONG count, ConstantMix mix);

// Rop3Row (rop3.h) for the native values of `surface`, where BLACKNESS and WHITENESS write
// the surface's black and white (the nearest colour-table entries, no alpha at 32 bits).
void SurfaceRop3Row(const Surface& surface, uint8_t index, const uint32_t* pat, const uint32_t* src, uint32_t* dst,
                    LONG count);

}  // namespace kp::gdi
