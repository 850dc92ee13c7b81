// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser builds a task or publishing wizard with, and where each wizard's module
// takes over: the browser gathers the arguments of the command's row and hands them to the
// runner that the wizard's module installed for that command, which builds the wizard and runs
// it modally. A command whose wizard does not exist yet has no runner: the browser does not
// answer it, and it stays greyed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"

struct IKdaFolder;
struct IUnknown;
struct tagKdaContext;

struct TaskWizardLaunch {
  UINT command = 0;
  HWND parent = nullptr;
  std::wstring registryKey;
  // The wizard base's flag word; `hasFlags` is false for a wizard built without one.
  UINT flags = 0;
  bool hasFlags = true;
  tagKdaContext* context = nullptr;
  // The browser's open folder as a folder interface and as its flat handle; null without one.
  IKdaFolder* folder = nullptr;
  IUnknown* folderHandle = nullptr;
  // The number some wizards take before the common arguments (-1: none).
  int leadingNumber = -1;
  // The browser's current folder text, for the wizards given it.
  std::wstring folderText;
  // The page-publishing wizard's publish type (-1: the wizard asks on a page of its own).
  int publishType = -1;
  // The photos the command collected, for the wizards given them.
  std::vector<std::wstring> paths;
};

using TaskWizardRunner = std::function<INT_PTR(const TaskWizardLaunch&)>;

// Installs (or, with an empty runner, removes) the runner of the command's wizard.
void SetTaskWizardRunner(UINT command, TaskWizardRunner runner);
BOOL HasTaskWizardRunner(UINT command);
// Whether the command is a task wizard's of the browser's table whose runner this program has
// not installed: the browser shows it disabled.
bool TaskWizardLacksRunner(UINT command);
// Hands the launch to its command's runner; FALSE when none is installed.
BOOL RunTaskWizard(const TaskWizardLaunch& launch);
