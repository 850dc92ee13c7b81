// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences page of outside programs: the user names programs (an executable file, or
// a desktop entry that names one) and assigns them to file formats, so that the browser offers
// them for the selected files. The page edits a copy of the options record's list and puts it
// back on OK.
#pragma once

#include "klu/dialogs/preferences/page_controls.h"
#include "klu/controls/lists/formats_list.h"
#include "klu/shell/options/user_apps.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxsheet.h"

class CSetupUserAppsPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3339;
  static constexpr UINT kAssigned = 22493;
  static constexpr UINT kRemove = 22494;
  static constexpr UINT kAssign = 22495;
  static constexpr UINT kUnassign = 22496;
  static constexpr UINT kAdd = 22497;
  static constexpr UINT kPrograms = 22498;
  static constexpr UINT kFormats = 22499;

  CSetupUserAppsPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  void OnOK() override;
  // Adds the program the file stands for, as the add button does with the file it asks for:
  // a damaged desktop entry is reported and adds nothing, a name in use adds nothing.
  void AddProgramFile(const wchar_t* file);
  // The row of the format list with that extension, -1 when none.
  int FormatRow(const wchar_t* extension) const;

  CFormatsListCtrl& Formats() { return m_formats; }
  const CUserAppList& Programs() const { return m_apps; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void FillFormats();
  void AddProgramEntry(const UserApp& app);
  unsigned SelectedProgram() const;
  std::vector<int> SelectedFormats() const;
  const wchar_t* FormatExtension(int row) const;
  void RebuildAssigned();
  void UpdateControls();
  void Add();
  void Remove();
  void Assign();
  void Unassign();
  void Defaults();

  CFormatsListCtrl m_formats;
  CComboBox m_programs;
  CListBox m_assigned;
  CUserAppList m_apps;
};
