// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/screen_capture_running_dialog.h"

#include "platform/ui/user.h"

// Both buttons end the dialog with IDOK, so the caller must read changeSettings to learn whether
// new settings were asked for.
BOOL CScreenCaptureRunning::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if ((id == kEndId || id == kNewSettingsId) && HIWORD(wParam) == BN_CLICKED) {
    changeSettings = id == kNewSettingsId ? 1 : changeSettings;
    EndDialog(IDOK);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
