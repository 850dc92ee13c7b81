// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame's workspace commands: the named layouts of the active Manager tab, asked for
// through the workspace dialogs, and the rebuild of its layout that carries the browser panes'
// folders over.
#include <functional>

#include "klu/browser/commands/sort_commands.h"
#include "klu/dialogs/workspaces/workspace_dialogs.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxframe.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// The questions of the workspace commands, put in the workspace dialogs and a message box.
class CWorkspaceDialogPrompts : public IWorkspacePrompts {
 public:
  explicit CWorkspaceDialogPrompts(CWnd* owner) : m_pOwner(owner) {}

  // The name goes in as the dialog's starting text and is overwritten only on OK, so a cancel
  // leaves the caller's string as it was.
  BOOL AskName(std::wstring& name) override {
    CWorkspaceNameDlg dialog(m_pOwner, name.c_str());
    if (dialog.DoModal() != IDOK) return FALSE;
    name = dialog.m_strName.GetString();
    return TRUE;
  }
  BOOL AskYesNo(const std::wstring& text) override {
    return AppMessageBox(m_pOwner->GetSafeHwnd(), text.c_str(), MB_YESNO | MB_ICONQUESTION, nullptr) == IDYES;
  }
  int ChooseWorkspace(const std::vector<WorkspaceEntry>& entries) override {
    CWorkspaceDeleteDlg dialog(m_pOwner, entries);
    // -1 stands for a cancelled dialog, as 0 can be a valid choice.
    return dialog.DoModal() == IDOK ? dialog.m_nChosen : -1;
  }

 private:
  CWnd* m_pOwner;
};

}  // namespace

void CMainFrame::SaveWorkspaceAs() {
  CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
  if (bar == nullptr) return;
  CWorkspaceDialogPrompts prompts(this);
  workspaces::SaveWorkspaceAs(*bar, prompts);
}

// Needs no active Manager tab, unlike saving: it works on the stored workspaces alone.
void CMainFrame::DeleteWorkspace() {
  CWorkspaceDialogPrompts prompts(this);
  workspaces::DeleteWorkspace(prompts);
}

void CMainFrame::LoadWorkspace(UINT command) {
  // Checked before the rebuild starts, because RebuildManagerLayout clears the panels before it
  // runs the callback; a command without a stored workspace would otherwise cost the user the
  // present layout.
  if (!workspaces::IsStoredWorkspace(command)) return;
  RebuildManagerLayout([command](CManagerTabBar& bar) { workspaces::LoadWorkspace(bar, command); });
}

void CMainFrame::ResetWorkspace() {
  RebuildManagerLayout([](CManagerTabBar& bar) { workspaces::ResetWorkspace(bar); });
}

// Clears the active Manager tab and lets the callback fill it again. Returns FALSE, with nothing
// touched and the callback not run, when no Manager tab is active.
BOOL CMainFrame::RebuildManagerLayout(const std::function<void(CManagerTabBar&)>& rebuild) {
  CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
  if (bar == nullptr) return FALSE;
  const WaitCursor wait;
  ::LockWindowUpdate(m_hWnd);
  // Paths left from an earlier rebuild go first. The collect flag is then set only while the old
  // panels close and the restore flag only while the callback makes the new ones, so panels that
  // come or go at other times take no part in the hand-over.
  ReleasePanePaths();
  m_bCollectPanePaths = TRUE;
  bar->ClearPanels();
  m_bCollectPanePaths = FALSE;
  m_bRestorePanePaths = TRUE;
  rebuild(*bar);
  m_bRestorePanePaths = FALSE;
  // The split commands follow the browsers of the new layout.
  bar->UpdateSplitMode();
  theModuleTabSet.Layout();
  ::LockWindowUpdate(nullptr);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  ::SetFocus(m_hWnd);
  return TRUE;
}

void CMainFrame::OnInitMenuPopup(HMENU hPopupMenu, UINT nIndex, BOOL bSysMenu) {
  // The window's system menu is left out, and the workspace items are in place before the base
  // class handles the pop-up.
  if (!bSysMenu) FillWorkspaceMenu(hPopupMenu);
  CFrameWnd::OnInitMenuPopup(hPopupMenu, nIndex, bSysMenu);
}

// TRUE means the command is one of the workspace commands, even when nothing came of it, such as a
// delete with none stored; FALSE leaves it to the caller.
BOOL CMainFrame::OnWorkspaceCommand(UINT command) {
  switch (command) {
    case workspaces::kSaveAsCommand:
      SaveWorkspaceAs();
      return TRUE;
    case workspaces::kDeleteCommand:
      if (workspaces::GetCount() > 0) DeleteWorkspace();
      return TRUE;
    case workspaces::kResetCommand:
      ResetWorkspace();
      return TRUE;
    default:
      if (command < workspaces::kFirstCommand || command > workspaces::kLastCommand) return FALSE;
      LoadWorkspace(command);
      return TRUE;
  }
}
