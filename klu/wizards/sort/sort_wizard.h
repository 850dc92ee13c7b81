// SPDX-License-Identifier: GPL-3.0-or-later
// The sort wizard: the location and structure page, the file-type page and the folder page
// over the sort engine. It scans the source when the file-type page is left with Next for
// the first time, counts again at every Next there, and copies at Finish.
#pragma once

#include <string>

#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/controls/lists/formats_list.h"
#include "klu/controls/templates/template_editors.h"
#include "klu/controls/trees/sort_images_folders_tree.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/sort/sort_files.h"

class CMultiProgress;
class CSortWizard;

class CSortFormatPg : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3354;
  static constexpr int kSourceId = 22606, kTargetId = 22599, kCustomId = 22605, kDividerId = 22613;
  static constexpr int kFirstChoiceId = 22601, kLastChoiceId = 22604, kBrowseId = 22600, kTokensId = 22607;

  explicit CSortFormatPg(CSortWizard& wizard) : CExtPropertyPage(kTemplate), wizard_(wizard) {}

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  // The custom structure's combo and tokens only for the own structure, whose text must not
  // be blank for Next.
  void UpdateControls();
  // The folder template of the chosen structure.
  std::wstring ChosenTemplate();
  int Choice() const;

  CDriveComboBox source;
  CHistoryComboBox target;
  CPathTemplateCombo custom;
  CPathTemplateButton tokens;
  CKBitmapButton browse;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring SourceFolder() const;
  void BrowseTarget();

  CSortWizard& wizard_;
};

class CSortFilterPg : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3352;
  static constexpr int kListId = 22587, kLimitId = 22588, kSizeId = 22589;
  // The kind boxes of kinds 1 to 4: raster images, vector images, video, sound.
  static constexpr int kKindIds[4] = {22585, 22591, 22592, 22590};

  explicit CSortFilterPg(CSortWizard& wizard) : CExtPropertyPage(kTemplate), wizard_(wizard) {}

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  void CheckAllOfKind(DWORD kind, BOOL check);
  BOOL AreAllOfKindChecked(DWORD kind) const;

  CFormatsListBox formats;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowKinds();
  // The minimum in kB, within 1 to 999999.
  int MinimumKb();
  const SFormatEntry* EntryAt(int item) const;

  CSortWizard& wizard_;
};

class CSortFoldersTreePg : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3353;
  static constexpr int kTreeId = 22598, kCheckAllId = 22593, kUncheckAllId = 22597, kRecursiveId = 22596;
  static constexpr int kFilesId = 22594, kFoldersId = 22595;

  explicit CSortFoldersTreePg(CSortWizard& wizard) : CExtPropertyPage(kTemplate), wizard_(wizard) {}

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;
  void UpdateCounts();

  CSortImagesFoldersTreeCtrl tree;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CSortWizard& wizard_;
};

class CSortWizard : public CExtWizard {
 public:
  CSortWizard(CWnd* parent, UINT startPage, const wchar_t* key, const wchar_t* source);
  ~CSortWizard() override;

  // Scans the source unless a tree exists, then counts it under the filter (the wizard keeps
  // a copy; the caller keeps the one it passed), both behind a progress window when the
  // source has more than 100 folders within three levels. E_ABORT when the user cancelled.
  HRESULT ApplyFilterWithProgress(const KdaExtFilter* filter);
  // Scans the source afresh into the tree: a shallow scan decides whether the progress
  // window shows, then the whole scan steps it. The scan's status.
  HRESULT ScanSource(CMultiProgress& progress);
  // Copies the checked photos; the status as SortFiles gives it.
  HRESULT SortFiles();
  void FreeTree() { FreeSortFolderTree(&tree); }

  CSortFormatPg formatPage{*this};
  CSortFilterPg filterPage{*this};
  CSortFoldersTreePg foldersPage{*this};

  SortFolderTree tree;
  KdaExtFilter* filter = nullptr;
  std::wstring sourceFolder;
  std::wstring targetFolder;
  std::wstring folderTemplate;
  std::wstring defaultTarget;
  BOOL sizeLimited = TRUE;
  ULONGLONG minimumSize = 0;
  int folderCount = 0;
  // Whether the scan and the count show their progress window.
  BOOL showProgress = FALSE;
  // The target folder the browser shows after the sort; empty when it does not exist.
  std::wstring sortedTarget;
};

// The numbered text that a folder cannot be created, naming the folder.
std::wstring SortFolderFailedText(const std::wstring& folder);

// Runs the wizard over the browser's current folder; the folder the sort wrote to, when it
// exists afterwards, in `sorted`.
INT_PTR RunSortWizard(HWND parent, const wchar_t* key, const wchar_t* source, std::wstring* sorted);
