// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's screen capture command: with a run active, the running dialog ends it (and may
// ask for new settings); otherwise, or then, the settings dialog over the browser's folder,
// whose confirmed settings start a run.
#pragma once

#include "klu/acquire/capture/screen_capture_controller.h"
#include "platform/ui/afx/afxwnd.h"

// Hands the last confirmed settings to the controller (the folder `currentFolder`, ending with
// a separator, when they name none) and restarts its numbering at their start.
void ApplyScreenCaptureSettings(CScreenCaptureController& capture, const wchar_t* currentFolder);

// Runs the command for the browser window showing `currentFolder`.
void RunScreenCaptureCommand(CWnd* browser, const wchar_t* currentFolder, CScreenCaptureController& capture);
