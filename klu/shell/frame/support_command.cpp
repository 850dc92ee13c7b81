// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's support command: the support dialog, modal over the frame.
#include "klu/shell/frame/main_frame.h"
#include "klu/wizards/support_dialog.h"

void CMainFrame::ShowSupportDialog() {
  CMSgCenterHotlineDlg dialog(this);
  dialog.DoModal();
}
