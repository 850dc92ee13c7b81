// SPDX-License-Identifier: GPL-3.0-or-later
// The two dialogs of the workspace commands: one asks the name to save the Manager's layout
// under, the other which stored workspace to delete. They only read the list and give back the
// user's choice; the workspace commands change the stored list.
#pragma once

#include <vector>

#include "klu/shell/workspaces/workspaces.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

class CWorkspaceNameDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3369;
  // The name's edit box.
  static constexpr int kNameId = 3369;
  // Shown when the name is left empty.
  static constexpr UINT kEmptyNameText = 30915;

  CWorkspaceNameDlg(CWnd* parent, const wchar_t* name);

  // The proposed name, all selected and scrolled into view, with the focus.
  BOOL OnInitDialog() override;
  // Closes with IDOK unless the name is empty: that is refused with a message and the focus
  // goes back to the name.
  void OnOK() override;

  // The proposal before the dialog runs; the name entered after OK.
  CString m_strName;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

class CWorkspaceDeleteDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3368;
  static constexpr int kListId = 22813;

  // The entries are the stored list as the caller read it; they outlive the dialog.
  CWorkspaceDeleteDlg(CWnd* parent, const std::vector<WorkspaceEntry>& entries);

  // Lists the entries' names in their order, the first one selected.
  BOOL OnInitDialog() override;
  // Keeps the selected index (-1 when none is) and closes with IDOK.
  void OnOK() override;

  // After OK: the index of the workspace to delete, or -1.
  int m_nChosen = -1;

 private:
  const std::vector<WorkspaceEntry>& m_entries;
};
