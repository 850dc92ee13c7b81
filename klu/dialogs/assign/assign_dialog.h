// SPDX-License-Identifier: GPL-3.0-or-later
// The batch assignment dialog: writes texts, a rating and a label, date changes, keywords and
// custom information fields into many photos in one run. A sheet of checkable pages (only
// checked pages change the photos), the last used settings and named presets of its own
// below its registry key, and the run: each photo's changes from every page made pending in
// its item and written once, with a progress window and a question when a photo cannot be
// written. Photos written stay marked, so that another OK after a cancelled or aborted run
// writes only the others.
#pragma once

#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/controls/themed/ext_combo_box.h"
#include "klu/dialogs/assign/assign_datetime_page.h"
#include "klu/dialogs/assign/assign_keywords_page.h"
#include "klu/dialogs/assign/assign_page.h"
#include "klu/dialogs/assign/assign_run.h"
#include "klu/dialogs/assign/assign_text_page.h"
#include "klu/shell/presets/preset_store.h"
#include "platform/ui/afx/afxdlg.h"

class CDlgAssign : public CDialog, public CAssignPageHost, public CPresetManager {
 public:
  static constexpr UINT kTemplate = 3030;
  static constexpr int kDefaultsId = 20169, kSheetPlaceId = 20170, kPresetsId = 20171;
  static constexpr int kDeletePresetId = 20172, kSavePresetId = 20173;
  static constexpr wchar_t kPageValue[] = L"iPage";

  CDlgAssign();
  ~CDlgAssign() override;

  // The photos (the caller keeps the array and its references), the keyword store's folder,
  // the registry key below the settings root (null or empty: nothing but the page index is
  // read or written) and the keywords-only mode.
  void SetItems(IKdaItem* const* items, int count);
  void SetKeywordStorage(const wchar_t* path) { m_strKeywordStorage = path != nullptr ? path : L""; }
  void SetRegistryKey(const wchar_t* key) { m_strKey = key != nullptr ? key : L""; }
  void SetKeywordsOnly(int keywordsOnly) { m_bKeywordsOnly = keywordsOnly; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  int IsKeywordsOnly() const override { return m_bKeywordsOnly; }
  std::wstring GetKeywordStorage() const override { return m_strKeywordStorage; }
  IKdaItem* GetFirstItem() const override { return m_nItems > 0 ? m_ppItems[0] : nullptr; }

  // The pages in sheet order, which is the order they are applied to a photo.
  const std::vector<CAssignTextPP*>& Pages() const { return m_pages; }
  const std::vector<int>& DoneFlags() const { return m_done; }
  // Loads every page from the settings (defaults: their defaults) and shows them.
  void InitSettings(int defaults);
  // Every page's controls read; the erase warning before a checked empty text. TRUE when
  // every page can be applied.
  BOOL ValidatePages();
  // Every page's changes made to the photo and the photo written; nothing of it written when
  // a page fails.
  BOOL ApplyToItem(IKdaItem* item);

  CAssignTextPPText m_pageText;
  CAssignTextPPKeywords m_pageKeywords;
  CAssignTextPPDateTime m_pageDateTime;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // CPresetManager: the pages load from, save to and show the chosen key.
  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;
  BOOL CanSavePreset() override { return ValidatePages(); }

 private:
  void CreateSheet();
  void SyncPages();
  BOOL ApplyPages(IKdaItem* item);
  void SavePageIndex();
  void Close(int result);
  std::wstring Caption() const;

  IKdaItem* const* m_ppItems = nullptr;
  int m_nItems = 0;
  std::vector<int> m_done;
  std::wstring m_strKey;
  std::wstring m_strKeywordStorage;
  int m_bKeywordsOnly = 0;
  CResizePropertySheet m_sheet;
  std::vector<CAssignTextPP*> m_pages;
  CExtComboBox m_presets;
};

// Opens the dialog modally on the photos; 1 whatever the outcome. The parent is not used.
int DoAssignDialog(CWnd* parent, IKdaItem* const* items, int count, const wchar_t* keywordStorage,
                   const wchar_t* registryKey, int keywordsOnly);
