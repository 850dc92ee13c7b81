// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/image_button.h"

#include "kba/kim_drawing.h"
#include "kba/kim_icm.h"
#include "kba/kim_transparency.h"
#include "kbadlgs/library/library_helpers.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFF;

// The image composed over white through its transparency, or 0 when that cannot be made.
HIMAGE DisplayCopy(HIMAGE image) {
  int owned = 0;
  const HIMAGE alpha = KimGetTransparencyAsAlpha(image, 0, &owned);
  HIMAGE mask = 0;
  const HIMAGE copy = KimDisplayTransparentImageEx(image, alpha, mask, kWhite, 0);
  if (mask) KIMDeleteImage(mask);
  if (alpha && owned) KIMDeleteImage(alpha);
  return copy;
}

}  // namespace

CBmpButton::~CBmpButton() {
  if (picture) KIMDeleteImage(picture);
  if (memoryDC) {
    ::SelectObject(memoryDC, previousBitmap);
    ::DeleteDC(memoryDC);
  }
  if (memoryBitmap) ::DeleteObject(memoryBitmap);
}

void CBmpButton::Render() {
  const RECT all{0, 0, width, height};
  ::FillRect(memoryDC, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  if (picture) DrawImageFitted(memoryDC, picture, &all);
}

void CBmpButton::SetImage(HIMAGE image) {
  if (picture) KIMDeleteImage(picture);
  picture = 0;
  if (image) {
    if (KIMIsImageTransparent(image)) picture = DisplayCopy(image);
    if (!picture) picture = KIMCreateImageFrom(image, 1);
    if (picture) KimICMConvertImageToSpace(picture, static_cast<DWORD>(0));
  }
  if (!memoryBitmap) return;
  Render();
  Invalidate();
}

void CBmpButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  RECT client{};
  GetClientRect(&client);
  if (firstPaint) {
    width = client.right;
    height = client.bottom;
    if (!memoryDC) memoryDC = ::CreateCompatibleDC(draw->hDC);
    if (!memoryBitmap) memoryBitmap = ::CreateCompatibleBitmap(draw->hDC, width, height);
    if (!memoryDC || !memoryBitmap) return;
    previousBitmap = ::SelectObject(memoryDC, memoryBitmap);
    Render();
    firstPaint = FALSE;
  }
  if (bHideWhenEmpty && !picture) return;
  ::BitBlt(draw->hDC, 0, 0, width, height, memoryDC, 0, 0, SRCCOPY);
}
