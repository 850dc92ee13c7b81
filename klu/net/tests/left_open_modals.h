// SPDX-License-Identifier: GPL-3.0-or-later
// A guard for the headless tests that answer a modal window through idle actions: when the
// test's own answers are used up and a modal window still waits, the guard's actions note a
// failure and end the active window, so that the test fails instead of waiting for ever.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

class LeftOpenModals {
 public:
  // Queue after the test's own idle actions; `ends` windows at most (a question and its dialog).
  explicit LeftOpenModals(int ends = 3) {
    for (int i = 0; i < ends; ++i) {
      kp::ui::null_host::WhenIdle([over = over_] {
        if (*over) return;
        const HWND active = ::GetActiveWindow();
        if (active == nullptr) return;
        ADD_FAILURE() << "a modal window still waited once the test's answers were used up";
        ::EndDialog(active, IDCANCEL);
      });
    }
  }
  // The modal part of the test is over: the guard's actions, run later, do nothing.
  ~LeftOpenModals() { *over_ = true; }
  LeftOpenModals(const LeftOpenModals&) = delete;
  LeftOpenModals& operator=(const LeftOpenModals&) = delete;

 private:
  std::shared_ptr<bool> over_ = std::make_shared<bool>(false);
};
