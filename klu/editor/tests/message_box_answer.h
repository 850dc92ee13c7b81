// SPDX-License-Identifier: GPL-3.0-or-later
// A message box answered on the headless host once it waits for input.
#pragma once

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"

// Once the next message box is open: its message into `text`, when given, then the button
// pressed.
inline void AnswerNextBox(int button, std::wstring* text) {
  kp::ui::null_host::WhenIdle([button, text] {
    const HWND box = GetActiveWindow();
    if (text != nullptr) *text = BoxText(box);
    SendDlgItemMessageW(box, button, BM_CLICK, 0, 0);
  });
}
