// SPDX-License-Identifier: GPL-3.0-or-later
// A plain window of the host for the tests to draw, show views and edit on.
#pragma once

#include "platform/ui/user.h"

namespace vexport::test {

// A visible pop-up window of the size at the screen's corner, its messages handled by default;
// null when it cannot be made.
inline HWND MakeTestWindow(int width, int height) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.lpszClassName = L"VexportTestWindow";
  RegisterClassExW(&window_class);
  return CreateWindowExW(0, L"VexportTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                         nullptr, nullptr);
}

}  // namespace vexport::test
