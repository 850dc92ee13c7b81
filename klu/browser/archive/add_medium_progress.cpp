// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/archive/add_medium_progress.h"

#include <cmath>

#include "platform/ui/afx/afxapp.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

// Shows how far the archive has got while it reads a medium, and passes the user's cancelling back
// to it. The archive calls Callback, which finds the dialog through the record's user value and
// hands over to Show; that creates the window on first use, fills it in and pumps the waiting
// messages. Cancel, Escape and the loss of the window all end in m_bCancelled, which the next
// answer to the archive reports.
CString FormatDuration(float seconds) {
  // Zero and negative times show as 00:00:00. For example, 3725.6 seconds round to 3726 and give
  // 01:02:06.
  const int whole = seconds > 0 ? static_cast<int>(std::lround(seconds)) : 0;
  CString text;
  text.Format(L"%02i:%02i:%02i", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

CAddMediumProgressDialog::~CAddMediumProgressDialog() { End(); }

BOOL CAddMediumProgressDialog::Callback(tagKdaArchiveProgress* progress) {
  auto* dialog = reinterpret_cast<CAddMediumProgressDialog*>(progress != nullptr ? progress->user : 0);
  if (dialog == nullptr) return FALSE;
  // The two answers are opposites: Show says whether to go on, the archive wants to know whether
  // to stop.
  return dialog->Show(*progress) ? FALSE : TRUE;
}

BOOL CAddMediumProgressDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The picture takes the place of its hidden placeholder.
  if (CWnd* placeholder = GetDlgItem(kPreviewId)) {
    CRect place;
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
    placeholder->ShowWindow(SW_HIDE);
    m_preview.Create(this, place);
  }
  m_bar.SubclassDlgItem(kBarId, this);
  return TRUE;
}

BOOL CAddMediumProgressDialog::Show(const tagKdaArchiveProgress& progress) {
  // Without this test, a call after cancelling would go on to use a window that is already
  // destroyed.
  if (m_bCancelled) return FALSE;
  if (!m_bCreated) {
    // If the window cannot be made, the reading goes on without it and the next call tries again.
    // m_bCreated is set only after success, so a failed creation does not count as cancelling in
    // WindowProc.
    if (!Create(kTemplate, m_pOwner)) return TRUE;
    m_bCreated = TRUE;
    ShowWindow(SW_SHOW);
    m_bar.SetRange32(0, progress.fileTotal);
  }
  if (progress.preview != 0) m_preview.SetImage(progress.preview, TRUE, TRUE);
  CString count;
  count.Format(L"%i / %i", progress.filesDone, progress.fileTotal);
  SetDlgItemText(kCountId, count);
  SetDlgItemText(kFileNameId, progress.fileName != nullptr ? progress.fileName : L"");
  SetDlgItemText(kElapsedId, FormatDuration(progress.elapsedSeconds));
  SetDlgItemText(kRemainingId, FormatDuration(progress.secondsRemaining));
  m_bar.SetPos(progress.filesDone);
  UpdateWindow();
  PumpMessages();
  return !m_bCancelled;
}

void CAddMediumProgressDialog::PumpMessages() {
  MSG message{};
  while (!m_bCancelled && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The quit message is posted again for the outer message loop, which would otherwise never see
    // it.
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
      OnCancel();
      return;
    }
    CWinThread* thread = AfxGetApp();
    if (thread == nullptr || !thread->PreTranslateMessage(&message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

void CAddMediumProgressDialog::OnCancel() {
  m_bCancelled = TRUE;
  End();
}

void CAddMediumProgressDialog::End() {
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

LRESULT CAddMediumProgressDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // However the window goes, the reading stops with it.
  if (message == WM_DESTROY) m_bCancelled = m_bCancelled || m_bCreated;
  return CDialog::WindowProc(message, wParam, lParam);
}
