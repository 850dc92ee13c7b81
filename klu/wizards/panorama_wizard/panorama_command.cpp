// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's panorama command runs the panorama wizard: its runner is installed when the
// program starts.
#include "klu/browser/task_wizard_launch.h"
#include "klu/wizards/panorama_wizard/panorama_sheet.h"

namespace {

constexpr UINT kPanoramaCommand = 10068;

const bool kRunnerInstalled = [] {
  SetTaskWizardRunner(kPanoramaCommand, [](const TaskWizardLaunch& launch) {
    return RunPanoramaWizard(launch.parent, launch.registryKey.c_str(), launch.flags, launch.context, launch.folder);
  });
  return true;
}();

}  // namespace
