// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/draw_image_in_rect.h"

#include <cstdint>

#include "kba/image_scaling.h"
#include "kba/kim_fills.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"

namespace {

// Paints a picture into a rectangle of a device context from a scaled copy that the caller keeps
// between calls. DrawImageInRect clips the device, fills what lies outside the picture with the
// brush, has Recache bring the caller's slots up to date and then takes one of two paths.
// DrawPlain copies the pixels, while DrawMasked prepares the background and hands the colours and
// the mask to BlendThroughMask. Both paths copy pixel for pixel, so scaling has to come first. The
// slots own the scaled images, and the device's clipping is put back at the end.
constexpr int kChessSquare = 8;
constexpr COLORREF kChessLight = RGB(255, 255, 255), kChessDark = RGB(204, 204, 204);

// Turns an inclusive rectangle into the half-open form GDI works with: {0, 0, 99, 49} becomes {0,
// 0, 100, 50}, so right minus left gives the true width of 100.
RECT Exclusive(const RECT& r) { return {r.left, r.top, r.right + 1, r.bottom + 1}; }

// The picture at the size asked: a new reference when it has that size already, else a copy
// resized by the kind (or plainly stretched where the kind refuses the picture).
HIMAGE Scaled(HIMAGE image, int width, int height, int kind) {
  // The slot later gives up its image with KIMDeleteImage, so it must hold a reference of its own
  // and not the caller's.
  if (KIMWidth(image) == width && KIMHeight(image) == height) return KIMCreateImageFrom(image, 1);
  if (HIMAGE scaled = KIMNewSizeImageEx(image, width, height, static_cast<WORD>(kind), nullptr)) return scaled;
  return KIMNewSizeImageEx(image, width, height, 0, nullptr);
}

// Staleness is judged by size alone. A different picture of the same size, or another resize kind,
// goes unnoticed unless the caller sets `force`.
void Recache(HIMAGE source, HIMAGE* slot, int width, int height, int kind, bool force) {
  if (!force && *slot && KIMWidth(*slot) == width && KIMHeight(*slot) == height) return;
  // The old copy goes before the new one is made, so a failed resize leaves the slot null, which
  // DrawImageInRect checks.
  KIMDeleteImage(*slot);
  *slot = source ? Scaled(source, width, height, kind) : 0;
}

void FillChessboard(HDC dc, const RECT& area) {
  const HBRUSH light = CreateSolidBrush(kChessLight), dark = CreateSolidBrush(kChessDark);
  for (int y = area.top; y < area.bottom; y += kChessSquare) {
    for (int x = area.left; x < area.right; x += kChessSquare) {
      const RECT square{x, y, x + kChessSquare, y + kChessSquare};
      // Columns and rows are counted from the area's own corner, so the pattern moves with the
      // picture. With left at 10, the square at x = 18 in the top row gives 1 + 0, which is odd
      // and so dark.
      const bool odd = (((x - area.left) / kChessSquare) + ((y - area.top) / kChessSquare)) % 2 != 0;
      FillRect(dc, &square, odd ? dark : light);
    }
  }
  DeleteObject(light);
  DeleteObject(dark);
}

// Adding 127 rounds to the nearest value: 100 at alpha 129 gives 13027 / 255 = 51, where plain
// division would give 50. Alpha 255 leaves the value as it is and alpha 0 gives 0.
uint8_t Premultiply(uint8_t value, uint8_t alpha) { return static_cast<uint8_t>((value * alpha + 127) / 255); }

// Blends the 24-bit picture through the 8-bit mask (both of the destination's size) over what
// the device holds in the destination.
bool BlendThroughMask(HDC dc, HIMAGE picture, HIMAGE mask, const RECT& destination, bool premultiplied) {
  const int width = destination.right - destination.left, height = destination.bottom - destination.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the section's rows run from the top down.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return false;
  const BYTE* colours = KIMGetBits(picture);
  const BYTE* alphas = KIMGetBits(mask);
  const int colourStride = KIMGetScanBytes(picture), alphaStride = KIMGetScanBytes(mask);
  // Rows of 32-bit pixels need no padding, so one pointer can run through the whole section
  // without a row step.
  auto* out = static_cast<uint8_t*>(bits);
  for (int y = 0; y < height; ++y) {
    // The pictures' rows run from the bottom up; the section's from the top down.
    const BYTE* colourRow = colours + static_cast<size_t>(height - 1 - y) * colourStride;
    const BYTE* alphaRow = alphas + static_cast<size_t>(height - 1 - y) * alphaStride;
    for (int x = 0; x < width; ++x, out += 4) {
      const uint8_t alpha = alphaRow[x];
      // AlphaBlend expects colours already multiplied by their alpha. Multiplying premultiplied
      // colours again would darken the half-transparent parts.
      for (int c = 0; c < 3; ++c) out[c] = premultiplied ? colourRow[3 * x + c] : Premultiply(colourRow[3 * x + c], alpha);
      out[3] = alpha;
    }
  }
  const HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(memory, section);
  // The constant alpha of 255 leaves the weighting to the alpha of the single pixels.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL done = AlphaBlend(dc, destination.left, destination.top, width, height, memory, 0, 0, width, height, blend);
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(section);
  return done != FALSE;
}

// SetDIBitsToDevice does not scale, so the picture must already have the destination's size. It
// answers the number of rows set, and 0 counts as failure.
bool DrawPlain(HDC dc, HIMAGE picture, const RECT& destination) {
  const auto* header = reinterpret_cast<BITMAPINFO*>(KIMGetBitmapInfoHeader(picture));
  return header && SetDIBitsToDevice(dc, destination.left, destination.top, destination.right - destination.left,
                                     destination.bottom - destination.top, 0, 0, 0, KIMHeight(picture),
                                     KIMGetBits(picture), header, DIB_RGB_COLORS) != 0;
}

bool DrawMasked(HDC dc, HIMAGE picture, HIMAGE mask, HBRUSH brush, const RECT& destination, bool premultiplied,
                int backgroundKind) {
  // The background has to be in place before the blend reads the device. A kind that is neither
  // the brush nor the device gets the chessboard.
  if (backgroundKind == kDrawOverBrush) {
    FillRect(dc, &destination, brush);
  } else if (backgroundKind != kDrawOverDevice) {
    FillChessboard(dc, destination);
  }
  if (KIMbpp(mask) != 8) return false;
  if (KIMbpp(picture) == 24) return BlendThroughMask(dc, picture, mask, destination, premultiplied);
  // The blend reads three bytes a pixel, so other depths go through a temporary true-colour copy.
  // The cached picture keeps its own depth.
  const HIMAGE colour = KimMakeTrueColor(picture, -1);
  if (!colour) return false;
  const bool done = BlendThroughMask(dc, colour, mask, destination, premultiplied);
  KIMDeleteImage(colour);
  return done;
}

}  // namespace

bool DrawImageInRect(HDC dc, HIMAGE image, HIMAGE mask, HBRUSH brush, const RECT* destination, const RECT* clip,
                     HIMAGE* cacheSlot, HIMAGE* cacheMask, BOOL force, int resampling, int /*colourOptions*/,
                     int /*blowOut*/, BOOL premultiplied, int backgroundKind) {
  if (!dc || !destination || !clip) return false;
  const RECT target = Exclusive(*destination), bounds = Exclusive(*clip);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  bool drawn = true;
  if (!image) {
    FillRect(dc, &bounds, brush);
  } else {
    const HRGN rest = CreateRectRgnIndirect(&bounds), inside = CreateRectRgnIndirect(&target);
    // Taking the target out of the clip leaves the device's content under the picture untouched,
    // which kDrawOverDevice needs for its blend.
    CombineRgn(rest, rest, inside, RGN_DIFF);
    FillRgn(dc, rest, brush);
    DeleteObject(rest);
    DeleteObject(inside);
    const int width = target.right - target.left, height = target.bottom - target.top;
    // An inclusive destination with left 5 and right 4 has width 0: the brush has filled the clip,
    // but the answer is false.
    drawn = width > 0 && height > 0;
    if (drawn) {
      Recache(image, cacheSlot, width, height, resampling, force);
      if (cacheMask) Recache(mask, cacheMask, width, height, resampling, force);
      // The mask takes part only when the caller also gives a slot for its scaled copy; otherwise
      // the picture is drawn plain.
      const HIMAGE scaledMask = cacheMask && mask ? *cacheMask : 0;
      drawn = *cacheSlot && (scaledMask ? DrawMasked(dc, *cacheSlot, scaledMask, brush, target, premultiplied,
                                                     backgroundKind)
                                        : DrawPlain(dc, *cacheSlot, target));
    }
  }
  RestoreDC(dc, saved);
  return drawn;
}
