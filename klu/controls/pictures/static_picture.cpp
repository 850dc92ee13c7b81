// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/pictures/static_picture.h"

#include "kba/kim_drawing.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

// Stretches one image over the control, with ownership fixed for life by the constructor argument.
// Both setters end in the same step, which stores the handle and asks for a repaint without
// forcing it; they differ in whether the old image may be deleted. The destructor follows the same
// ownership rule.
CImage::CImage(BOOL imageNotOwned) : imageNotOwned(imageNotOwned) {}

CImage::~CImage() {
  if (image && !imageNotOwned) KIMDeleteImage(image);
}

void CImage::SetImage(HIMAGE newImage) {
  // Setting the image already shown must not delete it, since the same handle is stored again.
  if (image && !imageNotOwned && image != newImage) KIMDeleteImage(image);
  ReplaceImage(newImage);
}

void CImage::ReplaceImage(HIMAGE newImage) {
  image = newImage;
  if (m_hWnd) Invalidate(TRUE);
}

void CImage::Paint(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  if (image) {
    RECT destination = client, clip = client;
    KIMStretchBlt(dc, &destination, image, &clip, KIM_DRAW_WHOLE, drawWithAnd ? SRCAND : SRCCOPY, 1);
  } else {
    // The face colour reaches the last row and column too.
    ::FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  }
}

LRESULT CImage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (closeParentOnInput) {
        // Posted rather than sent, so this control finishes handling the input before the close
        // can destroy the parent and the control with it.
        if (CWnd* parent = GetParent()) parent->PostMessage(WM_CLOSE);
      }
      break;
    default:
      break;
  }
  return CStatic::WindowProc(message, wParam, lParam);
}
