// SPDX-License-Identifier: GPL-3.0-or-later
// The wait note of the message centre's news check: it starts the updater program to fetch new
// messages and stays up until that program has ended, polling it once a second.
#pragma once

#include "klu/utils/process.h"
#include "platform/ui/afx/afxdlg.h"

class CKLUAutoupdateCheckForNewMessagesDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 40002;
  static constexpr UINT_PTR kPollTimer = 4931;
  static constexpr UINT kPollPeriod = 1000;

  // The updater's handles close with the dialog; the updater itself goes on.
  CKLUAutoupdateCheckForNewMessagesDlg() : CDialog(kTemplate, nullptr) {}

  BOOL OnInitDialog() override;
  const CProcess& Updater() const { return m_process; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CProcess m_process;
};

// Runs the note over the application's main window until the updater has ended.
void ShowCheckForNewMessagesDlg();
