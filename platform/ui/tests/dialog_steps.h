// SPDX-License-Identifier: GPL-3.0-or-later
// How the tests of a modal dialog on the headless host work it: steps queued before the dialog
// opens run one at a time whenever its loop waits, each given the open dialog, so that input
// injected there is read by the loop as a user's would be.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

// The open dialog: the last top-level window made that holds the item; null for none.
inline HWND OpenDialogHolding(int item) {
  HWND dialog = nullptr;
  for (const HWND window : kp::ui::null_host::TopLevelWindows()) {
    if (GetDlgItem(window, item)) dialog = window;
  }
  return dialog;
}

// Queues a step for the next wait of the dialog's loop, the dialog known by its item; a failure
// when no such dialog is open by then.
inline void WhenDialogWaits(int item, std::function<void(HWND)> step) {
  kp::ui::null_host::WhenIdle([item, step = std::move(step)] {
    const HWND dialog = OpenDialogHolding(item);
    if (!dialog) return ADD_FAILURE() << "the dialog is not open";
    step(dialog);
  });
}

// A step that sends the dialog the help request (WM_HELP) of one of its controls; `help` holds
// the request as the dialog's procedure leaves it.
inline std::function<void(HWND)> HelpRequestOf(int control, HELPINFO& help) {
  return [control, &help](HWND dialog) {
    help.cbSize = sizeof help;
    help.iCtrlId = control;
    SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  };
}
