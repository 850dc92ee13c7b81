// SPDX-License-Identifier: GPL-3.0-or-later
// What the acquisition dialog hands to its long runs: its cancel flag and message queue, its
// progress bar and its status text. Each may be absent.
#pragma once

#include <string>

#include "platform/win/types.h"

// The status lines of the runs: the file being read (%s) and the count of files written (%d).
constexpr unsigned kAcquireExtractingText = 30008;
constexpr unsigned kAcquireWrittenText = 30010;

struct AcquireProgress {
  HWND dialog = nullptr;                     // whose waiting messages are handled during the run
  const volatile bool* cancelled = nullptr;  // the dialog's cancel flag; null without a dialog
  HWND progress = nullptr;                   // a progress bar
  HWND status = nullptr;                     // a static text
};

// Keeps the progress bar at a percentage, sending a change as the value plus one and then the
// value, so that the bar's animation shows the new position at once.
class CAcquireProgressBar {
 public:
  explicit CAcquireProgressBar(const AcquireProgress& progress) : progress_(progress) {}
  // Range 0 to 100 and position 0.
  void Reset();
  void Show(int percent);
  int Shown() const { return shown_; }

 private:
  const AcquireProgress& progress_;
  int shown_ = -1;
};

// Handles the waiting messages (when there is a dialog) and answers whether the user cancelled.
bool PumpAndTestCancel(const AcquireProgress& progress);
bool HasAcquireDialog(const AcquireProgress& progress);
void SetAcquireStatus(const AcquireProgress& progress, const std::wstring& text);
