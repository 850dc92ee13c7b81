// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/file_exist_dialog.h"

#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/file_operations/dialog_texts.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/dialog.h"

namespace {

// Asks about an existing output file, starting from the answers stored under this registry key and
// storing the new ones on OK. SetTexts must run before the dialog opens, because OnInitDialog
// copies both strings into the controls.
constexpr wchar_t kKey[] = L"Dialogs\\CanWriteFile";

}  // namespace

CDlgFileExist::CDlgFileExist(CWnd* parent) : CDialog(kTemplate, parent) {}

void CDlgFileExist::SetTexts(const std::wstring& path, const std::wstring& newName) {
  m_strPath = path;
  m_strNewName = newName;
}

BOOL CDlgFileExist::OnInitDialog() {
  m_nAction = KbaLoadRegIntW(kKey, L"Action", 0, 0, 1, 0);
  m_nDefaultAction = KbaLoadRegIntW(kKey, L"DefaultAction", kAskAgain, kAskAgain, kRenameAll, 0);
  if (!InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle())) return FALSE;
  FillItemText(m_hWnd, kMessageId, m_strPath);
  ::SetDlgItemTextW(m_hWnd, kNewNameId, m_strNewName.c_str());
  return TRUE;
}

void CDlgFileExist::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, kActionGroup, m_nAction);
  // The list's index is used directly as a DefaultAction, so its entries must keep the enum's
  // order: index 2 means kOverwriteAll.
  DDX_CBIndex(pDX, kDefaultActionId, m_nDefaultAction);
}

void CDlgFileExist::OnOK() {
  // A failed exchange leaves the dialog open and the stored answers unchanged.
  if (!UpdateData(TRUE)) return;
  KbaSaveRegIntW(kKey, L"DefaultAction", m_nDefaultAction, 0);
  KbaSaveRegIntW(kKey, L"Action", m_nAction, 0);
  EndDialog(IDOK);
}
