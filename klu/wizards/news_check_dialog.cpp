// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/news_check_dialog.h"

#include "klu/shell/updater_start.h"
#include "platform/ui/user.h"
#include "platform/com/hresult.h"
#include "platform/win/files.h"

namespace {

// The updater prepared for the news check; a failure when it is refused or the program is
// not there to start.
HRESULT PrepareUpdater(CProcess& process) {
  const HRESULT prepared = PrepareUpdaterProcess(&process, L"checknewmessages", nullptr);
  if (prepared < 0) return prepared;
  return GetFileAttributesW(process.ProgramPath().c_str()) == INVALID_FILE_ATTRIBUTES ? E_FAIL : prepared;
}

}  // namespace

BOOL CKLUAutoupdateCheckForNewMessagesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (PrepareUpdater(m_process) < 0) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_process.Start();
  SetTimer(kPollTimer, kPollPeriod, nullptr);
  return TRUE;
}

LRESULT CKLUAutoupdateCheckForNewMessagesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kPollTimer && !m_process.IsRunning()) {
    KillTimer(kPollTimer);
    EndDialog(IDCANCEL);
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void ShowCheckForNewMessagesDlg() {
  CKLUAutoupdateCheckForNewMessagesDlg dialog;
  dialog.DoModal();
}
