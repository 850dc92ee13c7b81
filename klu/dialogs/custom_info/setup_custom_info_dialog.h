// SPDX-License-Identifier: GPL-3.0-or-later
// The editor of the custom information fields: the definitions of the custom information file
// in a list the user reorders by dragging, and the boxes of the definition being added or
// replaced. OK checks every definition, writes the file and makes its path the one the support
// library reads at the next start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <kba/custom_info_file.h>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/dialogs/custom_info/custom_field_rules.h"
#include "klu/dialogs/custom_info/dnd_list_ctrl.h"
#include "platform/ui/afx/afxstr.h"

class CSetupCustomInfoDlg : public CExtDialog {
 public:
  static constexpr UINT kTemplate = 3312;
  static constexpr int kAddId = 22313, kBrowseId = 22314, kDeleteId = 22315, kReplaceId = 22316;
  static constexpr int kDefineXmpId = 22317, kTypeId = 22318, kPathId = 22319, kChoicesId = 22320;
  static constexpr int kLabelId = 22321, kNamespaceId = 22322, kPropertyId = 22323, kPrefixId = 22324;
  static constexpr int kListId = 22325;
  static constexpr int kColumns = 7;
  static constexpr int kMaxFields = 64;

  explicit CSetupCustomInfoDlg(CWnd* parent);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // The definitions as the list holds them, in its order.
  std::vector<KimCustomInfoRow> Rows() const;

  CString m_strPath;
  CString m_strLabel;
  int m_nType = kFieldText;
  CString m_strChoices;
  CString m_strProperty;
  CString m_strPrefix;
  CString m_strNamespace;
  int m_bDefineXmp = 0;
  // The mandatory value travels with the selected row; the editor does not show it.
  std::wstring m_strMandatory;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void SetUpList();
  void AnchorControls();
  void LoadColumnWidths();
  void SaveColumnWidths();
  void LoadCustomFields();
  void UpdateEditorControls();
  // The members into the boxes, whose notifications meanwhile are not the user's changes.
  void ShowValues();
  void OnSelectionChanged();
  void OnBrowse();
  void OnAdd();
  void OnReplace();
  void OnDelete();
  // The editor's definition made ready for the row (`replaced`: the row it will overwrite);
  // nothing after the message that tells why it cannot be.
  std::optional<KimCustomInfoRow> EditorRow(std::optional<size_t> replaced);
  void ShowRow(int index, const KimCustomInfoRow& row);
  int SelectedRow() const;
  void SelectRow(int index);
  bool IsDefinitionComplete() const;
  // Asks to save into the user's data instead of the program's folder: false to stay open.
  bool ChooseSavePath();
  void Tell(UINT textId, const std::wstring& value, UINT icon);

  CXListCtrl list;
  CKBitmapButton browse;
  bool initialised = false;
  bool exchanging = false;
};
