// SPDX-License-Identifier: GPL-3.0-or-later
// The data disc copied into a folder instead of onto a disc: the folder chosen from a history,
// each entry copied under its disc name with progress, cancellable between files.
#pragma once

#include <vector>

#include "klu/acquire/disc/data_disc_list.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxdlg.h"

class CBurnDataCDSaveDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3044;
  static constexpr int kBrowseId = 20259, kFolderId = 20260, kProgressId = 20261;
  static constexpr UINT kBrowseBitmap = 4019, kBrowseTitleText = 30575;
  static constexpr UINT kCancelledText = 30125, kCopyFailedText = 30126, kCopiedText = 30127, kNotEmptyText = 30129;
  static constexpr const wchar_t* kHistoryName = L"DataCDSavePath";

  CBurnDataCDSaveDialog(CWnd* parent, std::vector<SCDFile> files);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnBrowse();
  // Copies the entries into the folder; false when a copy failed or the user cancelled.
  bool CopyEntries(const std::wstring& folder);
  void DispatchWaitingMessages();

  std::vector<SCDFile> m_files;
  CHistoryComboBox m_cmbFolder;
  CKBitmapButton m_btnBrowse;
  bool m_bRunning = false;
  bool m_bCancelled = false;
};
