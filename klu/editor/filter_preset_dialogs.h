// SPDX-License-Identifier: GPL-3.0-or-later
// The filter preset manager, which lists every group of filter presets with its presets and
// renames, deletes, exports and imports them, and the import dialog, which lets the user choose
// the presets of a preset file to import (a preset whose name its group has starts unchosen).
#pragma once

#include <string>
#include <vector>

#include "klu/controls/lists/preset_list_ctrl.h"
#include "klu/editor/filter_preset_groups.h"
#include "platform/ui/afx/afxdlg.h"

// The name a group shows: the chain presets' command, or the command of the group's filter kind.
std::wstring FilterPresetGroupName(const std::wstring& groupKey);

class CFilterPresetImportDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3100;
  static constexpr int kCheckAll = 20828;
  static constexpr int kList = 20829;
  static constexpr int kUncheckAll = 20830;

  // The records read from the file; on OK each one's number is 0 when chosen, else -1.
  CFilterPresetImportDlg(CWnd* parent, std::vector<filter_presets::Record>& records);

  BOOL OnInitDialog() override;
  CPresetListCtrl& List() { return list_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateButtons();

  std::vector<filter_presets::Record>& records_;
  CPresetListCtrl list_;
};

class CFilterPresetManagerDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3101;
  static constexpr int kCheckAll = 20831;
  static constexpr int kExport = 20832;
  static constexpr int kImport = 20834;
  static constexpr int kList = 20835;
  static constexpr int kDeleteCurrent = 20836;
  static constexpr int kDeleteChecked = 20839;
  static constexpr int kRename = 20840;
  static constexpr int kUncheckAll = 20841;

  explicit CFilterPresetManagerDlg(CWnd* parent);

  BOOL OnInitDialog() override;
  CPresetListCtrl& List() { return list_; }

  // The checked presets written to a preset file; false (after saying so) when a preset cannot be.
  bool ExportCheckedTo(const std::wstring& path);
  // The presets of a preset file the user chooses in the import dialog, added to their groups.
  void ImportFrom(const std::wstring& path);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Row {
    filter_presets::Record record;
    std::wstring keyName;
    int index = -1;  // in the group's list; -1 for a group head
  };

  void RefillPresetList();
  void StartAtFirst();
  void UpdateButtons();
  void RenamePreset();
  void DeleteCurrentPreset();
  void DeleteCheckedPresets();
  const Row* RowAt(int item) const;
  std::vector<Row> CheckedPresets() const;

  std::vector<Row> rows_;
  CPresetListCtrl list_;
};
