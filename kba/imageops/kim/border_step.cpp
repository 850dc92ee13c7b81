// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/border_step.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kba/imageops/grey_palette.h"
#include "kba/imageops/kim/picture_overlays.h"
#include "kba/imageops/kim/transparent_blits.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/image_object.h"
#include "kba/runtime/last_error.h"

namespace {

constexpr int kNoImage = -2;
constexpr int kBadArgument = -3;

int Near(float x) { return static_cast<int>(x + 0.5f); }

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

uint8_t Red(uint32_t c) { return c & 0xFF; }
uint8_t Green(uint32_t c) { return (c >> 8) & 0xFF; }
uint8_t Blue(uint32_t c) { return (c >> 16) & 0xFF; }

// Paints the bands with `store(pixel address, colour)`, `bytes` bytes a pixel.
template <typename Store>
void PaintBands(HIMAGE image, const RECT& a, const RECT& b, const RECT& c, uint32_t outer, uint32_t middle,
                uint32_t inner, int bytes, Store store) {
  const int width = KIMWidth(image), height = KIMHeight(image), stride = KIMGetScanBytes(image);
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<int64_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      if (Inside(c, x, y)) {
        x = c.right;  // the picture is left alone: on past its right edge
        continue;
      }
      store(row + static_cast<int64_t>(x) * bytes, Inside(b, x, y) ? inner : Inside(a, x, y) ? middle : outer);
    }
  }
}

uint32_t Grey8(uint32_t c) { return static_cast<uint32_t>(0.3 * Red(c) + 0.59 * Green(c) + 0.11 * Blue(c)); }
uint32_t Grey16(uint32_t c) {
  return static_cast<uint32_t>(0.3 * Red(c) * 257 + 0.59 * Green(c) * 257 + 0.11 * Blue(c) * 257);
}

void Paint(HIMAGE image, const RECT& a, const RECT& b, const RECT& c, uint32_t outer, uint32_t middle,
           uint32_t inner) {
  switch (KIMbpp(image)) {
    case 8: return KimFillBorderBands8(image, a, b, c, outer, middle, inner);
    case 16: return KimFillBorderBands16(image, a, b, c, outer, middle, inner);
    case 24: return KimFillBorderBands24(image, a, b, c, outer, middle, inner);
    case 48: return KimFillBorderBands48(image, a, b, c, outer, middle, inner);
    default: return;
  }
}

RECT Grown(const RECT& r, const RECT& by) {
  return {r.left - by.left, r.top - by.top, r.right + by.right, r.bottom + by.bottom};
}

// The bands' rectangles on a picture of W x H: the kept picture C, B grown from it by the inner
// widths, A the picture shrunk by the outer widths.
void PaintOn(HIMAGE image, const RECT& c, const RECT& outer, const RECT& inner, uint32_t outer_colour,
             uint32_t middle_colour, uint32_t inner_colour) {
  const int W = KIMWidth(image), H = KIMHeight(image);
  const RECT a{outer.left, outer.top, W - 1 - outer.right, H - 1 - outer.bottom};
  Paint(image, a, Grown(c, inner), c, outer_colour, middle_colour, inner_colour);
}

HIMAGE NewCanvas(HIMAGE image, int width, int height) {
  const HIMAGE canvas = KIMCreateImageFast(width, height, static_cast<WORD>(KIMbpp(image)), 0, nullptr);
  if (canvas && KIMbpp(image) == 8) KimInitAlphaPalette(canvas);
  return canvas;
}

// Copies the picture onto the canvas at (x, y): a plain blit for 8 to 48 bits, else the
// overlay compositor. False when refused.
bool Paste(HIMAGE image, HIMAGE canvas, int x, int y) {
  const int bits = KIMbpp(image), W = KIMWidth(image), H = KIMHeight(image);
  if (bits == 8 || bits == 16 || bits == 24 || bits == 48) {
    return IPLTransparentBlt2(image, canvas, 0, 0, 0, {x, y, x + W - 1, y + H - 1}, {0, 0, W - 1, H - 1}, 0) != 0;
  }
  return KimAddOverlayCore(canvas, 0, image, 0, 0, x, y, 1, 0, 0, 0, 0, 0) >= 0;
}

int Border(HIMAGE image, KimImageRef& result, RECT total, const RECT& outer, const RECT& inner, uint32_t c1,
           uint32_t c2, uint32_t c3, int mode) {
  if (!image || !KIMGetBits(image)) return kBadArgument;
  total = {std::abs(total.left), std::abs(total.top), std::abs(total.right), std::abs(total.bottom)};
  if (total.left < outer.left + inner.left || total.top < outer.top + inner.top ||
      total.right < outer.right + inner.right || total.bottom < outer.bottom + inner.bottom) {
    return kBadArgument;
  }
  if (total.left == 0 && total.top == 0 && total.right == 0 && total.bottom == 0) {
    result.Reset(KIMCreateImageFrom(image, 0));
    return result ? 0 : kNoImage;
  }
  const int W = KIMWidth(image), H = KIMHeight(image);
  const int64_t w0 = int64_t{W} + total.left + total.right, h0 = int64_t{H} + total.top + total.bottom;
  if (w0 > 65535 || h0 > 65535) return kBadArgument;
  if (mode == 2) {
    const float aspect = static_cast<float>(W) / H;
    int width = W, height = H;
    if (Near(h0 * aspect) <= w0) width = Near(h0 * aspect), height = static_cast<int>(h0);
    if (Near(w0 / aspect) <= h0) width = static_cast<int>(w0), height = Near(w0 / aspect);
    if (width != W || height != H) {
      result.Reset(NewCanvas(image, width, height));
      if (!result) return kNoImage;
      const int x0 = total.left - (total.left + total.right + W - width) / 2;
      const int y0 = total.top - (total.top + total.bottom + H - height) / 2;
      Paste(image, result.Get(), x0, y0);
      const RECT c{total.left, total.top, width - 1 - total.right, height - 1 - total.bottom};
      PaintOn(result.Get(), c, outer, inner, c3, c1, c2);
      return 0;
    }
    mode = 1;
  }
  if (mode == 1) {
    result.Reset(KimCreateImageFrom(image));
    if (!result) return kNoImage;
    const RECT c{total.left, total.top, W - 1 - total.right, H - 1 - total.bottom};
    PaintOn(result.Get(), c, outer, inner, c3, c1, c2);
    return 0;
  }
  result.Reset(NewCanvas(image, static_cast<int>(w0), static_cast<int>(h0)));
  if (!result) return kNoImage;
  const RECT c{total.left, total.top, total.left + W - 1, total.top + H - 1};
  PaintOn(result.Get(), c, outer, inner, c3, c1, c2);
  return Paste(image, result.Get(), total.left, total.top) ? 0 : kNoImage;
}

}  // namespace

void KimFillBorderBands24(HIMAGE image, const RECT& a, const RECT& b, const RECT& c, uint32_t outer, uint32_t middle,
                          uint32_t inner) {
  PaintBands(image, a, b, c, outer, middle, inner, 3, [](BYTE* p, uint32_t colour) {
    p[0] = Blue(colour), p[1] = Green(colour), p[2] = Red(colour);
  });
}

void KimFillBorderBands48(HIMAGE image, const RECT& a, const RECT& b, const RECT& c, uint32_t outer, uint32_t middle,
                          uint32_t inner) {
  PaintBands(image, a, b, c, outer, middle, inner, 6, [](BYTE* p, uint32_t colour) {
    const uint16_t v[3] = {static_cast<uint16_t>(Blue(colour) * 257), static_cast<uint16_t>(Green(colour) * 257),
                           static_cast<uint16_t>(Red(colour) * 257)};
    std::memcpy(p, v, sizeof(v));
  });
}

void KimFillBorderBands16(HIMAGE image, const RECT& a, const RECT& b, const RECT& c, uint32_t outer, uint32_t middle,
                          uint32_t inner) {
  PaintBands(image, a, b, c, outer, middle, inner, 2, [](BYTE* p, uint32_t colour) {
    const uint16_t v = static_cast<uint16_t>(Grey16(colour));
    std::memcpy(p, &v, sizeof(v));
  });
}

void KimFillBorderBands8(HIMAGE image, const RECT& a, const RECT& b, const RECT& c, uint32_t outer, uint32_t middle,
                         uint32_t inner) {
  PaintBands(image, a, b, c, outer, middle, inner, 1,
             [](BYTE* p, uint32_t colour) { *p = static_cast<BYTE>(Grey8(colour)); });
}

int KimAddBorderCore(HIMAGE image, HIMAGE* result, RECT total, RECT outer, RECT inner, uint32_t middle_colour,
                     uint32_t inner_colour, uint32_t outer_colour, int mode) {
  if (result) *result = 0;
  KimImageRef made;
  int status = kNoImage;
  try {
    status = Border(image, made, total, outer, inner, middle_colour, inner_colour, outer_colour, mode);
  } catch (...) {
    status = kNoImage;
  }
  if (status == 0 && made) KimTransferExtendedData(image, made.Get(), 0, 0, 0, 0, 0);
  if (status == 0 && result) *result = made.Detach();
  KbaSetLastError(status);
  return status;
}

HIMAGE KimConvertAddBorder(HIMAGE image, RECT total, RECT outer, RECT inner, uint32_t middle_colour,
                           uint32_t inner_colour, uint32_t outer_colour, int mode) {
  HIMAGE result = 0;
  if (KimAddBorderCore(image, &result, total, outer, inner, middle_colour, inner_colour, outer_colour, mode) < 0) {
    return 0;
  }
  return result;
}
