// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/orientation/orientation_dialogs.h"

#include <climits>

#include "kba/registry.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"

namespace {

constexpr char kProportionsKey[] = "Dialogs\\GenerateFileList";
constexpr char kOrientationKey[] = "Dialogs\\SetOrientation";

// The list's entries in their order: the text and the orientation flag it writes.
struct OrientationEntry {
  UINT text;
  int orientation;
};
constexpr OrientationEntry kOrientations[] = {{31479, 1}, {31475, 8}, {31478, 6}, {31474, 3}};

}  // namespace

CRotateByProportionsDlg::CRotateByProportionsDlg(CWnd* parent)
    : CDialog(kTemplate, parent),
      m_nRotateRight(KbaLoadRegInt(kProportionsKey, "RotateRight", 0, 0, 1, 0)),
      m_nDoLandscape(KbaLoadRegInt(kProportionsKey, "DoLandscape", 0, 0, 1, 0)) {}

void CRotateByProportionsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, kRotateRightGroup, m_nRotateRight);
  DDX_Radio(pDX, kDoLandscapeGroup, m_nDoLandscape);
}

void CRotateByProportionsDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  KbaSaveRegInt(kProportionsKey, "RotateRight", m_nRotateRight, 0);
  KbaSaveRegInt(kProportionsKey, "DoLandscape", m_nDoLandscape, 0);
  const WaitCursor wait;
  EndDialog(IDOK);
}

CSetOrientationDlg::CSetOrientationDlg(CWnd* parent)
    : CDialog(kTemplate, parent),
      m_nOrientation(KbaLoadRegInt(kOrientationKey, "Orientation", 1, INT_MIN, INT_MAX, 0)) {}

BOOL CSetOrientationDlg::OnInitDialog() {
  m_list.SubclassDlgItem(kListId, this);
  for (const OrientationEntry& entry : kOrientations) {
    m_list.SetItemData(m_list.AddString(LoadText(entry.text).c_str()), static_cast<DWORD_PTR>(entry.orientation));
  }
  return CDialog::OnInitDialog();
}

// The list is bound by its entries' flags: loading selects the entry of the value (none for
// a stored value the list does not offer), saving takes the chosen entry's flag.
void CSetOrientationDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  if (!pDX->m_bSaveAndValidate) {
    int chosen = -1;
    for (int index = 0; index < m_list.GetCount(); ++index) {
      if (static_cast<int>(m_list.GetItemData(index)) == m_nOrientation) chosen = index;
    }
    m_list.SetCurSel(chosen);
  } else if (const int index = m_list.GetCurSel(); index >= 0) {
    m_nOrientation = static_cast<int>(m_list.GetItemData(index));
  }
}

void CSetOrientationDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  KbaSaveRegInt(kOrientationKey, "Orientation", m_nOrientation, 0);
  EndDialog(IDOK);
}
