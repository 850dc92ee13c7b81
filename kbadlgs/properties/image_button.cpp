// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/image_button.h"

#include "kba/kim_icm.h"
#include "kbadlgs/library/library_helpers.h"
#include "klu/utils/image_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFF;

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
    picture = CreateTransparentDisplayCopy(image, kWhite);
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
