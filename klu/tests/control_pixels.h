// SPDX-License-Identifier: GPL-3.0-or-later
// Pixels for the tests of the suite's own controls: what a drawing leaves in a memory bitmap,
// and what a control paints through WM_PRINTCLIENT, read row by row over a rectangle.
#pragma once

#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace control_pixels {

template <typename Draw>
std::vector<COLORREF> PixelsAfter(SIZE bitmapSize, const RECT& area, Draw draw) {
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, bitmapSize.cx, bitmapSize.cy);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  draw(dc);
  std::vector<COLORREF> out;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) out.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return out;
}

inline std::vector<COLORREF> PrintedPixels(HWND window, const RECT& area) {
  RECT client{};
  GetClientRect(window, &client);
  return PixelsAfter(SIZE{client.right, client.bottom}, area, [&](HDC dc) {
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
  });
}

}  // namespace control_pixels
