// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing icons and cursors on a DC from their 32-bit pixels.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/core/src/bitmap_pixels.h"
#include "platform/ui/cursor.h"
#include "platform/ui/sysmetrics.h"
#include "platform/win/errors.h"

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The icon's mask (black where opaque) or its colours, opaque, stretched over `to` with `rop`.
bool DrawOpaqueLayer(HDC dc, const RECT& to, const kp::ui::CursorImage& image, bool mask, DWORD rop) {
  std::vector<uint32_t> layer(image.pixels.size());
  // For the mask, alpha 0 gives white and any other alpha gives black. Combined by SRCAND, white
  // leaves the target as it was and black clears it. For colours the alpha is forced to 0xFF, so
  // transparent pixels are copied too.
  std::transform(image.pixels.begin(), image.pixels.end(), layer.begin(), [mask](uint32_t p) {
    if (mask) return (p >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
    return p | 0xFF000000u;
  });
  const HBITMAP bitmap = kp::ui::MakeBitmap32(image.width, image.height, layer.data());
  if (!bitmap) return false;
  bool drawn = false;
  {
    // The inner scope ends the source DC before the bitmap is deleted, since GDI does not delete a
    // bitmap that is still selected into a DC.
    const kp::gdi::BitmapDC source(bitmap);
    drawn = StretchBlt(dc, to.left, to.top, Width(to), Height(to), source.Get(), 0, 0, image.width, image.height, rop);
  }
  DeleteObject(bitmap);
  return drawn;
}

bool DrawLayers(HDC dc, const RECT& to, const kp::ui::CursorImage& image, UINT flags) {
  // DI_NORMAL is DI_MASK and DI_IMAGE together, hence the comparison with the whole value. Both
  // bits blend by alpha; one alone draws just that layer.
  if ((flags & DI_NORMAL) == DI_NORMAL) {
    return kp::ui::BlendPixels(dc, to, image.pixels.data(), image.width, image.height, image.width);
  }
  if (flags & DI_MASK) return DrawOpaqueLayer(dc, to, image, true, SRCAND);
  return DrawOpaqueLayer(dc, to, image, false, SRCCOPY);
}

// Draws over the brush in a bitmap of the target's size, then copies the bitmap in one step.
bool DrawOffScreen(HDC dc, const RECT& to, const kp::ui::CursorImage& image, HBRUSH brush, UINT flags) {
  // The buffer has its own origin, so the layers are drawn at (0, 0) and only the final copy uses
  // the target position. The target is not touched until the picture is complete, which avoids
  // flicker.
  const HBITMAP buffer = kp::ui::MakeBitmap32(Width(to), Height(to), nullptr);
  if (!buffer) return false;
  bool drawn = false;
  {
    const kp::gdi::BitmapDC off(buffer);
    const RECT all{0, 0, Width(to), Height(to)};
    FillRect(off.Get(), &all, brush);
    drawn = DrawLayers(off.Get(), all, image, flags) &&
            BitBlt(dc, to.left, to.top, Width(to), Height(to), off.Get(), 0, 0, SRCCOPY);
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
  // At least one of the mask and image bits must be set, otherwise there is no layer to draw.
  if (!(diFlags & DI_NORMAL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // System cursors have no pixels of their own: the host draws them.
  if (image.pixels.empty()) return TRUE;
  const bool standard = (diFlags & DI_DEFAULTSIZE) != 0;
  // Width and height are settled separately, and only a zero is replaced: by the system icon size
  // with DI_DEFAULTSIZE, else by the image's own size. A 48-pixel image with cxWidth 0 and no such
  // flag is drawn 48 wide.
  if (cxWidth == 0) cxWidth = standard ? GetSystemMetrics(SM_CXICON) : image.width;
  if (cyWidth == 0) cyWidth = standard ? GetSystemMetrics(SM_CYICON) : image.height;
  const RECT to{xLeft, yTop, xLeft + cxWidth, yTop + cyWidth};
  const bool drawn = hbrFlickerFreeDraw ? DrawOffScreen(hdc, to, image, hbrFlickerFreeDraw, diFlags)
                                        : DrawLayers(hdc, to, image, diFlags);
  return drawn ? TRUE : FALSE;
}

extern "C" KPLATFORM_API BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  // The zero sizes together with DI_DEFAULTSIZE stretch the icon to the system icon size, whatever
  // its own size is.
  return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
