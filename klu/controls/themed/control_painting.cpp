// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/control_painting.h"

#include "platform/gdi/region.h"
#include "platform/ui/user.h"

// Puts the client rectangle into window DC coordinates, clips it out and has the callback paint
// the border that is left. The client rectangle is shifted first, because shifting the window
// rectangle zeroes the origin both need.
void PaintNonClientArea(HWND hwnd, const std::function<void(HDC dc, RECT& window)>& paint) {
  RECT window{}, client{};
  ::GetWindowRect(hwnd, &window);
  ::GetClientRect(hwnd, &client);
  ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  ::OffsetRect(&client, -window.left, -window.top);
  ::OffsetRect(&window, -window.left, -window.top);
  const HDC dc = ::GetWindowDC(hwnd);
  if (!dc) return;
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  paint(dc, window);
  ::ReleaseDC(hwnd, dc);
}
