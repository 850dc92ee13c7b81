// SPDX-License-Identifier: GPL-3.0-or-later
// Shown by the screen capture command while a run is active: OK or the end button ends the run,
// the settings button ends it and asks for new settings, Cancel lets it go on.
#pragma once

#include "platform/ui/afx/afxdlg.h"

class CScreenCaptureRunning : public CDialog {
 public:
  static constexpr UINT kTemplate = 3293;
  static constexpr int kEndId = 22148, kNewSettingsId = 22149;

  explicit CScreenCaptureRunning(CWnd* parent) : CDialog(kTemplate, parent) {}

  // Set when the user asked for new settings.
  int changeSettings = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
