// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/pictures/bitmap_static.h"

#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

// Keeps one bitmap resource as a single masked image in an image list and draws it over a plain
// face-coloured background. Setting a bitmap rebuilds the list and repaints at once if a window is
// attached. The list belongs to the object and is freed on replacement and on destruction.
CBitmapStatic::~CBitmapStatic() {
  if (images) ImageList_Destroy(images);
}

void CBitmapStatic::SetBitmap(UINT resourceId, COLORREF maskColour) {
  if (images) ImageList_Destroy(images);
  // Cleared before loading, so a missing or unreadable resource leaves the control empty rather
  // than holding a freed list.
  images = nullptr;
  if (resourceId) {
    const HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId));
    BITMAP info{};
    if (bitmap && GetObjectW(bitmap, sizeof info, &info)) {
      images = ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 0);
      if (images) ImageList_AddMasked(images, bitmap, maskColour);
    }
    // The image list holds its own copy of the pixels, so the loaded bitmap can go.
    if (bitmap) DeleteObject(bitmap);
  }
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

void CBitmapStatic::Paint(HDC target) {
  RECT client{};
  GetClientRect(&client);
  {
    ScopedMemDCBuffer buffer(target, client);
    const HDC dc = buffer.dc();
    FillSolidRect(dc, RECT{client.left, client.top, client.right + 1, client.bottom + 1}, GetSysColor(COLOR_BTNFACE));
    // The list can exist without an image when adding the bitmap failed, hence the count.
    if (images && ImageList_GetImageCount(images) > 0) ImageList_Draw(images, 0, dc, 0, 0, ILD_NORMAL);
  }
}

LRESULT CBitmapStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  return CStatic::WindowProc(message, wParam, lParam);
}
