// SPDX-License-Identifier: GPL-3.0-or-later
// The find-and-replace dialog: finds a text in chosen metadata fields of one or more photos
// and replaces it. Automatically, OK replaces every occurrence in the current photo and
// "replace in all files" in every listed photo; manually, the fields of the current photo are
// stepped through in a text box with find next, replace and replace all, and OK writes the
// changed fields. With several photos a file list stands at the left; a photo leaves it once
// written, and the dialog closes when none is left.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/batch/mass_file_wnd.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/ext_check_list_box.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/dialogs/find_replace/find_replace_item.h"

struct IKdaItem;
struct tagKdaContext;

// One chosen, non-empty field of the current photo in manual mode.
struct FindReplaceEntry {
  int fieldIndex;     // the position in the field table
  int valueType;      // 1 a text, 7 a list of texts
  std::wstring text;  // a list's members joined with "; "
  int modified = 0;
};

class CDlgFindAndReplace : public CExtDialog {
 public:
  static constexpr UINT kTemplate = 3160;
  static constexpr int kFindNextId = 21189, kReplaceId = 21190, kReplaceAllId = 21191, kReplaceInAllFilesId = 21192;
  static constexpr int kSelectAllId = 21193, kSelectNoneId = 21194;
  static constexpr int kCaseSensitiveId = 21195, kManualId = 21196, kWholeWordId = 21197;
  static constexpr int kTextBoxId = 21198, kFindId = 21199, kReplaceTextId = 21200, kFieldListId = 21201;
  static constexpr int kFieldCaptionId = 21202;

  explicit CDlgFindAndReplace(CWnd* parent);
  ~CDlgFindAndReplace() override;

  // The photos, before DoModal; nothing for no photos. With exactly one the file list is not
  // shown.
  void SetItems(tagKdaContext* context, IKdaItem** items, int count);

  BOOL OnInitDialog() override;

  // For the tests: the photo being worked on and the manual entries.
  IKdaItem* CurrentItem() const { return current_; }
  const std::vector<FindReplaceEntry>& Entries() const { return entries_; }
  int RemainingItems() const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void CreateFileList();
  void CreateTextBox();
  void SetResizeRules();
  void LoadSettings();
  void SaveSettings();
  void UpdateControls();
  bool HasChosenFields();
  void OnFindTextChange();
  void OnManualClicked();
  void OnCheckAllFields(int check);
  void OnFieldCheckChange();
  void OnFindNext();
  void OnReplace();
  void OnReplaceAll();
  void OnReplaceInAllFiles();
  LRESULT OnMassFileNotify(WPARAM code, LPARAM node);
  void SetCurrentItem(IKdaItem* item);
  void ReleaseCurrentItem();
  void AfterWrite();
  void ShowItemError();

  // Manual mode.
  void BuildEntries();
  bool ReadFieldEntry(int fieldIndex);
  FindReplaceEntry* EntryOf(int fieldIndex);
  void ClearEntries();
  void StoreTextBox();
  void ShowEntry(int fieldIndex);
  bool FindInTextBox();
  bool SearchEntriesFrom();
  void SyncEntries();
  void ShowTextBoxMessage(const std::wstring& text);
  bool AnyModified() const;
  int WriteEntries();

  std::wstring TextBoxText() const;
  bool IsChosen(int fieldIndex) const;

  CExtCheckListBox fieldList_;
  CMassFileWnd fileList_;
  IKdaItem* current_ = nullptr;
  tagKdaContext* context_ = nullptr;
  std::vector<IKdaItem*> pending_;  // handed to the file list when it is made
  HWND textBox_ = nullptr;
  CHistoryComboBox findCombo_;
  CHistoryComboBox replaceCombo_;
  std::vector<FindReplaceEntry> entries_;
  CString m_strFind, m_strReplace, m_strFieldCaption;
  int m_bWholeWord = 0, m_bCaseSensitive = 0, m_bManual = 0;
  std::wstring searchText_, replacementText_;
  int currentEntry_ = -1;
  uint32_t chosenFields_[64] = {};
  int showFileList_ = 1;
};
