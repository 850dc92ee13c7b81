// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's sort command runs the sort wizard over its current folder and then shows the
// folder the photos were sorted into: its runner is installed when the program starts.
#include "kba/folder_items.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/task_wizard_launch.h"
#include "klu/wizards/sort/sort_wizard.h"
#include "platform/com/unknown.h"

namespace {

constexpr UINT kSortCommand = 10103;

void ShowSortedFolder(HWND parent, const std::wstring& folder) {
  auto* browser = dynamic_cast<CKluBrowser*>(CWnd::FromHandlePermanent(parent));
  kp::ComPtr<IKluPath> path;
  if (browser == nullptr || folder.empty() || FAILED(KluCreateShellPathFromPath(folder.c_str(), path.Put()))) return;
  browser->BrowseToFolder(path.Get());
}

const bool kRunnerInstalled = [] {
  SetTaskWizardRunner(kSortCommand, [](const TaskWizardLaunch& launch) {
    std::wstring sorted;
    const INT_PTR result = RunSortWizard(launch.parent, launch.registryKey.c_str(), launch.folderText.c_str(), &sorted);
    ShowSortedFolder(launch.parent, sorted);
    return result;
  });
  return true;
}();

}  // namespace
