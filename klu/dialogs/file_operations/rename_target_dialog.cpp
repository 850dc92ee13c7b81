// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/rename_target_dialog.h"

#include "klu/utils/path_helpers.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

constexpr size_t kPathChars = 4096;
constexpr int kNameChars = 260;

// Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole text is the name.
// "/photos/harbour.jpg" gives "harbour.jpg".
std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'/') + 1); }

}  // namespace

CFileOperationRename::CFileOperationRename(CWnd* owner, const std::wstring& target)
    : CDialog(kTemplate, owner), m_strOldName(NameOf(target)), m_strTargetPath(target) {
  wchar_t free[kPathChars] = {};
  // The proposal is worked out at construction, from the names taken at that moment. If no free
  // name is found it stays empty, and the box opens with an empty entry.
  if (MakeUniqueFileName(target.c_str(), FALSE, free, kPathChars, FALSE)) m_strProposedName = NameOf(free);
}

BOOL CFileOperationRename::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetDlgItemTextW(m_hWnd, kOldNameId, m_strOldName.c_str());
  const HWND names = ::GetDlgItem(m_hWnd, kNameId);
  ::SendMessageW(names, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(m_strProposedName.c_str()));
  ::SendMessageW(names, CB_SETCURSEL, 0, 0);
  ::SetFocus(names);
  // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the focus
  // to its own choice.
  return FALSE;
}

void CFileOperationRename::OnOK() {
  wchar_t name[kNameChars] = {};
  ::GetDlgItemTextW(m_hWnd, kNameId, name, kNameChars);
  m_strResultPath = m_strTargetPath.substr(0, m_strTargetPath.rfind(L'/') + 1) + name;
  EndDialog(IDOK);
}
