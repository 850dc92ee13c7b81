// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/image_painting.h"

#include "kba/kim_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"

// Fills the bands around the picture first, then stretches the image into its own rectangle, or
// fills that with the brush when there is no image. With client 0,0,100,80 and image 10,20,90,60,
// the top and bottom bands are 100 by 20 and the side bands 10 by 40, so no pixel is painted
// twice.
void PaintImageWithBackground(HDC dc, HIMAGE image, HBRUSH background, const RECT& imageRect, const RECT& clientRect,
                              int quality) {
  // The four bands around the picture; empty ones draw nothing.
  const RECT bands[] = {
      {clientRect.left, clientRect.top, clientRect.right, imageRect.top},
      {clientRect.left, imageRect.bottom, clientRect.right, clientRect.bottom},
      {clientRect.left, imageRect.top, imageRect.left, imageRect.bottom},
      {imageRect.right, imageRect.top, clientRect.right, imageRect.bottom},
  };
  for (const RECT& band : bands) {
    if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, background);
  }
  if (!image) {
    FillRect(dc, &imageRect, background);
    return;
  }
  const int oldMode = SetStretchBltMode(dc, quality > 0 ? HALFTONE : COLORONCOLOR);
  RECT destination = imageRect;
  KIMStretchBlt(dc, &destination, image, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 1);
  // The caller's device context gets its previous stretch mode back.
  SetStretchBltMode(dc, oldMode);
}
