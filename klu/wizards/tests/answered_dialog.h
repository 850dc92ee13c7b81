// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a modal dialog on the headless host: the steps read and change it once it waits for
// input, then it ends with the command given.
#pragma once

#include <functional>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"

inline INT_PTR AnswerDialog(CDialog& dialog, const std::function<void()>& steps, UINT end) {
  kp::ui::null_host::WhenIdle([&dialog, steps, end] {
    steps();
    dialog.PostMessage(WM_COMMAND, end, 0);
  });
  return dialog.DoModal();
}
