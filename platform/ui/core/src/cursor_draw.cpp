// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing icons and cursors on a DC from their 32-bit pixels.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/sysmetrics.h"
#include "platform/win/errors.h"

namespace {

// The kinds of picture DrawIconEx makes of an icon's pixels.
enum class Layer { kBlended, kMask, kColours };

uint32_t Premultiplied(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  const auto scale = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
  return (alpha << 24) | (scale((pixel >> 16) & 0xFF) << 16) | (scale((pixel >> 8) & 0xFF) << 8) | scale(pixel & 0xFF);
}

uint32_t LayerPixel(uint32_t pixel, Layer layer) {
  switch (layer) {
    case Layer::kBlended: return Premultiplied(pixel);
    case Layer::kMask: return (pixel >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
    case Layer::kColours: return pixel | 0xFF000000u;
  }
  return pixel;
}

// A 32-bit top-down DIB section; its bits through `bits`.
HBITMAP TopDown32(int width, int height, uint32_t** bits) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* memory = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  *bits = static_cast<uint32_t*>(memory);
  return bitmap;
}

// The icon's pixels made into one layer.
HBITMAP LayerBitmap(const kp::ui::CursorImage& image, Layer layer) {
  uint32_t* bits = nullptr;
  const HBITMAP bitmap = TopDown32(image.width, image.height, &bits);
  if (!bitmap) return nullptr;
  std::transform(image.pixels.begin(), image.pixels.end(), bits, [layer](uint32_t p) { return LayerPixel(p, layer); });
  return bitmap;
}

bool DrawLayer(HDC dc, const RECT& to, const kp::ui::CursorImage& image, Layer layer, DWORD rop) {
  const HBITMAP bitmap = LayerBitmap(image, layer);
  if (!bitmap) return false;
  bool drawn = false;
  {
    const kp::gdi::BitmapDC source(bitmap);
    const int width = to.right - to.left, height = to.bottom - to.top;
    if (layer == Layer::kBlended) {
      const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      drawn = AlphaBlend(dc, to.left, to.top, width, height, source.Get(), 0, 0, image.width, image.height, blend);
    } else {
      drawn = StretchBlt(dc, to.left, to.top, width, height, source.Get(), 0, 0, image.width, image.height, rop);
    }
  }
  DeleteObject(bitmap);
  return drawn;
}

bool DrawLayers(HDC dc, const RECT& to, const kp::ui::CursorImage& image, UINT flags) {
  if ((flags & DI_NORMAL) == DI_NORMAL) return DrawLayer(dc, to, image, Layer::kBlended, 0);
  if (flags & DI_MASK) return DrawLayer(dc, to, image, Layer::kMask, SRCAND);
  return DrawLayer(dc, to, image, Layer::kColours, SRCCOPY);
}

// Draws over the brush in a bitmap of the target's size, then copies the bitmap in one step.
bool DrawOffScreen(HDC dc, const RECT& to, const kp::ui::CursorImage& image, HBRUSH brush, UINT flags) {
  const int width = to.right - to.left, height = to.bottom - to.top;
  uint32_t* bits = nullptr;
  const HBITMAP buffer = TopDown32(width, height, &bits);
  if (!buffer) return false;
  bool drawn = false;
  {
    const kp::gdi::BitmapDC off(buffer);
    const RECT all{0, 0, width, height};
    FillRect(off.Get(), &all, brush);
    drawn = DrawLayers(off.Get(), all, image, flags) && BitBlt(dc, to.left, to.top, width, height, off.Get(), 0, 0, SRCCOPY);
  }
  DeleteObject(buffer);
  return drawn;
}

}  // namespace

extern "C" KPLATFORM_API BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                                         UINT /*istepIfAniCur*/, HBRUSH hbrFlickerFreeDraw, UINT diFlags) {
  kp::ui::CursorImage image;
  if (!hdc || !kp::ui::GetCursorImage(hIcon, &image)) {
    SetLastError(ERROR_INVALID_ICON_HANDLE);
    return FALSE;
  }
  if (!(diFlags & DI_NORMAL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // System cursors have no pixels of their own: the host draws them.
  if (image.pixels.empty()) return TRUE;
  const bool standard = (diFlags & DI_DEFAULTSIZE) != 0;
  if (cxWidth == 0) cxWidth = standard ? GetSystemMetrics(SM_CXICON) : image.width;
  if (cyWidth == 0) cyWidth = standard ? GetSystemMetrics(SM_CYICON) : image.height;
  const RECT to{xLeft, yTop, xLeft + cxWidth, yTop + cyWidth};
  const bool drawn = hbrFlickerFreeDraw ? DrawOffScreen(hdc, to, image, hbrFlickerFreeDraw, diFlags)
                                        : DrawLayers(hdc, to, image, diFlags);
  return drawn ? TRUE : FALSE;
}

extern "C" KPLATFORM_API BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
