// SPDX-License-Identifier: GPL-3.0-or-later
// The two JPEG marker dialogs. Each lists the caller's segment records in a list view with
// check boxes (one row per record, checked as the record is) and, on OK, writes every row's
// check state into its record's checked field; Cancel writes nothing.
#pragma once

#include <string>

#include "kba/kim_jpeg_markers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxlist.h"

// What both dialogs share: the list, its rows and the title with the photo's name.
class CJpegMarkerListDialog : public CDialog {
 public:
  CJpegMarkerListDialog(UINT templateId, UINT listId, const char* fileName, tagJpegMarkerEntry* entries, int count);

  BOOL OnInitDialog() override;
  void OnOK() override;

  CListCtrl m_list;

 protected:
  // A column of the list: its title's string id and its width in pixels.
  struct Column {
    UINT title;
    int width;
  };
  // The columns, and the texts of one record's row in their order.
  virtual std::vector<Column> Columns() const = 0;
  virtual std::vector<std::wstring> RowTexts(const tagJpegMarkerEntry& entry) const = 0;

  tagJpegMarkerEntry* m_entries;
  int m_count;

 private:
  void FillList();
  void ShowFileNameInTitle();

  const UINT m_listId;
  const std::wstring m_fileName;
};

// Remove: the marker code and the identifier of each segment.
class CDlgJMRemove : public CJpegMarkerListDialog {
 public:
  CDlgJMRemove(const char* fileName, tagJpegMarkerEntry* entries, int count);
  BOOL OnInitDialog() override;

 protected:
  std::vector<Column> Columns() const override;
  std::vector<std::wstring> RowTexts(const tagJpegMarkerEntry& entry) const override;
};

// Restore: also the length and the state of each backed-up segment, the option flag, and the
// presets of the combo box that check and clear rows by state.
class CDlgJMRestore : public CJpegMarkerListDialog {
 public:
  CDlgJMRestore(const char* fileName, tagJpegMarkerEntry* entries, int count, int option);
  BOOL OnInitDialog() override;
  void OnOK() override;

  int m_option;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  std::vector<Column> Columns() const override;
  std::vector<std::wstring> RowTexts(const tagJpegMarkerEntry& entry) const override;

 private:
  void ApplyPreset(int preset);
};
