// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/bordered_copy.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The image coordinate that border position v (outside 0..n - 1) shows in a mode; -1 for a
// constant side.
int64_t Source(int64_t v, int64_t n, int mode) {
  // Only the two low bits of the mode choose the rule.
  switch (mode & 3) {
    case 0: return -1;
    case 1: return std::clamp<int64_t>(v, 0, n - 1);
    case 2: {
      // The second modulo brings negative positions into 0..period - 1. With n = 4, position -1
      // gives m = 7 and shows column 0, and position 4 gives m = 4 and shows column 3.
      const int64_t period = 2 * n, m = ((v % period) + period) % period;
      return m < n ? m : period - 1 - m;
    }
    // Wrapping with n = 4 shows column 3 at position -1 and column 0 at position 4.
    default: return ((v % n) + n) % n;
  }
}

}  // namespace

template <typename T>
bool MakeBorderedCopy(const IplImage& header, const T* pixels, int channels, IppiSize mask, IppiPoint anchor,
                      IplBorderedCopy<T>& copy) {
  const int64_t w = header.width, h = header.height;
  const int64_t ext_w = w + mask.width - 1, ext_h = h + mask.height - 1;
  const int64_t pixel = static_cast<int64_t>(channels) * sizeof(T);
  // The step is a multiple of 32 with at least one spare byte: 31 bytes of pixels give 32, and 32
  // bytes give 64.
  const int64_t step = (ext_w * pixel + 32) / 32 * 32;
  // The 64-bit product is tested before the step and block size are narrowed to int.
  if (step * ext_h > std::numeric_limits<int>::max()) return false;
  copy.step = static_cast<int>(step);
  copy.block.reset(static_cast<Ipp8u*>(iplMalloc(static_cast<int>(step * ext_h))));
  if (!copy.block) return false;
  const auto source_row = [&](int64_t y) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(pixels) + y * header.widthStep);
  };
  // Writes positions x from..to (image columns, may lie outside) of one copy row from an
  // image row, outside columns by the mode; a constant mode writes the value.
  const auto fill = [&](T* out, const T* in, int64_t from, int64_t to, int mode, int value) {
    for (int64_t x = from; x < to; ++x) {
      const int64_t sx = x >= 0 && x < w ? x : Source(x, w, mode);
      for (int c = 0; c < channels; ++c) {
        // Adding anchor.x turns an image column into a copy column, so column -anchor.x lands at
        // 0. A null input row forces the constant value.
        out[(x + anchor.x) * channels + c] = sx < 0 || !in ? static_cast<T>(value) : in[sx * channels + c];
      }
    }
  };
  // This is the exclusive end in image columns. For w = 10, a mask 3 wide and anchor 1 it is 11,
  // so one column is added on each side.
  const int64_t right = w + mask.width - 1 - anchor.x;
#pragma omp parallel for schedule(static) if (ext_w * ext_h >= 65536)
  // Each pass writes only its own row of the block, so the rows can run in parallel.
  for (int64_t ey = 0; ey < ext_h; ++ey) {
    T* out = reinterpret_cast<T*>(copy.block.get() + ey * step);
    const int64_t y = ey - anchor.y;
    if (y >= 0 && y < h) {
      const T* in = source_row(y);
      std::memcpy(out + static_cast<int64_t>(anchor.x) * channels, in, static_cast<size_t>(w * pixel));
      fill(out, in, -anchor.x, 0, header.borderModes[2], header.borderValues[2]);
      fill(out, in, w, right, header.borderModes[3], header.borderValues[3]);
    } else {
      const int side = y < 0 ? 0 : 1;
      const int64_t sy = Source(y, h, header.borderModes[side]);
      // A constant side passes a null row, so the whole row, corners included, gets that side's
      // value.
      fill(out, sy < 0 ? nullptr : source_row(sy), -anchor.x, right, sy < 0 ? 0 : header.borderModes[side],
           header.borderValues[side]);
    }
  }
  return true;
}

// The template body is in this source file, so callers elsewhere can link only to the sample types
// instantiated here.
template bool MakeBorderedCopy<Ipp8u>(const IplImage&, const Ipp8u*, int, IppiSize, IppiPoint,
                                      IplBorderedCopy<Ipp8u>&);
template bool MakeBorderedCopy<Ipp16u>(const IplImage&, const Ipp16u*, int, IppiSize, IppiPoint,
                                       IplBorderedCopy<Ipp16u>&);
