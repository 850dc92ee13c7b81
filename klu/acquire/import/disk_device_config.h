// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of an import's source when the import dialog has none it can use: a folder (a card
// or a camera that mounts as a drive, with a search of the last connected card for its photo
// folder) or a connected camera. The choice is written back into the import dialog's source list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxdlg.h"

class CDiskDeviceEngine;

// The root of the last removable volume that was connected (empty when none was), kept for
// the source dialog's search.
void NoteArrivedVolume(const wchar_t* root);
std::wstring LastArrivedVolume();

class CDiskDeviceConfig : public CDialog {
 public:
  static constexpr UINT kTemplate = 3071;
  static constexpr int kNoteId = 20552, kFolderModeId = 20531, kCameraModeId = 20530;
  static constexpr int kFolderId = 20528, kBrowseId = 20527, kSearchId = 20529;
  static constexpr int kCameraId = 20525, kRefreshId = 20526, kOtherId = 5;
  static constexpr UINT kNoteText = 30273;

  CDiskDeviceConfig(CWnd* parent, CDiskDeviceEngine* engine, CComboBox* sources);

  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void SplitSources();
  void EnterMode(int mode);
  void UpdateEnabling();
  void ValidateFolder();
  void ListCameras();
  void UpdateCameraOk();
  void OnBrowse();
  void OnSearch();
  static std::wstring EditText(CComboBox& combo);
  std::wstring FolderText();

  CDiskDeviceEngine* engine_;
  CComboBox* sources_;
  int mode_;
  CHistoryComboBox folders_, cameras_;
  CKBitmapButton browse_;
  // The cameras' ports, one for each listed camera, carried as the entries' item data.
  std::vector<std::unique_ptr<std::wstring>> ports_;
};
