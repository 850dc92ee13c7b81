// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a command opens the printers' set-up dialog: the dialog that is active once the
// command's loop is idle shows the paper list and the paper turn, and is cancelled.
#pragma once

#include <functional>

#include "platform/ui/host_null.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/user.h"

inline bool OpensPrintSetUp(const std::function<void()>& command) {
  bool setup = false;
  kp::ui::null_host::WhenIdle([&setup] {
    const HWND dialog = GetActiveWindow();
    setup = GetDlgItem(dialog, kPrintPaperComboId) != nullptr && GetDlgItem(dialog, kPrintLandscapeId) != nullptr;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  command();
  return setup;
}
