// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/transparent_stretch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "kba/imageops/geometric_transforms.h"
#include "kba/imageops/kim/image_rotation.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_fills.h"
#include "kba/kim_transparency.h"

namespace {

// One row: `count` pixels of the source row (with its colour table), the mask row and the
// weight row (null without weights) into the destination row from column `start`.
using RowKernel = void (*)(int count, BYTE* destination, int start, const BYTE* source, const RGBQUAD* table,
                           const BYTE* mask, const BYTE* weights);

enum SourceKind { kBits1, kBits4, kBits8, kGrey16, kBits24, kBits48 };

// The source's three channels (blue, green, red) at the destination's scale.
template <typename D, SourceKind kKind>
std::array<uint32_t, 3> SourcePixel(const BYTE* row, const RGBQUAD* table, int x) {
  constexpr bool wide = sizeof(D) == 2;
  const auto entry = [&](int index) {
    const RGBQUAD& q = table[index];
    return std::array<uint32_t, 3>{q.rgbBlue, q.rgbGreen, q.rgbRed};
  };
  if constexpr (kKind == kBits1) return entry((row[x >> 3] >> (7 - (x & 7))) & 1);
  if constexpr (kKind == kBits4) return entry((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
  if constexpr (kKind == kBits8) return entry(row[x]);
  if constexpr (kKind == kGrey16) {
    const uint32_t v = reinterpret_cast<const uint16_t*>(row)[x];
    const uint32_t s = wide ? v : v >> 8;
    return {s, s, s};
  }
  if constexpr (kKind == kBits24) {
    const BYTE* p = row + 3 * x;
    if (wide) return {p[0] * 257u, p[1] * 257u, p[2] * 257u};
    return {p[0], p[1], p[2]};
  }
  const uint16_t* p = reinterpret_cast<const uint16_t*>(row) + 3 * x;
  if (wide) return {p[0], p[1], p[2]};
  return {static_cast<uint32_t>(p[0] >> 8), static_cast<uint32_t>(p[1] >> 8), static_cast<uint32_t>(p[2] >> 8)};
}

template <typename D, SourceKind kKind, bool kWeights>
void ComposeRow(int count, BYTE* destination, int start, const BYTE* source, const RGBQUAD* table, const BYTE* mask,
                const BYTE* weights) {
  constexpr uint32_t high = sizeof(D) == 2 ? 65535 : 255;
  D* out = reinterpret_cast<D*>(destination) + 3 * static_cast<int64_t>(start);
  for (int x = 0; x < count; ++x, out += 3) {
    if ((mask[x >> 3] >> (7 - (x & 7))) & 1) continue;
    const std::array<uint32_t, 3> s = SourcePixel<D, kKind>(source, table, x);
    for (int c = 0; c < 3; ++c) {
      uint32_t v = s[c];
      if constexpr (kWeights) {
        const uint32_t t = weights[x];
        v = std::min((t * out[c] + (255 - t) * v) / 255, high);
      }
      out[c] = static_cast<D>(v);
    }
  }
}

template <typename D, SourceKind kKind>
constexpr std::array<RowKernel, 2> Pair() {
  return {ComposeRow<D, kKind, false>, ComposeRow<D, kKind, true>};
}

// The kernel of a destination depth, source depth and weights; null for pairs not served.
RowKernel KernelFor(int destination_bits, int source_bits, bool weights) {
  static constexpr std::array<std::array<RowKernel, 2>, 6> to24 = {
      Pair<uint8_t, kBits1>(), Pair<uint8_t, kBits4>(), Pair<uint8_t, kBits8>(),
      Pair<uint8_t, kGrey16>(), Pair<uint8_t, kBits24>(), Pair<uint8_t, kBits48>()};
  static constexpr std::array<std::array<RowKernel, 2>, 3> to48 = {
      Pair<uint16_t, kGrey16>(), Pair<uint16_t, kBits24>(), Pair<uint16_t, kBits48>()};
  const int w = weights ? 1 : 0;
  if (destination_bits == 24) {
    switch (source_bits) {
      case 1: return to24[kBits1][w];
      case 4: return to24[kBits4][w];
      case 8: return to24[kBits8][w];
      case 16: return to24[kGrey16][w];
      case 24: return to24[kBits24][w];
      case 48: return to24[kBits48][w];
      default: return nullptr;
    }
  }
  if (destination_bits != 48) return nullptr;
  switch (source_bits) {
    case 16: return to48[0][w];
    case 24: return to48[1][w];
    case 48: return to48[2][w];
    default: return nullptr;
  }
}

struct Bitmap {
  const BITMAPINFOHEADER* header;
  BYTE* bits;
  int width;
  int height;
  int bpp;
};

BYTE* PictureRow(HIMAGE image, int y) {
  return KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
}

// Composes prepared pictures of one size at (left, top) of the bitmap.
int Compose(const Bitmap& d, int left, int top, HIMAGE source, HIMAGE mask, HIMAGE weights) {
  const RowKernel kernel = KernelFor(d.bpp, KIMbpp(source), weights != 0);
  if (!kernel || !KIMGetBits(source) || !KIMGetBits(mask) || (weights && !KIMGetBits(weights))) return 0;
  const KimImageLock s(source, kKimLockRead), m(mask, kKimLockRead), w(weights, kKimLockRead);
  const int width = KIMWidth(source), rows = KIMHeight(source);
  const RGBQUAD* table = KIMbpp(source) <= 8 ? KimColorTable(KIMGetBitmapInfoHeader(source)) : nullptr;
  const int64_t stride = CalcDibScanBytes(d.width, d.bpp);
#pragma omp parallel for schedule(guided, 16)
  for (int i = 0; i < rows; ++i) {
    BYTE* row = d.bits + static_cast<int64_t>(d.height - 1 - (top + i)) * stride;
    kernel(width, row, left, PictureRow(source, i), table, PictureRow(mask, i), weights ? PictureRow(weights, i) : nullptr);
  }
  return 1;
}

struct Prepared {
  KimImageRef source, mask, weights;
};

HIMAGE Resized(HIMAGE image, int width, int height) {
  return image ? KIMNewSizeImage(image, static_cast<int16_t>(width), static_cast<int16_t>(height), nullptr) : 0;
}

HIMAGE Cropped(HIMAGE image, RECT r) { return image ? KIMCropImage(image, r, 1) : 0; }

bool Ready(const Prepared& p, HIMAGE weights) { return p.source && p.mask && (!weights || p.weights); }

int Stretch(const Bitmap& d, RECT r, HIMAGE source, HIMAGE mask, HIMAGE weights) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  const float sx = static_cast<float>(w) / KIMWidth(source), sy = static_cast<float>(h) / KIMHeight(source);
  const bool unscaled = sx == 1.0f && sy == 1.0f;
  if (r.left >= 0 && r.right <= d.width && r.top >= 0 && r.bottom <= d.height) {
    if (unscaled) return Compose(d, r.left, r.top, source, mask, weights);
    const Prepared p{KimImageRef(Resized(source, w, h)), KimImageRef(Resized(mask, w, h)),
                     KimImageRef(Resized(weights, w, h))};
    return Ready(p, weights) ? Compose(d, r.left, r.top, p.source.Get(), p.mask.Get(), p.weights.Get()) : 0;
  }
  RECT c{0, 0, w, h};
  int left = r.left, top = r.top;
  if (left < 0) c.left = -left, left = 0;
  if (top < 0) c.top = -top, top = 0;
  if (r.right > d.width) c.right -= r.right - d.width;
  if (r.bottom > d.height) c.bottom -= r.bottom - d.height;
  if (c.right <= c.left || c.bottom <= c.top) return 0;
  RECT part{c.left, c.top, c.right - 1, c.bottom - 1};
  if (!unscaled) {
    const auto back = [](LONG v, float s) { return static_cast<LONG>(std::trunc((v + 0.4999) / s)); };
    part = {back(c.left, sx), back(c.top, sy), back(c.right, sx) - 1, back(c.bottom, sy) - 1};
  }
  const Prepared p{KimImageRef(Cropped(source, part)), KimImageRef(Cropped(mask, part)),
                   KimImageRef(Cropped(weights, part))};
  if (!Ready(p, weights)) return 0;
  if (unscaled) return Compose(d, left, top, p.source.Get(), p.mask.Get(), p.weights.Get());
  const int cw = c.right - c.left, ch = c.bottom - c.top;
  const Prepared sized{KimImageRef(Resized(p.source.Get(), cw, ch)), KimImageRef(Resized(p.mask.Get(), cw, ch)),
                       KimImageRef(Resized(p.weights.Get(), cw, ch))};
  return Ready(sized, weights) ? Compose(d, left, top, sized.source.Get(), sized.mask.Get(), sized.weights.Get()) : 0;
}

bool SameSize(HIMAGE a, HIMAGE b) { return KIMWidth(a) == KIMWidth(b) && KIMHeight(a) == KIMHeight(b); }

}  // namespace

int KIMStretchBltTransparent(void*, BITMAPINFOHEADER* header, void* bits, const RECT* rect, HIMAGE source,
                             int use_own_transparency, HIMAGE weights, HIMAGE mask, int separation,
                             int separation_argument) {
  if (!rect || !header || !bits || !source || !KimIsLiveImage(source)) return 0;
  RECT r{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom), std::max(rect->left, rect->right),
         std::max(rect->top, rect->bottom)};
  const Bitmap d{header, static_cast<BYTE*>(bits), header->biWidth, header->biHeight,
                 header->biPlanes * header->biBitCount};
  if (r.left == r.right || r.top == r.bottom || d.height <= 0 || r.left >= d.width || r.top >= d.height ||
      r.right < 0 || r.bottom < 0) {
    return 0;
  }
  HIMAGE picture = source;
  if (KIMGetImageRotateAngle(source) != 0) picture = KIMGetImageRotateImage(source);
  KimImageRef plate;
  if (picture && separation != 0 && separation != 1) {
    plate.Reset(KIMCreateImageSeparateColor(picture, separation, separation_argument));
    picture = plate.Get();
  }
  const KimImageRef own_mask(mask ? KIMCreateImageFrom(mask, 1) : KIMGetImageTransparentImage(source));
  if (!picture || !own_mask) return 0;
  if (use_own_transparency && !weights) weights = KIMGetImageTransparentImageEx(source);
  if ((weights && KIMbpp(weights) != 8) || (d.bpp != 24 && d.bpp != 48) || KIMbpp(own_mask.Get()) != 1 ||
      !SameSize(own_mask.Get(), picture) || (weights && !SameSize(weights, picture))) {
    return 0;
  }
  return Stretch(d, r, picture, own_mask.Get(), weights);
}

int KimStretchBltTransparent(HIMAGE destination, RECT rect, HIMAGE source, int use_own_transparency, HIMAGE weights,
                             HIMAGE mask, int separation, int separation_argument) {
  return KIMStretchBltTransparent(nullptr, KIMGetBitmapInfoHeader(destination), KIMGetBits(destination), &rect, source,
                                  use_own_transparency, weights, mask, separation, separation_argument);
}
