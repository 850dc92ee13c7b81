// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog's preview drawn fast while the dialog's size changes: the first change of a burst
// switches fast drawing on and starts a one-second timer that the later changes leave running;
// when it fires, the preview draws at full quality again (fitted to its new size) under the wait
// cursor, and the cursor is put back where it stands so that the window under it sets its own
// shape again. The dialog hands its WM_SIZE and WM_TIMER messages on.
#pragma once

#include <functional>
#include <utility>

#include "platform/win/types.h"

class PreviewResizeDelay {
 public:
  static constexpr UINT_PTR kTimer = 1;
  static constexpr UINT kDelayMs = 1000;

  explicit PreviewResizeDelay(std::function<void(BOOL fast)> setFastDrawing)
      : setFastDrawing_(std::move(setFastDrawing)) {}

  // Size changes count from here on; those the dialog makes while it opens do not.
  void Start(HWND dialog) { dialog_ = dialog; }
  // After the dialog's own handling of WM_SIZE.
  void OnSize();
  // The dialog's WM_TIMER: TRUE when it was the delay's timer.
  BOOL OnTimer(WPARAM id);
  BOOL IsRunning() const { return running_; }

 private:
  std::function<void(BOOL)> setFastDrawing_;
  HWND dialog_ = nullptr;
  BOOL running_ = FALSE;
};
