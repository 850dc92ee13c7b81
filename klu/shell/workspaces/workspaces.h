// SPDX-License-Identifier: GPL-3.0-or-later
// Named workspaces: stored layouts of the Manager's tab bar, listed in the registry in the
// order of the browser's workspace commands. Saving asks for a name (and before replacing a
// workspace of that name), deleting asks which one; a switch rebuilds the bar from the chosen
// layout, a reset from the default one.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

class CManagerTabBar;

struct WorkspaceEntry {
  std::wstring name;
  std::wstring keyName;
};

// The questions the operations put to the user.
class IWorkspacePrompts {
 public:
  virtual ~IWorkspacePrompts() = default;
  // Shows the proposed name for editing; FALSE unless the user confirms with OK.
  virtual BOOL AskName(std::wstring& name) = 0;
  // Yes/No on the text; TRUE for Yes.
  virtual BOOL AskYesNo(const std::wstring& text) = 0;
  // The index of the workspace to delete, or -1 when the user cancels.
  virtual int ChooseWorkspace(const std::vector<WorkspaceEntry>& entries) = 0;
};

namespace workspaces {

inline constexpr wchar_t kListKey[] = L"Workspaces\\Manager";
inline constexpr wchar_t kLayoutsKey[] = L"Workspaces";
// Workspace i is switched to by command kFirstCommand + i.
inline constexpr UINT kFirstCommand = 1524;
inline constexpr UINT kLastCommand = 1623;
inline constexpr UINT kSaveAsCommand = 10544;
inline constexpr UINT kDeleteCommand = 10543;
inline constexpr UINT kResetCommand = 10542;
inline constexpr UINT kDefaultNameText = 31759;
inline constexpr UINT kReplaceText = 31760;

int GetCount();
std::vector<WorkspaceEntry> List();
// The key of a workspace's layout, below the layouts key.
std::wstring LayoutKey(const std::wstring& keyName);

// Whether the command switches to a stored workspace (FALSE beyond the list).
BOOL IsStoredWorkspace(UINT command);

// Saves the bar's layout under a name the user gives; an existing name is replaced only on Yes.
// TRUE when a layout was saved.
BOOL SaveWorkspaceAs(CManagerTabBar& bar, IWorkspacePrompts& prompts);
// Removes the workspace the user chooses with its layout; the others keep their order. TRUE
// when one was removed.
BOOL DeleteWorkspace(IWorkspacePrompts& prompts);
// Rebuilds the bar from the layout of the command's workspace; FALSE (nothing done) for a
// command beyond the list.
BOOL LoadWorkspace(CManagerTabBar& bar, UINT command);
// Rebuilds the bar's default layout.
void ResetWorkspace(CManagerTabBar& bar);

}  // namespace workspaces
