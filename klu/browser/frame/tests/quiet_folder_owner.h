// SPDX-License-Identifier: GPL-3.0-or-later
// A browser folder's owner that asks for nothing: for the tests and window programs that drive
// a folder without a browser window around it (a vanished folder falls back to "/").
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
  std::wstring GetDefaultFolder() override { return {}; }
};
