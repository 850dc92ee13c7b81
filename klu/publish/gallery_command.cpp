// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's web gallery command runs the gallery wizard on the browser's folder: its
// runner is installed when the program starts.
#include "klu/browser/task_wizard_launch.h"
#include "klu/publish/publish_wizards.h"

namespace {

const bool kRunnerInstalled = [] {
  SetTaskWizardRunner(kHtmlPublishCommand, [](const TaskWizardLaunch& launch) {
    // The browser's window is already a framework window, which a second object cannot attach.
    CWnd* owner = launch.parent != nullptr ? CWnd::FromHandle(launch.parent) : nullptr;
    CHtmlPublishWizard wizard(owner, 0, launch.registryKey.c_str(),
                              static_cast<int>(launch.flags), launch.context, launch.folderHandle, 0, 0);
    return wizard.DoModal();
  });
  return true;
}();

}  // namespace
