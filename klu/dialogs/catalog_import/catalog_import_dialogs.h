// SPDX-License-Identifier: GPL-3.0-or-later
// The two import dialogs over the browser's folder: the one that writes an ACDSee catalogue's
// values into the chosen photos, and the one that asks from where the keyword panel is filled.
#pragma once

#include <string>

#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"

class CImportACDSeeXMLDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3212;
  static constexpr int kAuthorId = 21483, kDateTimeId = 21484, kDescriptionId = 21485, kFromId = 21487,
                       kJoinKeywordsId = 21489, kKeywordsId = 21490, kNotesId = 21491;
  static constexpr const wchar_t* kRegistryKey = L"Dialogs\\ImportACDSeeXML";

  CImportACDSeeXMLDlg(IUnknown* folder, CWnd* parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void OnImportKeywordsClicked();
  void SaveSettings();
  // The folder's single "ACDDatabase.xml" when it holds no other XML file, else the file the
  // user picks; empty when the user cancels.
  std::wstring ChooseCatalogue(const std::wstring& folderPath);
  std::wstring FolderPath() const;

  int from;
  int importAuthor, importDateTime, importDescription, importKeywords, importNotes, joinKeywords;
  IUnknown* folder;
};

class CImportKeywordsDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3290;
  static constexpr int kFromId = 22099, kSourceListId = 22098;
  static constexpr const wchar_t* kRegistryKey = L"Dialogs\\ImportKeywords";

  explicit CImportKeywordsDlg(CWnd* parent);

  // Called before DoModal: an option that is disabled while chosen gives way to the folder's
  // photos.
  void EnableSelectedOption(int enable);
  void EnableSourceListOption(int enable);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // The browser's source: 1 the selected photos, 0 the folder's photos, 2 with its
  // sub-folders, 3 the keyword list of the folder's source.
  int GetSource() const;

 private:
  int source;
  int selectedEnabled = 1, sourceListEnabled = 1;
};
