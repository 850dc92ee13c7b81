// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/image_drawing.h"

#include <algorithm>
#include <cstdint>

#include "kba/kim_drawing.h"
#include "kba/kim_transparency.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace {

bool Fits(HIMAGE color, HIMAGE alpha) {
  return color && alpha && KIMbpp(color) == 24 && KIMbpp(alpha) == 8 && KIMWidth(color) == KIMWidth(alpha) &&
         KIMHeight(color) == KIMHeight(alpha);
}

// A w x h top-down 32-bit DIB section whose pixel (x, y) is pixel(x, y) of the images.
template <typename Pixel>
HBITMAP Bitmap32(int w, int h, Pixel&& pixel) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* memory = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* out = static_cast<uint8_t*>(memory);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixel(x, y, out + (static_cast<size_t>(y) * w + x) * 4);
  }
  return bitmap;
}

// The bytes of pixel (x, y) counted from the top row of a bottom-up image.
const BYTE* At(HIMAGE image, int x, int y, int bytes_per_pixel) {
  const int row = KIMHeight(image) - 1 - y;
  return KIMGetBits(image) + static_cast<ptrdiff_t>(row) * KIMGetScanBytes(image) + x * bytes_per_pixel;
}

HBITMAP StraightCell(HIMAGE color, HIMAGE alpha, int x0, int w, int h) {
  return Bitmap32(w, h, [&](int x, int y, uint8_t* out) {
    const BYTE* c = At(color, x0 + x, y, 3);
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
    out[3] = *At(alpha, x0 + x, y, 1);
  });
}

}  // namespace

void DrawImage(HDC hdc, int x, int y, HIMAGE image) {
  if (!hdc || !image) return;
  RECT area{x, y, x + KIMWidth(image), y + KIMHeight(image)};
  RECT clip = area;
  KIMStretchBlt(hdc, &area, image, &clip, 2, SRCCOPY, 0);
}

HBITMAP MergeAlphaChannel(HIMAGE color, HIMAGE alpha) {
  if (!Fits(color, alpha)) return nullptr;
  return Bitmap32(KIMWidth(color), KIMHeight(color), [&](int x, int y, uint8_t* out) {
    const BYTE* c = At(color, x, y, 3);
    const unsigned a = *At(alpha, x, y, 1);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(c[i] * a / 255);
    out[3] = static_cast<uint8_t>(a);
  });
}

HBITMAP CreateStripCellBitmap(HIMAGE color, HIMAGE alpha, int n, int w, int h) {
  if (!Fits(color, alpha) || n < 0 || (n + 1) * w > KIMWidth(color) || h > KIMHeight(color)) return nullptr;
  return StraightCell(color, alpha, n * w, w, h);
}

HBITMAP CombineColorAndAlpha(HIMAGE color, HIMAGE alpha) {
  if (!Fits(color, alpha)) return nullptr;
  return StraightCell(color, alpha, 0, KIMWidth(color), KIMHeight(color));
}

void OffsetImageAlpha(HIMAGE image, int amount) {
  const HIMAGE alpha = KIMGetImageTransparentImageEx(image);
  if (!alpha || KIMbpp(alpha) != 8) return;
  for (int y = 0; y < KIMHeight(alpha); ++y) {
    BYTE* row = KIMGetBits(alpha) + static_cast<ptrdiff_t>(y) * KIMGetScanBytes(alpha);
    for (int x = 0; x < KIMWidth(alpha); ++x) {
      if (row[x] != 0) row[x] = static_cast<BYTE>(std::clamp(row[x] + amount, 0, 255));
    }
  }
}

// The grey conversion of the copy belongs to the image operations, which are not part of the
// suite yet: until they are, a dimmed copy keeps its colours and only its alpha changes.
HIMAGE CreateDimmedImage(HIMAGE image, int amount) {
  if (!image) return 0;
  const HIMAGE copy = KimImageDuplicate(image);
  if (copy) OffsetImageAlpha(copy, amount);
  return copy;
}

// The channel mixer and the brightness-contrast step belong to the filters, which are not
// part of the suite yet: until they are, the picture stays as it is.
void AdjustImageSaturationContrast(HIMAGE /*image*/, int /*saturation*/, int /*contrast*/) {}

// The compositing step belongs to the image operations: until they are part of the suite
// the cell is drawn by alpha blending its straight-alpha bitmap, which gives the same result.
void DrawStripImageTransparent(HDC hdc, HIMAGE strip, int n, int x, int y, int cellWidth, int cellHeight) {
  if (!hdc || !strip) return;
  const HIMAGE alpha = KIMGetImageTransparentImageEx(strip);
  const HBITMAP cell = CreateStripCellBitmap(strip, alpha, n, cellWidth, cellHeight);
  if (!cell) return;
  const HBITMAP premultiplied = Bitmap32(cellWidth, cellHeight, [&](int cx, int cy, uint8_t* out) {
    const BYTE* c = At(strip, n * cellWidth + cx, cy, 3);
    const unsigned a = *At(alpha, n * cellWidth + cx, cy, 1);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(c[i] * a / 255);
    out[3] = static_cast<uint8_t>(a);
  });
  DeleteObject(cell);
  if (!premultiplied) return;
  AlphaBlendBitmap(hdc, x, y, cellWidth, cellHeight, premultiplied, 0, 0, 255);
  DeleteObject(premultiplied);
}

// The blur of the halo belongs to the filters, which are not part of the suite yet: until
// they are, only the text is drawn.
void DrawGlowText(HDC hdc, const RECT& rect, const wchar_t* text, HFONT font, UINT format, COLORREF textColor,
                  COLORREF /*haloColor*/, int /*haloTransparency*/, POINT /*offset*/, double /*radius*/) {
  DrawTextInColour(hdc, text, rect, font, format, textColor);
}
