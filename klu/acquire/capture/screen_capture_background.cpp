// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/screen_capture_background.h"

#include "klu/acquire/capture/plain_window_class.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/dc.h"
#include "platform/ui/user.h"

BOOL CScreenCaptureBackgroundWnd::CreateOver(const RECT& rect) {
  return CreateEx(WS_EX_TOOLWINDOW, PlainWindowClass(L"KeloScreenCaptureBackground"), kTitle, WS_POPUP | WS_VISIBLE,
                  rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr);
}

LRESULT CScreenCaptureBackgroundWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
  PAINTSTRUCT paint{};
  const HDC dc = ::BeginPaint(m_hWnd, &paint);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const HBRUSH brush = ::CreateSolidBrush(colour_);
  const HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  // With the null pen the fill stops one pixel short of the right and bottom edges; the capture
  // makes the window one pixel wider and higher for that.
  ::Rectangle(dc, 0, 0, client.right, client.bottom);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(brush);
  ::EndPaint(m_hWnd, &paint);
  return 0;
}
