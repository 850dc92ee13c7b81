// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences page of file types: which extensions the desktop opens with the program
// (through the registry store's associations, mirrored into the desktop's kelvo.desktop and
// mimeapps.list, the previous default kept for giving back) and which module opens a file
// handed over without a switch. There is no desktop extension library here: its check box
// stays grey and never says it is registered.
#pragma once

#include <string>
#include <vector>

#include "klu/dialogs/preferences/page_controls.h"
#include "klu/controls/lists/formats_list.h"
#include "klu/shell/services/file_type_registrar.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxsheet.h"

class CSetupFileTypesPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3314;
  static constexpr UINT kClearAll = 22339;
  static constexpr UINT kTypes = 22340;
  static constexpr UINT kSelectAll = 22341;
  static constexpr UINT kShellExtension = 22342;
  static constexpr UINT kViewerType = 22344;
  static constexpr size_t kMostTypes = 128;

  CSetupFileTypesPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The row of the extension (".jpg"), -1 when it is not listed.
  int TypeRow(const char* extension) const;
  CFormatsListBox& Types() { return m_types; }
  size_t TypeCount() const { return m_entries.size(); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  struct TypeEntry {
    std::string extension;  // with its dot
    std::string previous;   // the handler before the program took it, or empty
    UINT format = 0;
  };
  void AddFormat(const wchar_t* extension, UINT format, const wchar_t* description, DWORD source);
  void FillTypes();
  void CheckAll(int check);
  void UpdateModified();
  void Commit();

  CFormatsListBox m_types;
  CComboBox m_viewerType;
  CFileTypeRegistrar m_registrar;
  std::vector<TypeEntry> m_entries;
  int m_nStartViewerType = 0;
};
