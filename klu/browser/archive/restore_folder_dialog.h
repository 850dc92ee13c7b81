// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that asks for the folder into which archived photos are copied back to disk: an
// editable list of the folders chosen before (history "Materialize"), first proposing a
// subfolder of the user's picture folder, and a browse button.
#pragma once

#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxdlg.h"

class CMediumMaterializeDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3226;
  static constexpr int kBrowseId = 21542;
  static constexpr int kFolderId = 21543;
  static constexpr UINT kBrowseTitleText = 30575;
  static constexpr UINT kDefaultSubfolderText = 30900;
  static constexpr UINT kBrowseBitmap = 4019;
  static constexpr const wchar_t* kHistoryName = L"Materialize";
  // The longest folder taken from the combo, in characters.
  static constexpr int kMaxFolder = 259;

  // `picturesFolder` is the user's picture folder, proposed while the history is empty.
  CMediumMaterializeDialog(CWnd* parent, const wchar_t* picturesFolder);

  BOOL OnInitDialog() override;
  // Keeps the history and closes only when the folder can be made and written (else says so).
  void OnOK() override;

  // The chosen folder after IDOK.
  const std::wstring& GetFolder() const { return m_strFolder; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnBrowse();

  std::wstring m_strPictures;
  std::wstring m_strFolder;
  CHistoryComboBox m_cmbFolder;
  CKBitmapButton m_btnBrowse;
};
