// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf/acquire_progress.h"

#include <chrono>

#include "klu/shell/shell_helpers.h"
#include "platform/ui/progress.h"
#include "platform/ui/user.h"

namespace {

// The loops ask for every object and image; the queue is handled at most this often, which
// keeps the dialog responsive without spending the run's time in the window layer.
constexpr auto kPumpInterval = std::chrono::milliseconds(30);

}  // namespace

void CAcquireProgressBar::Reset() {
  shown_ = 0;
  if (!progress_.progress) return;
  SendMessageW(progress_.progress, PBM_SETRANGE32, 0, 100);
  SendMessageW(progress_.progress, PBM_SETPOS, 0, 0);
}

void CAcquireProgressBar::Show(int percent) {
  if (percent == shown_) return;
  shown_ = percent;
  if (!progress_.progress) return;
  SendMessageW(progress_.progress, PBM_SETPOS, static_cast<WPARAM>(percent + 1), 0);
  SendMessageW(progress_.progress, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

bool HasAcquireDialog(const AcquireProgress& progress) { return progress.cancelled != nullptr; }

bool PumpAndTestCancel(const AcquireProgress& progress) {
  if (!HasAcquireDialog(progress)) return false;
  static thread_local auto last = std::chrono::steady_clock::time_point{};
  const auto now = std::chrono::steady_clock::now();
  if (now - last >= kPumpInterval) {
    last = now;
    PumpMessages(nullptr, 0, 0);
  }
  return *progress.cancelled;
}

void SetAcquireStatus(const AcquireProgress& progress, const std::wstring& text) {
  if (progress.status) SetWindowTextW(progress.status, text.c_str());
}
