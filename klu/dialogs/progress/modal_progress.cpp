// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/progress/modal_progress.h"

#include <chrono>
#include <thread>

#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/progress.h"
#include "platform/ui/user.h"

namespace {

// A position from the worker, posted: wParam the position, lParam the total.
constexpr UINT kSetPosMessage = WM_APP + 0x64;
// A question from the worker, sent: lParam the question (std::function<int(HWND)>).
constexpr UINT kAskMessage = WM_APP + 0x65;

}  // namespace

CModalProgress::CModalProgress(CWnd* parent, int statusTextId, int captionId)
    : CDialog(kTemplate, parent), statusTextId_(statusTextId), captionId_(captionId) {}

INT_PTR CModalProgress::DoModal() {
  const INT_PTR result = CDialog::DoModal();
  closed_ = true;
  return result;
}

BOOL CModalProgress::OnInitDialog() {
  CDialog::OnInitDialog();
  CentreOverOwner(m_hWnd);
  // Without a main window or a taskbar object the dialog alone shows the progress.
  if (CWnd* main = AfxGetMainWnd()) taskbar_.Init(main->GetSafeHwnd());
  if (captionId_ != -1) ::SetWindowTextW(m_hWnd, LoadText(static_cast<UINT>(captionId_)).c_str());
  if (statusTextId_ != -1) ::SetDlgItemTextW(m_hWnd, kStatusId, LoadText(static_cast<UINT>(statusTextId_)).c_str());
  window_ = m_hWnd;
  if (finished_) PostOk();  // the worker was done before the dialog opened
  return TRUE;
}

void CModalProgress::PostOk() {
  if (const HWND window = window_) ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void CModalProgress::Finish() {
  finished_ = true;
  PostOk();
}

void CModalProgress::SetPos(int pos, int total) {
  // Posted, not sent: a worker never waits for the dialog's thread, which may itself be
  // waiting for the worker once the dialog has closed.
  if (const HWND window = window_) ::PostMessageW(window, kSetPosMessage, static_cast<WPARAM>(pos), total);
}

int CModalProgress::Ask(const std::function<int(HWND)>& question) {
  while (!window_ && !cancelled_ && !closed_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const HWND window = window_;
  if (!window || cancelled_) return 0;
  return static_cast<int>(::SendMessageW(window, kAskMessage, 0, reinterpret_cast<LPARAM>(&question)));
}

void CModalProgress::ShowPos(int pos, int total) {
  const HWND bar = ::GetDlgItem(m_hWnd, kBarId);
  PBRANGE range{};
  ::SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  if (total != 0 && total != range.iHigh) ::SendMessageW(bar, PBM_SETRANGE32, range.iLow, total);
  // One further first, so that an animated bar shows the new place at once.
  if (pos < total) ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(pos + 1), 0);
  ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
  taskbar_.SetProgressValue(static_cast<ULONGLONG>(pos), static_cast<ULONGLONG>(total));
}

void CModalProgress::OnCancel() {
  cancelled_ = true;
  EndDialog(IDCANCEL);
}

LRESULT CModalProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSetPosMessage) {
    ShowPos(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
  }
  if (message == kAskMessage) {
    const auto* question = reinterpret_cast<const std::function<int(HWND)>*>(lParam);
    return cancelled_ ? 0 : (*question)(m_hWnd);
  }
  if (message == WM_DESTROY) window_ = nullptr;
  return CDialog::WindowProc(message, wParam, lParam);
}
