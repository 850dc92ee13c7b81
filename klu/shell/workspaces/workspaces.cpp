// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/workspaces/workspaces.h"

#include <climits>

#include "kba/registry.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxstr.h"

namespace workspaces {
namespace {

// The subkey is the entry's position, not its identity: index 2 gives Workspaces\Manager\2, and
// the same index picks the workspace's command.
std::wstring EntryKey(int index) { return std::wstring(kListKey) + L"\\" + std::to_wstring(index); }

int LoadListInt(const wchar_t* name) { return KbaLoadRegIntW(kListKey, name, 0, 0, INT_MAX, 0); }

void WriteEntry(int index, const WorkspaceEntry& entry) {
  const std::wstring key = EntryKey(index);
  KbaSaveRegStringW(key.c_str(), L"name", entry.name.c_str(), 0);
  KbaSaveRegStringW(key.c_str(), L"keyName", entry.keyName.c_str(), 0);
}

std::wstring FormatText(UINT id, const wchar_t* argument) {
  CString format;
  format.LoadStringW(id);
  CString text;
  text.Format(format, argument);
  return std::wstring(text.GetString());
}

}  // namespace

int GetCount() { return LoadListInt(L"count"); }

std::vector<WorkspaceEntry> List() {
  std::vector<WorkspaceEntry> entries;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const std::wstring key = EntryKey(i);
    entries.push_back({LoadRegString(key.c_str(), L"name", L""), LoadRegString(key.c_str(), L"keyName", L"")});
  }
  return entries;
}

std::wstring LayoutKey(const std::wstring& keyName) { return std::wstring(kLayoutsKey) + L"\\" + keyName; }

BOOL SaveWorkspaceAs(CManagerTabBar& bar, IWorkspacePrompts& prompts) {
  const int count = GetCount();
  const int unique = LoadListInt(L"unique");
  CString base;
  base.LoadStringW(kDefaultNameText);
  CString proposed;
  // With two workspaces stored the proposal ends in 3. After a deletion that name may still be in
  // the list, and accepting it then leads to the replace question below.
  proposed.Format(L"%s %i", base.GetString(), count + 1);
  std::wstring name(proposed.GetString());
  if (!prompts.AskName(name)) return FALSE;
  std::wstring target;
  // The comparison is exact, so names differing only in case are separate workspaces. Answering No
  // abandons the whole save before anything is written.
  for (const WorkspaceEntry& entry : List()) {
    if (entry.name != name) continue;
    if (!prompts.AskYesNo(FormatText(kReplaceText, name.c_str()))) return FALSE;
    target = entry.keyName;
    break;
  }
  // A replaced workspace keeps its entry, key and command; only its layout is written again. A new
  // one goes at the end: with count 2 and unique 4 it becomes entry 2 with key Workspace4, and the
  // counters move to 3 and 5.
  if (target.empty()) {
    target = L"Workspace" + std::to_wstring(unique);
    WriteEntry(count, {name, target});
    KbaSaveRegIntW(kListKey, L"count", count + 1, 0);
    KbaSaveRegIntW(kListKey, L"unique", unique + 1, 0);
  }
  bar.SaveLayout(LayoutKey(target).c_str());
  return TRUE;
}

BOOL DeleteWorkspace(IWorkspacePrompts& prompts) {
  std::vector<WorkspaceEntry> entries = List();
  const int chosen = prompts.ChooseWorkspace(entries);
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return FALSE;
  // Read before the list key is deleted, since the counter is stored there. Restarting it could
  // give a new workspace the key of a surviving layout.
  const int unique = LoadListInt(L"unique");
  const std::wstring layout = LayoutKey(entries[static_cast<size_t>(chosen)].keyName);
  entries.erase(entries.begin() + chosen);
  KbaDeleteRegKeyRecursiveW(layout.c_str(), 0);
  KbaDeleteRegKeyRecursiveW(kListKey, 0);
  KbaSaveRegIntW(kListKey, L"count", static_cast<int>(entries.size()), 0);
  KbaSaveRegIntW(kListKey, L"unique", unique, 0);
  // Entries are renumbered without a gap because commands and List go by index: after deleting
  // entry 0 of three, the former entry 1 answers to command 1524.
  for (size_t i = 0; i < entries.size(); ++i) WriteEntry(static_cast<int>(i), entries[i]);
  return TRUE;
}

BOOL IsStoredWorkspace(UINT command) {
  // Subtracting as signed makes a command below the first one negative instead of wrapping to a
  // large index. With three workspaces, 1524 to 1526 pass.
  const int index = static_cast<int>(command) - static_cast<int>(kFirstCommand);
  return index >= 0 && index <= GetCount() - 1;
}

BOOL LoadWorkspace(CManagerTabBar& bar, UINT command) {
  if (!IsStoredWorkspace(command)) return FALSE;
  const int index = static_cast<int>(command) - static_cast<int>(kFirstCommand);
  const std::wstring keyName = LoadRegString(EntryKey(index).c_str(), L"keyName", L"");
  bar.LoadLayout(LayoutKey(keyName).c_str());
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->RefreshAll();
  return TRUE;
}

void ResetWorkspace(CManagerTabBar& bar) { bar.LoadLayout(nullptr); }

}  // namespace workspaces
