// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/simple_image_preview.h"

#include <algorithm>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Keeps the sizes of the image and of the client area, and works out the drawn size again whenever
// a new image is set or the window is resized. Both paths then invalidate the window, so that
// painting has only to centre and stretch. The image handle is merely stored, so the caller must
// keep the image alive for as long as it is set here.
constexpr wchar_t kClassName[] = L"KeloSimpleImagePreview";

}  // namespace

BOOL CSimpleImagePreviewControl::CreateFromPlaceholder(CWnd* parent, HWND placeholder) {
  if (parent == nullptr || placeholder == nullptr || !RegisterControlClass(kClassName, 0)) return FALSE;
  // The placeholder's rectangle comes in screen coordinates, while a child window is placed
  // relative to its parent, hence the mapping.
  RECT rect{};
  ::GetWindowRect(placeholder, &rect);
  ::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  m_parent = parent;
  if (!CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, parent->m_hWnd, nullptr)) {
    return FALSE;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_clientWidth = client.right, m_clientHeight = client.bottom;
  return TRUE;
}

void CSimpleImagePreviewControl::SetImage(HIMAGE image) {
  m_image = image;
  m_imageWidth = KIMWidth(image), m_imageHeight = KIMHeight(image);
  UpdateShownSize();
  // An image may be set before the window exists; there is nothing to repaint then.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The image's own size when it fits; else the client size narrowed along one side to keep the
// image's proportions.
void CSimpleImagePreviewControl::UpdateShownSize() {
  if (!m_image || m_imageWidth <= 0 || m_imageHeight <= 0) {
    m_shownWidth = m_shownHeight = 0;
    return;
  }
  if (m_clientWidth >= m_imageWidth && m_clientHeight >= m_imageHeight) {
    m_shownWidth = m_imageWidth, m_shownHeight = m_imageHeight;
    return;
  }
  m_shownWidth = m_clientWidth, m_shownHeight = m_clientHeight;
  // d is the width the image would have at full client height. In a 150 x 150 client, a 400 x 600
  // image gives 100, so the width shrinks to 100; a 600 x 400 image gives 225, too wide, so the
  // height becomes 100. An equal d fills the client exactly.
  const int d = m_imageWidth * m_clientHeight / m_imageHeight;
  if (d < m_clientWidth)
    m_shownWidth = d;
  else if (d > m_clientWidth)
    m_shownHeight = m_clientWidth * m_imageHeight / m_imageWidth;
}

void CSimpleImagePreviewControl::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const HDC memory = ::CreateCompatibleDC(dc);
  // The bitmap is made from the target DC because a fresh memory DC holds a monochrome one. The
  // minimum of 1 keeps the size valid when the client area is empty.
  const HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::FillRect(memory, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  if (m_image) {
    // Spare room is split evenly: 100 drawn in 150 starts at 25.
    const int left = std::max(0, (client.right - m_shownWidth) / 2), top = std::max(0, (client.bottom - m_shownHeight) / 2);
    RECT target{left, top, left + m_shownWidth, top + m_shownHeight};
    KIMStretchBlt(memory, &target, m_image, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  }
  ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

LRESULT CSimpleImagePreviewControl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Paint covers the whole client area from its buffer, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      if (PaintControlMessage(m_hWnd, msg, wParam, [this](HDC dc) { Paint(dc); })) return 0;
      break;
    case WM_SIZE:
      m_clientWidth = LOWORD(lParam), m_clientHeight = HIWORD(lParam);
      UpdateShownSize();
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
      break;
    default: break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}
