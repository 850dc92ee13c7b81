// SPDX-License-Identifier: GPL-3.0-or-later
// The button, fading and envelope borders: a layer and an alpha image of the picture's size,
// composited over the destination in one blit.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "kba/compositing.h"
#include "kba/imageops/filters/filter_frame.h"
#include "kba/imageops/ipl/arithmetic_exports.h"
#include "kba/imageops/ipl/neighbourhood.h"
#include "kba/imageops/ipl/perspective.h"
#include "kba/imageops/kim/batch_resize.h"
#include "kba/imageops/kim/transparent_blits.h"
#include "kba/image_scaling.h"
#include "kba/kim/image_object.h"
#include "kba/kim_borders.h"
#include "kba/kim_depth.h"
#include "kba/kim_transparency.h"

namespace {

enum Band { kNoBand = -1, kTop, kLeft, kBottom, kRight };

// Band sizes in pixels; 0 for no band.
struct BandSizes {
  int left, top, right, bottom;

  int SizeOf(Band band) const {
    switch (band) {
      case kTop: return top;
      case kLeft: return left;
      case kBottom: return bottom;
      default: return right;
    }
  }
};

// The band of pixel column l and memory row j (0 at the bottom) and its ramp distance: the last
// of top, left, bottom and right that holds it, their ratios mitring the corners.
Band BandOf(const BandSizes& sizes, int width, int height, int l, int j, int& distance) {
  const int k = height - j, m = width - l;
  const double leftPerTop = static_cast<double>(sizes.left) / sizes.top;
  const double leftPerBottom = static_cast<double>(sizes.left) / sizes.bottom;
  const double rightPerTop = static_cast<double>(sizes.right) / sizes.top;
  const double rightPerBottom = static_cast<double>(sizes.right) / sizes.bottom;
  Band band = kNoBand;
  if (k < sizes.top && l >= k * leftPerTop && l <= width - std::trunc(k * rightPerTop)) band = kTop, distance = k;
  if (l < sizes.left && l < k * leftPerTop && l < j * leftPerBottom) band = kLeft, distance = l;
  if (j < sizes.bottom && l >= j * leftPerBottom && l <= width - j * rightPerBottom) band = kBottom, distance = j;
  if (m < sizes.right && l > width - j * rightPerBottom && l > width - k * rightPerTop) band = kRight, distance = m;
  return band;
}

// Calls `visit(pixel column, memory row, band, distance / band size)` for every band pixel.
template <typename Visit>
void ForEachBandPixel(const BandSizes& sizes, int width, int height, Visit visit) {
  for (int j = 0; j < height; ++j) {
    for (int l = 0; l < width; ++l) {
      int distance = 0;
      const Band band = BandOf(sizes, width, height, l, j, distance);
      if (band != kNoBand) visit(l, j, band, static_cast<double>(distance) / sizes.SizeOf(band));
    }
  }
}

// Both pictures of one size and of 24 or 32 bits alike.
bool BorderPictures(HIMAGE source, HIMAGE destination) {
  const int bits = KIMbpp(source);
  return source && destination && (bits == 24 || bits == 32) && KIMbpp(destination) == bits &&
         KIMWidth(source) == KIMWidth(destination) && KIMHeight(source) == KIMHeight(destination) &&
         KIMGetBits(source) && KIMGetBits(destination);
}

// A new alpha image of the picture's size (grey-ramp palette) filled with `value`, or 0.
HIMAGE AlphaImage(int width, int height, BYTE value) {
  const HIMAGE alpha = KIMCreateGrayScaleImage(width, height);
  if (!alpha || !KIMGetBits(alpha)) {
    KIMDeleteImage(alpha);
    return 0;
  }
  std::memset(KIMGetBits(alpha), value, KIMSizeImage(alpha));
  return alpha;
}

BYTE* PixelOf(HIMAGE image, int column, int memoryRow) {
  return KIMGetBits(image) + static_cast<ptrdiff_t>(memoryRow) * KIMGetScanBytes(image) +
         static_cast<ptrdiff_t>(column) * (KIMbpp(image) / 8);
}

// Fills every pixel's blue, green and red with the colour; a fourth byte keeps its value.
void FillColour(HIMAGE image, COLORREF colour) {
  const BYTE bgr[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  for (int j = 0; j < KIMHeight(image); ++j) {
    for (int l = 0; l < KIMWidth(image); ++l) std::memcpy(PixelOf(image, l, j), bgr, 3);
  }
}

// The picture drawn over the destination where the alpha is 255, the destination where 0.
bool CompositeThrough(HIMAGE picture, HIMAGE destination, HIMAGE alpha) {
  const RECT whole{0, 0, KIMWidth(destination) - 1, KIMHeight(destination) - 1};
  return IPLTransparentBlt(picture, destination, alpha, 0, 0, whole, 0) != 0;
}


void CopyPixels(HIMAGE source, HIMAGE destination) {
  if (source != destination) std::memcpy(KIMGetBits(destination), KIMGetBits(source), KIMSizeImage(source));
}

void Report(KimProgressCallback progress, void* user, int step) {
  if (progress) progress(step, 4, user);
}

// The edge colours of the four bands for a light corner: full facing the light, half else.
bool EdgeColours(COLORREF colour, int lightCorner, COLORREF (&edges)[4]) {
  static constexpr bool kFull[4][4] = {// top, left, bottom, right
                                       {true, true, false, false},
                                       {true, false, false, true},
                                       {false, false, true, true},
                                       {false, true, true, false}};
  if (lightCorner < 0 || lightCorner > 3) return false;
  const COLORREF half = RGB(GetRValue(colour) >> 1, GetGValue(colour) >> 1, GetBValue(colour) >> 1);
  for (int band = 0; band < 4; ++band) edges[band] = kFull[lightCorner][band] ? colour : half;
  return true;
}

// What the banded borders make before they write: the picture to composite (the source, or a
// copy when it is also the destination; 0 when something could not be made) and the alpha
// image; the destination then starts as the source.
struct BandLayers {
  KimImageRef copy;
  KimImageRef alpha;
  HIMAGE picture = 0;

  BandLayers(HIMAGE source, HIMAGE destination, BYTE alphaValue)
      : copy(source == destination ? KIMCreateImageFrom(source, 0) : 0),
        alpha(AlphaImage(KIMWidth(source), KIMHeight(source), alphaValue)) {
    if ((source == destination && !copy) || !alpha) return;
    picture = copy ? copy.Get() : source;
    CopyPixels(source, destination);
  }
};

BYTE Shade(BYTE channel, double ramp) {
  return static_cast<BYTE>(std::clamp(channel * std::pow(ramp, 0.4), 0.0, 255.0));
}

// The alpha of a band pixel: its ramp over 0 ... 255.
BYTE RampAlpha(double ramp) { return static_cast<BYTE>(ramp * 255); }

void ButtonBorder(HIMAGE source, HIMAGE destination, int sideWidth, int bandHeight, int strength, int uniform,
                  COLORREF colour, int lightCorner, KimProgressCallback progress, void* user) {
  COLORREF edges[4];
  if (!BorderPictures(source, destination) || !EdgeColours(colour, lightCorner, edges)) return;
  const int width = KIMWidth(source), height = KIMHeight(source);
  BandLayers layers(source, destination, 0);
  if (!layers.picture) return;
  const KimImageRef& alpha = layers.alpha;
  const BandSizes sizes{sideWidth, bandHeight, sideWidth, bandHeight};
  Report(progress, user, 1);
  ForEachBandPixel(sizes, width, height, [&](int l, int j, Band band, double ramp) {
    BYTE* pixel = PixelOf(destination, l, j);
    pixel[0] = Shade(GetBValue(edges[band]), ramp);
    pixel[1] = Shade(GetGValue(edges[band]), ramp);
    pixel[2] = Shade(GetRValue(edges[band]), ramp);
  });
  Report(progress, user, 2);
  const double share = std::clamp(strength, 0, 100) / 100.0;
  double offset = 1 - share;
  if (!uniform) {
    ForEachBandPixel(sizes, width, height,
                     [&](int l, int j, Band, double ramp) { *PixelOf(alpha.Get(), l, j) = RampAlpha(ramp); });
    offset = 1 - std::pow(share, 0.25);
  }
  IPLAddS(alpha.Get(), alpha.Get(), static_cast<int>(offset * 255));
  Report(progress, user, 3);
  CompositeThrough(layers.picture, destination, alpha.Get());
  Report(progress, user, 4);
}

void FadeBorder(HIMAGE source, HIMAGE destination, const BandSizes& sizes, int transparency, COLORREF colour) {
  if (!BorderPictures(source, destination)) return;
  const int width = KIMWidth(source), height = KIMHeight(source);
  BandLayers layers(source, destination, 255);
  if (!layers.picture) return;
  const KimImageRef& alpha = layers.alpha;
  FillColour(destination, colour);
  ForEachBandPixel(sizes, width, height,
                   [&](int l, int j, Band, double ramp) { *PixelOf(alpha.Get(), l, j) = RampAlpha(ramp); });
  const double opacity = (100 - std::clamp(transparency, 0, 100)) / 100.0;
  IPLAddS(alpha.Get(), alpha.Get(), static_cast<int>((1 - std::pow(opacity, 0.25)) * 255));
  CompositeThrough(layers.picture, destination, alpha.Get());
}

// The rectangle with sorted edges, its width and height.
RECT Sorted(RECT r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// An 8-bit copy of an image (a plain copy when it has 8 bits already), or none.
KimImageRef EightBitCopy(HIMAGE image) {
  if (KIMbpp(image) == 8) return KimImageRef(KIMCreateImageFrom(image, 0));
  return KimImageRef(KIMColorConvert(image, 8, 0, 0, 1, nullptr, nullptr));
}

// The layer and its alpha from a frame with a transparency image: the frame's colours and
// opacity, resized to the rectangle, over the colour; the outside at `outside`.
bool FrameWithTransparency(HIMAGE frame, HIMAGE transparency, const RECT& r, int width, int height, COLORREF colour,
                           bool invert, BYTE outside, KimImageRef& layer, KimImageRef& alpha) {
  KimImageRef colours(KIMbpp(frame) == 24 ? KIMCreateImageFrom(frame, 0) : KimMakeTrueColor(frame, 0));
  KimImageRef opacity = EightBitCopy(transparency);
  if (!colours || !opacity) return false;
  if (invert && !IPLNot(opacity.Get(), opacity.Get())) return false;
  if (!Kba::InplacePremultiplyAlpha(colours.Get(), opacity.Get())) return false;
  const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
  KimImageRef sizedColours(KimCreateImageEx(w, h, 24, 1, 1));
  KimImageRef sizedOpacity(KimCreateImageEx(w, h, 8, 1, 1));
  if (!sizedColours || !sizedOpacity) return false;
  KimInitAlphaPalette(sizedOpacity.Get());
  uint32_t cw = w, ch = h, ow = w, oh = h;
  if (!KimConvertResize(colours.Get(), sizedColours.Get(), cw, ch, 4, 3, 0, 0) ||
      !KimConvertResize(opacity.Get(), sizedOpacity.Get(), ow, oh, 4, 3, 0, 1) ||
      !Kba::InplaceDemultiplyAlpha(sizedColours.Get(), sizedOpacity.Get())) {
    return false;
  }
  layer.Reset(KIMCreateImage(width, height, 24));
  alpha.Reset(AlphaImage(width, height, outside));
  if (!layer || !alpha) return false;
  FillColour(layer.Get(), colour);
  for (int y = 0; y < h; ++y) {
    const int row = r.top + y;
    if (row < 0 || row >= height) continue;
    for (int x = 0; x < w; ++x) {
      const int column = r.left + x;
      if (column < 0 || column >= width) continue;
      *PixelOf(alpha.Get(), column, height - 1 - row) = *PixelOf(sizedOpacity.Get(), x, h - 1 - y);
    }
  }
  const RECT source{0, 0, w - 1, h - 1};
  return IPLTransparentBlt2(sizedColours.Get(), layer.Get(), sizedOpacity.Get(), 0, 0, r, source, 0) != 0;
}

// The layer (the colour) and its alpha from the frame's grey levels warped onto the rectangle.
bool FrameAsOpacity(HIMAGE frame, const RECT& r, HIMAGE source, COLORREF colour, bool invert, BYTE outside,
                    KimImageRef& layer, KimImageRef& alpha) {
  KimImageRef grey = EightBitCopy(frame);
  if (!grey || (invert && !IPLNot(grey.Get(), grey.Get()))) return false;
  const int width = KIMWidth(source), height = KIMHeight(source);
  layer.Reset(KIMCreateImage(width, height, KIMbpp(source)));
  alpha.Reset(AlphaImage(width, height, outside));
  if (!layer || !KIMGetBits(layer.Get()) || !alpha) return false;
  FillColour(layer.Get(), colour);
  const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  return IPLWarpPerspectiveQ(grey.Get(), alpha.Get(), 0, corners, 1) != 0;
}

void EnvelopeBorder(HIMAGE source, HIMAGE destination, HIMAGE frame, RECT rectangle, COLORREF colour, int blurSize,
                    int invert, KimProgressCallback progress, void* user) {
  if (!BorderPictures(source, destination) || !frame || !KIMbpp(frame)) return;
  CopyPixels(source, destination);
  const int width = KIMWidth(source), height = KIMHeight(source);
  const RECT r = Sorted(rectangle);
  const BYTE outside = invert ? 0 : 255;
  KimImageRef layer, alpha;
  Report(progress, user, 1);
  const HIMAGE transparency = KIMGetImageTransparentImageEx(frame);
  const bool made = transparency ? FrameWithTransparency(frame, transparency, r, width, height, colour, invert != 0,
                                                         outside, layer, alpha)
                                 : FrameAsOpacity(frame, r, source, colour, invert != 0, outside, layer, alpha);
  if (!made) return;
  Report(progress, user, 2);
  if (blurSize > 0) {
    const HIMAGE blurred = AlphaImage(width, height, 0);
    if (!blurred) return;
    const HIMAGE unblurred = alpha.Detach();
    alpha.Reset(blurred);
    const bool done = IPLBlurCenter(unblurred, blurred, blurSize) != 0;
    KIMDeleteImage(unblurred);
    if (!done) return;
  }
  Report(progress, user, 3);
  CompositeThrough(layer.Get(), destination, alpha.Get());
  Report(progress, user, 4);
}

}  // namespace

void Border3DButton(HIMAGE source, HIMAGE destination, int sideWidth, int bandHeight, int strength, int uniform,
                    COLORREF colour, int lightCorner, KimProgressCallback progress, void* user) {
  GuardedFilter([&] {
    ButtonBorder(source, destination, sideWidth, bandHeight, strength, uniform, colour, lightCorner, progress, user);
  });
}

void BorderFade(HIMAGE source, HIMAGE destination, int left, int top, int right, int bottom, int transparency,
                COLORREF colour, KimProgressCallback, void*) {
  GuardedFilter([&] { FadeBorder(source, destination, {left, top, right, bottom}, transparency, colour); });
}

void Envelope(HIMAGE source, HIMAGE destination, HIMAGE frame, RECT rectangle, COLORREF colour, int blurSize,
              int invert, KimProgressCallback progress, void* user) {
  GuardedFilter(
      [&] { EnvelopeBorder(source, destination, frame, rectangle, colour, blurSize, invert, progress, user); });
}
