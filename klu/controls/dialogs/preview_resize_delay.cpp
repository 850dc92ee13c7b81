// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/dialogs/preview_resize_delay.h"

#include "klu/utils/wait_cursor.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

// Merges a burst of size changes into one period of fast drawing, which OnSize opens and OnTimer
// closes; until Start supplies the window, size changes are ignored.
void PreviewResizeDelay::OnSize() {
  if (dialog_ == nullptr || running_) return;
  running_ = TRUE;
  ::SetTimer(dialog_, kTimer, kDelayMs, nullptr);
  setFastDrawing_(TRUE);
}

BOOL PreviewResizeDelay::OnTimer(WPARAM id) {
  if (id != kTimer || !running_) return FALSE;
  ::KillTimer(dialog_, kTimer);
  {
    const WaitCursor wait;
    setFastDrawing_(FALSE);
  }
  POINT cursor{};
  if (::GetCursorPos(&cursor)) ::SetCursorPos(cursor.x, cursor.y);
  // Cleared last, so a size change raised during the redraw above starts no new period.
  running_ = FALSE;
  return TRUE;
}
