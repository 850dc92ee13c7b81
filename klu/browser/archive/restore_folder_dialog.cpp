// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/archive/restore_folder_dialog.h"

#include <cwchar>

#include "klu/shell/files/file_access.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

namespace {

// Lets the user pick or type the folder that receives the copies. `OnInitDialog` loads the history
// or, when there is none, makes up a first proposal; browsing adds to the list, and `OnOK` hands
// the folder out through `m_strFolder` only once it has passed the checks.
constexpr COLORREF kBrowseMask = RGB(192, 192, 192);

}  // namespace

CMediumMaterializeDialog::CMediumMaterializeDialog(CWnd* parent, const wchar_t* picturesFolder)
    : CDialog(kTemplate, parent), m_strPictures(picturesFolder ? picturesFolder : L"") {}

BOOL CMediumMaterializeDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnBrowse.SubclassDlgItem(kBrowseId, this);
  m_btnBrowse.SetBitmaps(kBrowseBitmap, kBrowseMask, TRUE, FALSE);
  m_cmbFolder.SubclassDlgItem(kFolderId, this);
  m_cmbFolder.LoadHistory(kHistoryName);
  if (m_cmbFolder.GetCount() == 0) {
    std::wstring proposal = m_strPictures;
    // Adds a separator only where one is missing: "/pics" and "/pics/" both lead to "/pics/name/"
    // for a subfolder text "name". An empty picture folder leaves just "name/".
    if (!proposal.empty() && proposal.back() != L'/') proposal += L'/';
    proposal += LoadText(kDefaultSubfolderText) + L"/";
    m_cmbFolder.AddString(proposal.c_str());
  }
  m_cmbFolder.SetCurSel(0);
  m_cmbFolder.SetFocus();
  // The focus was set above, so the dialog manager must not move it.
  return FALSE;
}

void CMediumMaterializeDialog::OnBrowse() {
  CString current = ComboGetCurrentText(m_cmbFolder);
  wchar_t folder[MAX_PATH] = {};
  // The zeroed buffer keeps its last character as terminator.
  wcsncpy(folder, current.GetString(), MAX_PATH - 1);
  if (BrowseForFolder(m_hWnd, kBrowseTitleText, folder)) {
    m_cmbFolder.AddToHistory(folder, FALSE);
    m_cmbFolder.SetCurSel(0);
  }
  m_cmbFolder.SetFocus();
}

void CMediumMaterializeDialog::OnOK() {
  m_cmbFolder.SaveHistory();
  CString text;
  m_cmbFolder.GetWindowText(text);
  // A longer path is refused rather than cut: a cut path names another folder.
  if (text.IsEmpty() || text.GetLength() > kMaxFolder || !EnsureWritableFolder(text.GetString(), m_hWnd)) {
    m_cmbFolder.SetFocus();
    return;
  }
  // Set only here, so it stays empty when the dialog is cancelled.
  m_strFolder = text.GetString();
  CDialog::OnOK();
}

LRESULT CMediumMaterializeDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kBrowseId && HIWORD(wParam) == BN_CLICKED) {
    OnBrowse();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
