// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's web gallery command runs the gallery wizard on the browser's folder: its
// runner is installed when the program starts.
#include "klu/browser/task_wizard_launch.h"
#include "klu/publish/publish_wizards.h"

namespace {

const bool kRunnerInstalled = [] {
  SetTaskWizardRunner(kHtmlPublishCommand, [](const TaskWizardLaunch& launch) {
    CWnd owner;
    if (launch.parent != nullptr) owner.Attach(launch.parent);
    CHtmlPublishWizard wizard(launch.parent != nullptr ? &owner : nullptr, 0, launch.registryKey.c_str(),
                              static_cast<int>(launch.flags), launch.context, launch.folderHandle, 0, 0);
    const INT_PTR result = wizard.DoModal();
    if (launch.parent != nullptr) owner.Detach();
    return result;
  });
  return true;
}();

}  // namespace
