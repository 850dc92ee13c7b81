// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that asks how the positions of the chosen photos are exported for globe viewers:
// into a temporary file opened at once or into a file of the user's choosing, as KML or KMZ,
// with the name and description templates of each placemark.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "platform/ui/afx/afxdlg.h"

class CGPSExportToKMLDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3180;
  static constexpr int kBrowseId = 21310, kDescriptionTokensId = 21311, kNameTokensId = 21312, kKmzId = 21313;
  static constexpr int kDescriptionId = 21314, kNameId = 21315, kTemporaryId = 21316, kFileId = 21317;
  static constexpr int kFileNameId = 21318, kDividerId = 22635;

  // folder: the browser's folder object, against whose location a relative file name is taken;
  // sample: the photo the token editor's preview shows (either may be null).
  CGPSExportToKMLDlg(IUnknown* folder, CWnd* parent, IKdaItem* sample);

  // The defaults; unless `defaultsOnly`, the stored settings over them.
  void LoadSettings(BOOL defaultsOnly);
  void SaveSettings();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  // 0 the temporary file, 1 the file name; after OK the file name is the full path to write.
  int m_nUseFile = 0;
  int m_bKMZ = 0;
  CString m_strFileName;
  CString m_strNameTemplate;
  CString m_strDescriptionTemplate;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void EnableFileControls();
  void OnKmzClicked();
  void OnBrowse();
  std::wstring FolderPath() const;

  CKBitmapButton m_browseButton, m_nameTokensButton, m_descriptionTokensButton;
  IUnknown* m_folder;
  IKdaItem* m_sample;
};
