// SPDX-License-Identifier: GPL-3.0-or-later
// The custom information page of the batch assignment dialog: every custom information field
// the user has defined, with a check box and a value edited in place; every checked field is
// written into each photo, its value's tokens expanded for the photo. The dialog shows the page
// only while the custom information file exists.
#pragma once

#include <array>
#include <string>

#include "klu/controls/lists/metadata_list.h"
#include "klu/dialogs/assign/assign_page.h"

class CAssignTextPPCustomInfo : public CAssignTextPP {
 public:
  static constexpr UINT kTemplate = 3027;
  static constexpr int kListId = 20167;
  static constexpr int kMaxFields = 64;
  static constexpr uint32_t kFirstField = 109;
  static constexpr UINT kMarkerBitmap = 4026;
  static constexpr UINT kNameCaption = 30815, kValueCaption = 30814;

  CAssignTextPPCustomInfo() : CAssignTextPP(kTemplate) {}

  void LoadSettings(const std::wstring& key, int reset) override;
  void SaveSettings(const std::wstring& key) override;
  int ReadControls(int* flags) override;
  void UpdateControls() override;
  int ApplyToItem(IKdaItem* item) override;
  BOOL OnInitDialog() override;

  int RowCount() const;
  CMetadataListCtrl& List() { return m_list; }

  std::array<int, kMaxFields> m_checks{};
  std::array<std::wstring, kMaxFields> m_values;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void AddFields();
  LRESULT OnValueEdited(const MetadataEditResult* edit);

  CMetadataListCtrl m_list;
};

// Whether the user has a custom information file, which the page needs.
bool HasCustomInfoFile();
