// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/progress/window_placement.h"

#include "platform/ui/user.h"

// Centres a window over another's client area, working in screen coordinates because client
// coordinates start at the parent's own corner.
void CentreOverClientArea(HWND window, HWND parent) {
  if (!window || !parent) return;
  RECT client{}, own{};
  ::GetClientRect(parent, &client);
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  ::ClientToScreen(parent, &corners[0]);
  ::ClientToScreen(parent, &corners[1]);
  ::GetWindowRect(window, &own);
  // With a client area of 100..700 and a width of 200, left is 400 - 100 = 300.
  const int width = own.right - own.left, height = own.bottom - own.top;
  ::SetWindowPos(window, nullptr, (corners[0].x + corners[1].x) / 2 - width / 2,
                 (corners[0].y + corners[1].y) / 2 - height / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
