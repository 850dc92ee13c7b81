// SPDX-License-Identifier: GPL-3.0-or-later
// The delayed change message of the slideshow maker's live dialogs: every change restarts a
// one-shot timer of the dialog, and when it runs out the owner's window receives the owner's
// message once, so that a burst of changes gives one repaint.
#pragma once

#include "platform/win/types.h"

class CKmoChangeNotify {
 public:
  static constexpr UINT kTimer = 1000;
  static constexpr UINT kDelay = 250;

  void Set(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Kills the dialog's timer and sets it again.
  static void Restart(HWND dialog);
  // For the dialog's WM_TIMER: kills the timer and sends the message when a window and a
  // message are set. FALSE for other timers.
  bool OnTimer(HWND dialog, WPARAM timer) const;

 private:
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
