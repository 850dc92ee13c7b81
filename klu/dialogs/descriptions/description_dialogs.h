// SPDX-License-Identifier: GPL-3.0-or-later
// The two dialogs that move texts between photos and their folders' description files: the
// export writes each chosen photo's title (or description) into its folder's file, the import
// writes each photo's line of that file into its title (or description). The photos of one
// folder are handled together, so each folder's file is written or read once.
#pragma once

#include "klu/controls/values/history_combo_box.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"

// What the two dialogs share: the file name history, the choice of photos and of the text.
class CDescriptionsDlg : public CDialog {
 public:
  CDescriptionsDlg(UINT templateId, IUnknown* folder, CWnd* parent, const wchar_t* registryKey, const wchar_t* history,
                   int nameId, int fromId, int asId);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 protected:
  // The data taken and stored; the chosen photos' paths, grouped by folder (each folder where
  // its first photo stands); empty after telling there are none.
  std::vector<std::wstring> TakeSettingsAndPhotos(const wchar_t* asValue);
  // The file name typed, at most the longest text.
  std::wstring DescriptionFileName();
  // Tells the files that could not be written, one a line.
  void ReportUnwritten(const std::vector<std::wstring>& paths);

  CHistoryComboBox nameCombo;
  int from;
  int textKind;  // 0 the title, 1 the description
  const wchar_t* registryKey;

 private:
  IUnknown* folder;
  const wchar_t* historyName;
  int nameId, fromId, asId;
};

class CExportDescriptionsDlg : public CDescriptionsDlg {
 public:
  static constexpr UINT kTemplate = 3087;
  static constexpr int kNameId = 20752, kHiddenId = 20753, kFromId = 20755, kMergeId = 20757, kAsId = 20759;
  static constexpr const wchar_t* kRegistryKey = L"Dialogs\\ExportDescriptions";

  CExportDescriptionsDlg(IUnknown* folder, CWnd* parent);
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  int hidden;
  int merge;
};

class CImportDescriptionsDlg : public CDescriptionsDlg {
 public:
  static constexpr UINT kTemplate = 3213;
  static constexpr int kNameId = 21492, kFromId = 21494, kAsId = 21497;
  static constexpr const wchar_t* kRegistryKey = L"Dialogs\\ImportDescriptions";

  CImportDescriptionsDlg(IUnknown* folder, CWnd* parent);
  void OnOK() override;
};
