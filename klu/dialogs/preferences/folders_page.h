// SPDX-License-Identifier: GPL-3.0-or-later
// The folders page: the user's pictures folder, the suite's data folder and the folder the
// browser opens at start. Its defaults button puts the default folders into the options
// record at once.
#pragma once

#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/dialogs/preferences/setup_page.h"

struct FoldersValues {
  std::wstring pictures, data, startFolder;
  bool openStartFolder = false;
  bool operator==(const FoldersValues&) const = default;
};

class CSetupFoldersPage : public CSetupValuesPage<FoldersValues> {
 public:
  static constexpr UINT kTemplate = 3317;
  static constexpr int kPicturesId = 22361, kPicturesBrowseId = 22360, kDataId = 22362, kDataBrowseId = 22363;
  static constexpr int kOpenStartId = 22359, kStartId = 22357, kStartBrowseId = 22358;
  static constexpr wchar_t kGeneralKey[] = L"Preferences\\General";
  static constexpr wchar_t kStartBackupValue[] = L"BrowserStartupFolderBackup";

  CSetupFoldersPage() : CSetupValuesPage(kTemplate) {}

 protected:
  void PrepareControls() override;
  FoldersValues FromRecord() override;
  FoldersValues FromControls() override;
  void Show(const FoldersValues& values) override;
  FoldersValues Defaults() override;
  bool Same(const FoldersValues& a, const FoldersValues& b) override;
  void Store(const FoldersValues& now, const FoldersValues& start) override;
  void OnControl(UINT id, UINT code) override;

 private:
  void EnableStartFolder();
  void Browse(int editId, UINT title);

  CKBitmapButton m_browse[3];
};
