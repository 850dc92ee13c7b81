// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/transparent_blit_dispatch.h"

#include <algorithm>
#include <cstdint>

#include "kba/imageops/kim/blend_kernels.h"
#include "kba/imageops/kim/blit_rectangles.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/kim/image_object.h"

namespace {

// Rows larger than this both ways run in parallel.
constexpr int kParallelSide = 256;

struct Choice {
  KimBlendKernel kernel = nullptr;
  KimAlphaWeight weight = nullptr;
  KimBlendKernel finish = nullptr;
  int row_mode = -1;  // the mode of the kernel's row form (24-bit colour), or -1 for none
};

// The kernel for a mode, the source's bytes per pixel and alpha bytes, or none.
Choice ChooseKernel(int mode, int colour_bytes, int alpha_bytes, bool mask, bool backdrop_alpha,
                    bool destination_alpha) {
  const bool wide = colour_bytes == 6;
  if (colour_bytes != 3 && !wide) return {};
  if (alpha_bytes != 1 && (alpha_bytes != 2 || !wide)) return {};
  const bool alphas = backdrop_alpha || destination_alpha;
  if (mode == 0) {
    if (!wide) return mask ? Choice{} : Choice{KimBlendNormal8, KimAlphaWeightOver, nullptr, 0};
    if (alpha_bytes == 2 && mask) return {};
    if (!alphas) return {alpha_bytes == 1 ? KimBlendNormalFast16A8 : KimBlendNormalFast16A16, KimAlphaWeightOver};
    return {alpha_bytes == 1 ? KimBlendNormal16A8 : KimBlendNormal16A16, KimAlphaWeightOver};
  }
  if (mode == 5) return wide && alpha_bytes == 1 ? Choice{KimBlendNormal16A8, KimAlphaWeightPlus} : Choice{};
  const KimBlendFormat format = !wide ? KimBlendFormat::k24A8
                                      : alpha_bytes == 1 ? KimBlendFormat::k48A8 : KimBlendFormat::k48A16;
  const KimBlendKernel kernel = KimBlendModeKernel(mode, format);
  if (!kernel) return {};
  const KimBlendKernel finish = !(backdrop_alpha && destination_alpha) ? nullptr
                                : !wide                                ? KimBlendFinish8
                                : alpha_bytes == 1                     ? KimBlendFinish16A8
                                                                       : KimBlendFinish16A16;
  return {kernel, KimAlphaWeightAtop, finish, !wide && mode <= kKimLastSeparableMode ? mode : -1};
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Pixels of an image addressed through a rectangle: (i, j) is column left + i of picture row
// bottom - j. Alpha images use their picture's rectangle.
struct Plane {
  BYTE* bits = nullptr;
  int64_t stride = 0;
  int bytes = 0;
  int height = 0;
  LONG left = 0;
  LONG bottom = 0;

  Plane() = default;
  Plane(HIMAGE image, const RECT& r)
      : bits(KIMGetBits(image)), stride(KIMGetScanBytes(image)), bytes(KIMbpp(image) / 8), height(KIMHeight(image)),
        left(r.left), bottom(r.bottom) {}
  BYTE* At(int i, int j) const {
    return bits ? bits + stride * (height - 1 - (bottom - j)) + static_cast<int64_t>(left + i) * bytes : nullptr;
  }
  bool MaskBit(int i, int j) const {
    const int64_t column = left + i;
    return (bits[stride * (height - 1 - (bottom - j)) + column / 8] & (0x80 >> (column % 8))) != 0;
  }
};

struct Work {
  Choice choice;
  Plane source, backdrop, destination, source_alpha, backdrop_alpha, destination_alpha, mask;
  int width = 0;
  int height = 0;
};

// Row j of the work area; without `alphas` the backdrop and destination alpha stay absent.
void CompositeRow(const Work& w, int j, bool alphas) {
  if (w.choice.row_mode >= 0 && !alphas && !w.mask.bits) {
    KimBlendRow8(w.choice.row_mode, w.source.At(0, j), w.source_alpha.At(0, j), w.backdrop.At(0, j),
                 w.destination.At(0, j), w.width);
    return;
  }
  for (int i = 0; i < w.width; ++i) {
    if (w.mask.bits && !w.mask.MaskBit(i, j)) continue;
    const BYTE* source = w.source.At(i, j);
    const BYTE* source_alpha = w.source_alpha.At(i, j);
    BYTE* destination = w.destination.At(i, j);
    BYTE* destination_alpha = alphas ? w.destination_alpha.At(i, j) : nullptr;
    w.choice.kernel(source, w.backdrop.At(i, j), destination, source_alpha, alphas ? w.backdrop_alpha.At(i, j) : nullptr,
                    destination_alpha, 3, w.choice.weight);
    if (w.choice.finish && !w.mask.bits) {
      w.choice.finish(source, nullptr, destination, source_alpha, nullptr, destination_alpha, 3, KimAlphaWeightPlus);
    }
  }
}

void Composite(const Work& w) {
  const bool alphas = w.backdrop_alpha.bits || w.destination_alpha.bits;
  if (!w.mask.bits && !alphas && w.width > kParallelSide && w.height > kParallelSide) {
#pragma omp parallel for schedule(guided, 1)
    for (int j = 0; j < w.height; ++j) CompositeRow(w, j, false);
    return;
  }
  for (int j = 0; j < w.height; ++j) CompositeRow(w, j, alphas);
}

bool SizeOf(HIMAGE a, HIMAGE b) { return KIMWidth(a) == KIMWidth(b) && KIMHeight(a) == KIMHeight(b); }

// An optional alpha image fits when absent, or of its picture's size and the source alpha's depth.
bool AlphaFits(HIMAGE alpha, HIMAGE picture, HIMAGE source_alpha) {
  return !alpha || (SizeOf(alpha, picture) && KIMbpp(alpha) == KIMbpp(source_alpha) && KIMGetBits(alpha));
}

int Dispatch(HIMAGE source, HIMAGE backdrop, HIMAGE destination, HIMAGE source_alpha, HIMAGE backdrop_alpha,
             HIMAGE destination_alpha, HIMAGE mask, const RECT& destination_rect, const RECT& source_rect,
             const RECT& backdrop_rect, int mode) {
  if (!source || !backdrop || !destination || !source_alpha) return 0;
  const int depth = KIMbpp(source);
  const bool same_depth = depth == KIMbpp(backdrop) && depth == KIMbpp(destination);
  if (mask && (!same_depth || KIMbpp(mask) != 1 || !KIMGetBits(mask) ||
               !(SizeOf(mask, source) || SizeOf(mask, backdrop) || SizeOf(mask, destination)))) {
    return 0;
  }
  if (!same_depth && (mode < kKimFirstBlendMode || depth != 24 || KIMbpp(backdrop) != 48 || KIMbpp(destination) != 48)) {
    return 0;
  }
  if (!KIMGetBits(source) || !KIMGetBits(backdrop) || !KIMGetBits(destination) || !KIMGetBits(source_alpha) ||
      !SizeOf(source_alpha, source) || !AlphaFits(backdrop_alpha, backdrop, source_alpha) ||
      !AlphaFits(destination_alpha, destination, source_alpha)) {
    return 0;
  }
  const Choice choice = ChooseKernel(mode, same_depth ? depth / 8 : 6, KIMbpp(source_alpha) / 8, mask != 0,
                                     backdrop_alpha != 0, destination_alpha != 0);
  if (!choice.kernel) return 0;

  RECT d = KimSortedRect(destination_rect), s = KimSortedRect(source_rect), b = KimSortedRect(backdrop_rect);
  const int width = KIMWidth(destination), height = KIMHeight(destination);
  if (d.left > width - 1 || d.top > height - 1 || d.right < 0 || d.bottom < 0) return 1;
  if (!KimRectInside(s, source) || (!SameRect(b, d) && !KimRectInside(b, backdrop))) return 0;
  KimClipBlitRects(d, width, height, {&s, &b});
  Work w;
  w.width = d.right - d.left + 1;
  w.height = d.bottom - d.top + 1;
  // The work area must fit the source and the backdrop from their anchors, whatever sizes
  // their rectangles claim, so no pixel outside an image is read.
  const auto fits = [&w](const RECT& r, HIMAGE image) {
    return r.left >= 0 && r.bottom < KIMHeight(image) && r.left + w.width <= KIMWidth(image) && r.bottom - w.height + 1 >= 0;
  };
  if (!fits(s, source) || !fits(b, backdrop)) return 0;

  const KimImageRef widened(same_depth ? 0 : KimWidenTo48(source));
  if (!same_depth && !widened) return 0;
  w.choice = choice;
  w.source = Plane(same_depth ? source : widened.Get(), s);
  w.source_alpha = Plane(source_alpha, s);
  w.backdrop = Plane(backdrop, b);
  w.destination = Plane(destination, d);
  if (backdrop_alpha) w.backdrop_alpha = Plane(backdrop_alpha, b);
  if (destination_alpha) w.destination_alpha = Plane(destination_alpha, d);
  if (mask) w.mask = Plane(mask, SizeOf(mask, source) ? s : SizeOf(mask, backdrop) ? b : d);
  Composite(w);
  return 1;
}

}  // namespace

int KimTransparentBltFast(HIMAGE source, HIMAGE backdrop, HIMAGE destination, HIMAGE source_alpha,
                          HIMAGE backdrop_alpha, HIMAGE destination_alpha, HIMAGE mask, const RECT& destination_rect,
                          const RECT& source_rect, const RECT& backdrop_rect, int mode) {
  try {
    return Dispatch(source, backdrop, destination, source_alpha, backdrop_alpha, destination_alpha, mask,
                    destination_rect, source_rect, backdrop_rect, mode);
  } catch (...) {
    return 0;
  }
}

int KimTransparentBlt2Fast(HIMAGE source, HIMAGE destination, HIMAGE source_alpha, HIMAGE destination_alpha,
                           HIMAGE mask, const RECT& destination_rect, const RECT& source_rect, int mode) {
  if (!source || !destination) return 0;
  return KimTransparentBltFast(source, destination, destination, source_alpha, destination_alpha, destination_alpha,
                               mask, destination_rect, source_rect, destination_rect, mode);
}
