// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/screen_capture_name_dialog.h"

#include "kba/registry.h"
#include "klu/acquire/capture/screen_capture_settings.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/user.h"

namespace {

// Takes one capture's file name from a history combo and writes it into the buffer the caller
// lent. The dialog's result tells the caller whether to use that name, skip the capture or stop
// the run.
constexpr wchar_t kNameHistory[] = L"ScreenCaptureName";
constexpr UINT kDefaultName = 31374;

}  // namespace

CScreenCaptureNameDlg::CScreenCaptureNameDlg(CWnd* parent, wchar_t* name, const wchar_t* folder)
    : CDialog(kTemplate, parent), name_(name), folder_(folder) {}

BOOL CScreenCaptureNameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetForegroundWindow(m_hWnd);
  names_.SubclassDlgItem(kNameId, this);
  names_.LoadHistoryWithDefault(kNameHistory, kDefaultName);
  ::SetDlgItemTextW(m_hWnd, kFolderId, folder_);
  names_.SetFocus();
  // FALSE keeps the focus set above; TRUE would let the dialog manager move it.
  return FALSE;
}

void CScreenCaptureNameDlg::OnOK() {
  SafeWcsNCpy(name_, ComboGetCurrentText(names_).GetString(), MAX_PATH);
  KbaSaveRegStringW(kScreenCaptureKey, L"LastSavedName", name_, 0);
  names_.SaveHistory();
  CDialog::OnOK();
}

BOOL CScreenCaptureNameDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kStopId && HIWORD(wParam) == BN_CLICKED) {
    // 3 differs from IDOK (1) and IDCANCEL (2). The name buffer stays untouched.
    EndDialog(static_cast<int>(kStopRun));
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
