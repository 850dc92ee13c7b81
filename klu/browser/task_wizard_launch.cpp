// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/task_wizard_launch.h"

#include <map>

namespace {

// Holds the one process-wide map from command to runner that the functions below share; it is
// built on first use, so installers running during static initialization find it ready.
std::map<UINT, TaskWizardRunner>& Runners() {
  static std::map<UINT, TaskWizardRunner> runners;
  return runners;
}

}  // namespace

void SetTaskWizardRunner(UINT command, TaskWizardRunner runner) {
  // An empty runner is never stored, so a found entry can be called unchecked.
  if (runner) {
    Runners()[command] = std::move(runner);
  } else {
    Runners().erase(command);
  }
}

BOOL HasTaskWizardRunner(UINT command) { return Runners().count(command) != 0 ? TRUE : FALSE; }

BOOL RunTaskWizard(const TaskWizardLaunch& launch) {
  const auto found = Runners().find(launch.command);
  if (found == Runners().end()) return FALSE;
  // The runner's own result is dropped: TRUE means only that one ran.
  found->second(launch);
  return TRUE;
}
