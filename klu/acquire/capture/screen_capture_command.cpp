// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/screen_capture_command.h"

#include "klu/acquire/capture/screen_capture_dialog.h"
#include "klu/acquire/capture/screen_capture_running_dialog.h"

// Leads from the dialogs to a started capture run. An active run has to be stopped first and goes
// on to the settings only when the user wants to change them; cancelling either dialog ends the
// command.
void ApplyScreenCaptureSettings(CScreenCaptureController& capture, const wchar_t* currentFolder) {
  capture.SetSettings(LoadLastUsedScreenCaptureSettings(currentFolder));
  capture.RestartCounter();
}

void RunScreenCaptureCommand(CWnd* browser, const wchar_t* currentFolder, CScreenCaptureController& capture) {
  bool newSettings = false;
  if (capture.IsRunning()) {
    CScreenCaptureRunning running(browser);
    if (running.DoModal() != IDOK) return;
    capture.Stop();
    if (!running.changeSettings) return;
    newSettings = true;
  }
  CScreenCaptureDlg dialog(browser, currentFolder, capture);
  if (dialog.DoModal() != IDOK) return;
  // Must come before Start, which already uses the settings for its timer and hot keys.
  ApplyScreenCaptureSettings(capture, currentFolder);
  // A run that follows new settings keeps the owner of the run before it.
  if (!newSettings && browser) capture.SetOwnerWindow(browser->m_hWnd);
  capture.Start();
}
