// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of the first start's steps and of the carry-over of older data: titled
// "progress" (text 30084), shown only when there is a step.
#pragma once

#include "klu/dialogs/progress/browse_progress.h"
#include "klu/shell/shell_helpers.h"

class StepsProgress {
 public:
  static constexpr UINT kTitle = 30084;

  explicit StepsProgress(int steps) {
    if (steps == 0) return;
    progress_.CreateWithTitle(nullptr, kTitle);
    progress_.SetRange(steps);
    progress_.ShowWindow(SW_SHOW);
    shown_ = true;
  }
  ~StepsProgress() {
    if (shown_) progress_.DestroyWindow();
  }
  StepsProgress(const StepsProgress&) = delete;
  StepsProgress& operator=(const StepsProgress&) = delete;
  void Step(UINT textId) {
    if (shown_) progress_.StepWithTextW(LoadText(textId).c_str());
  }
  // The window, or null while no step is shown.
  CBrowseProgress* Window() { return shown_ ? &progress_ : nullptr; }
  // Whether the user pressed Cancel.
  bool Cancelled() const { return shown_ && progress_.IsCancelled(); }

 private:
  CBrowseProgress progress_;
  bool shown_ = false;
};
