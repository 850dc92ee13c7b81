// SPDX-License-Identifier: GPL-3.0-or-later
// The browser made inside a real-window program's frame, filling its client area.
#pragma once

#include <stdexcept>

#include "klu/browser/browser_frame.h"
#include "klu/tests/window_program.h"

namespace window_program {

// Makes the frame as CreateFrameWindow does and the browser inside it, filling its client
// area; throws when either cannot be made.
inline void CreateBrowserInFrame(CWnd& frame, CKluBrowser& browser, const wchar_t* title, POINT place, SIZE size) {
  CreateFrameWindow(frame, title, place, size);
  if (!browser.CreateIn(&frame, 1)) throw std::runtime_error("the browser window was not made");
  RECT client{};
  frame.GetClientRect(&client);
  browser.SetWindowPos(nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
}

}  // namespace window_program
