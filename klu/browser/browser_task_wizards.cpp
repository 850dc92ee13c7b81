// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's task wizard and publishing commands: each row names the registry key, flag
// word and arguments its wizard is built with; the browser gathers them and hands them to the
// wizard's runner. Commands whose wizards have no runner yet are left unanswered.
#include <array>
#include <optional>

#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/browser/task_wizard_launch.h"
#include "klu/utils/wait_cursor.h"

namespace {

// The arguments a row's wizard takes after the flag word.
enum class WizardArguments {
  kContextAndFolder,      // the media context and the folder interface
  kFolderText,            // the browser's current folder text
  kContextAndHandle,      // the media context and the flat folder handle (0 and 0 follow)
  kContextFolderAndPhotos,  // the media context, the folder interface and the collected photos
};

struct TaskWizardRow {
  UINT command;
  const wchar_t* registryKey;
  UINT flags;
  bool hasFlags;
  WizardArguments arguments;
  int leadingNumber;
  bool waitCursor;
};

constexpr std::array<TaskWizardRow, 10> kTaskWizards{{
    {10068, L"Dialogs\\Panorama", 7, true, WizardArguments::kContextAndFolder, -1, false},
    {10060, L"Dialogs\\AlignImage", 7, true, WizardArguments::kContextAndFolder, -1, false},
    {10061, L"Dialogs\\MultiexposureDenoise", 7, true, WizardArguments::kContextAndFolder, -1, false},
    {10062, L"Dialogs\\RemoveMovement", 7, true, WizardArguments::kContextAndFolder, -1, false},
    {10015, L"Dialogs\\Anaglyph", 7, true, WizardArguments::kContextAndFolder, -1, false},
    {10056, L"Dialogs\\RQD", 7, true, WizardArguments::kContextAndFolder, 100, false},
    {10051, L"Dialogs\\HDR", 7, true, WizardArguments::kContextAndFolder, -1, false},
    {10103, L"Dialogs\\SortWizard", 0, false, WizardArguments::kFolderText, -1, false},
    {10052, L"Dialogs\\HTMLPublish", 3, true, WizardArguments::kContextAndHandle, -1, true},
    {10072, L"Dialogs\\Postcards", 23, true, WizardArguments::kContextFolderAndPhotos, -1, false},
}};

// The page-publishing commands and their publish types.
constexpr UINT kPublishCommand = 10073;
constexpr struct {
  UINT command;
  int type;
} kPublishTypes[] = {{10073, -1}, {10074, 0}, {10075, 1}, {10076, 2}, {10077, 3}};
constexpr wchar_t kPublishKey[] = L"Dialogs\\Publish";
constexpr UINT kPublishFlags = 19;
constexpr size_t kFolderTextLength = 1024;

}  // namespace

bool TaskWizardLacksRunner(UINT command) {
  for (const auto& publish : kPublishTypes) {
    if (publish.command == command) return !HasTaskWizardRunner(kPublishCommand);
  }
  for (const TaskWizardRow& row : kTaskWizards) {
    if (row.command == command) return !HasTaskWizardRunner(command);
  }
  return false;
}

BOOL CKluBrowser::OnTaskWizardCommand(UINT id) {
  for (const auto& publish : kPublishTypes) {
    if (publish.command != id) continue;
    if (!HasTaskWizardRunner(kPublishCommand)) return FALSE;
    StartPublishWizard(publish.type);
    return TRUE;
  }
  for (const TaskWizardRow& row : kTaskWizards) {
    if (row.command != id) continue;
    if (!HasTaskWizardRunner(id)) return FALSE;
    std::optional<WaitCursor> wait;
    if (row.waitCursor) wait.emplace();
    TaskWizardLaunch launch{.command = id, .parent = m_hWnd, .registryKey = row.registryKey, .flags = row.flags,
                            .hasFlags = row.hasFlags, .leadingNumber = row.leadingNumber};
    if (row.arguments == WizardArguments::kFolderText) {
      wchar_t text[kFolderTextLength] = {};
      if (GetCurrentFolderText(text, kFolderTextLength)) launch.folderText = text;
    } else {
      launch.context = m_folder.GetContext();
      if (row.arguments != WizardArguments::kContextAndHandle) launch.folder = m_folder.GetFolder();
      if (row.arguments == WizardArguments::kContextAndHandle) launch.folderHandle = m_folder.GetFolderHandle();
    }
    if (row.arguments == WizardArguments::kContextFolderAndPhotos) {
      // The selected single images, or every one of the folder when none is selected.
      ItemPathCriteria criteria;
      criteria.images = criteria.targetPaths = true;
      CollectItemPaths(launch.paths, true, criteria);
      if (launch.paths.empty()) return TRUE;
    }
    return RunTaskWizard(launch);
  }
  return FALSE;
}

void CKluBrowser::StartPublishWizard(int type) {
  const WaitCursor wait;
  RunTaskWizard({.command = kPublishCommand, .parent = m_hWnd, .registryKey = kPublishKey, .flags = kPublishFlags,
                 .context = m_folder.GetContext(), .folderHandle = m_folder.GetFolderHandle(), .publishType = type});
}
