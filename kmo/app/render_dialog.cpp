// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/render_dialog.h"

#include "platform/ui/afx/afxprogress.h"
#include "platform/ui/dialog.h"
#include "platform/ui/progress.h"
#include "platform/ui/user.h"

// Runs an encoder behind a modal window and turns its notices into window updates and a result
// code. OnInitDialog gives the encoder the project and this window before starting it; the encoder
// reports through kNotifyMessage, which WindowProc unpacks for OnEncoderNotify. A finished or
// stopped state closes the window, so cancelling only requests the stop.
CKmoRenderDlg::CKmoRenderDlg(CWnd* parent)
    : CDialog(kTemplate, parent), m_pEncoder(new CKmoAVSEncoder_External_MPEG2ENC) {}

CKmoRenderDlg::~CKmoRenderDlg() {
  // The encoder holds this window's handle and the project, so it is stopped before the reference
  // is given up.
  m_pEncoder->StopAndWait(TRUE);
  m_pEncoder->Release();
}

BOOL CKmoRenderDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Kept so that WM_DESTROY can put the user's title back, whatever index the run leaves behind.
  if (m_pProject) m_nSavedTitle = m_pProject->iCurrentSlideshow;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
  ::SendDlgItemMessageW(m_hWnd, kBarId, PBM_SETRANGE32, 0, 100);
  m_pEncoder->SetProject(m_pProject);
  m_pEncoder->m_hNotifyWnd = m_hWnd;
  m_pEncoder->m_nNotifyMsg = kNotifyMessage;
  m_pEncoder->Start(FALSE);
  return TRUE;
}

void CKmoRenderDlg::OnCancel() {
  m_pEncoder->Stop();
  m_hrResult = E_ABORT;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
}

void CKmoRenderDlg::OnEncoderNotify(UINT code, UINT_PTR value) {
  if (code == NC_STATE && value == ST_RUNNING) {
    const HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    ::EnableWindow(cancel, TRUE);
    ::SendMessageW(m_hWnd, DM_SETDEFID, IDCANCEL, 0);
    ::SetFocus(cancel);
  } else if (code == NC_STATE && (value == ST_FINISHED || value == ST_STOPPED)) {
    m_pEncoder->StopAndWait(FALSE);
    const bool finished = value == ST_FINISHED;
    // Replaces the E_ABORT that OnCancel set: a run that finishes despite the cancel still gives
    // S_OK.
    m_hrResult = finished ? S_OK : m_pEncoder->Failed() ? E_FAIL : E_ABORT;
    EndDialog(finished ? IDOK : IDCANCEL);
  } else if (code == NC_TEXT) {
    // The notice hands over a reference, so the text is copied first and then released.
    auto* text = reinterpret_cast<CKmoCallbackString*>(value);
    if (text) {
      m_strLastText = text->GetText() ? text->GetText() : L"";
      ::SetDlgItemTextW(m_hWnd, kStatusId, m_strLastText.c_str());
      text->Release();
    }
  } else if (code == NC_PROGRESS) {
    const double total = m_pEncoder->GetTitleLength();
    const double progress = m_pEncoder->GetProgress();
    // 30 of 120 gives 25; a total of zero gives 0 instead of a division by zero.
    const int percent = total > 0 ? static_cast<int>(progress / total * 100) : 0;
    ::PostMessageW(::GetDlgItem(m_hWnd, kBarId), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
  }
}

LRESULT CKmoRenderDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kNotifyMessage) {
    OnEncoderNotify(static_cast<UINT>(wParam), static_cast<UINT_PTR>(lParam));
    return 0;
  }
  if (message == WM_DESTROY && m_pProject) m_pProject->iCurrentSlideshow = m_nSavedTitle;
  return CDialog::WindowProc(message, wParam, lParam);
}
