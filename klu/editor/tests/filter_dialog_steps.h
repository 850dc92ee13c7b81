// SPDX-License-Identifier: GPL-3.0-or-later
// How the editor's tests act on a modal filter dialog the code under test opens: once it is the
// active window, from the idle loop of the host.
#pragma once

#include <chrono>
#include <functional>

#include "klu/filters/filter_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace filter_dialog_steps {

// Runs the action on the modal filter dialog once it is the active window (for at most a
// minute).
inline void WhenModalFilterDialog(const std::function<void(CFilterDialog2&)>& action,
                                  std::chrono::steady_clock::time_point deadline =
                                      std::chrono::steady_clock::now() + std::chrono::minutes(1)) {
  kp::ui::null_host::WhenIdle([action, deadline] {
    auto* dialog = dynamic_cast<CFilterDialog2*>(CWnd::FromHandlePermanent(GetActiveWindow()));
    if (dialog == nullptr || dialog->IsLiveMode()) {
      if (std::chrono::steady_clock::now() < deadline) WhenModalFilterDialog(action, deadline);
      return;
    }
    action(*dialog);
  });
}

// Presses the button of the modal filter dialog once it is the active window.
inline void PressInFilterDialog(int button) {
  WhenModalFilterDialog([button](CFilterDialog2& dialog) { Press(dialog.m_hWnd, button); });
}

}  // namespace filter_dialog_steps
