// SPDX-License-Identifier: GPL-3.0-or-later
// A window of the browser's folder that asks nothing of it: for tests and programs that drive
// the folder without the browser's window.
#pragma once

#include <string>

#include "klu/browser/frame/browser_folder.h"

class QuietFolderOwner : public IBrowserFolderOwner {
 public:
  void RequestStatusRefresh() override {}
  void RequestFireChanged() override {}
  void OnFocusChanged() override {}
  void OnLocationGone() override {}
  bool RefusesFolders() override { return false; }
  std::wstring GetDefaultFolder() override { return L"/"; }
};
