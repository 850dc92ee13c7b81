// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences page of colour labels: the names and colours of nine labels, filled from the
// support library's default table, kept as they are, or from one of four built-in sets; the
// commit replaces the library's label table through the options record.
#pragma once

#include <array>
#include <string>

#include "kba/kim_info.h"
#include "klu/controls/color_buttons.h"
#include "platform/ui/afx/afxsheet.h"

class CSetupLabelsPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3331;
  static constexpr int kLabels = 9;
  static constexpr int kFirstColorId = 22406, kFirstNameId = 22416, kSetListId = 22415;
  static constexpr int kNameLength = 42;
  // Entries of the set list: the library's defaults, the labels as they are, then the built-in sets.
  static constexpr int kLibrarySet = 0, kCustomSet = 1, kFirstBuiltInSet = 2, kBuiltInSets = 4;

  struct Label {
    std::wstring name;
    COLORREF color = 0;
    bool operator==(const Label& other) const = default;
  };
  using Labels = std::array<Label, kLabels>;

  CSetupLabelsPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  void OnOK() override;
  // The labels a set gives; the custom set gives the labels as they are.
  static Labels FromSet(int set, const Labels& current);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  Labels FromControls() const;
  void ToControls(const Labels& labels);
  void UpdateModified();

  std::array<CButtonColor, kLabels> colorButtons;
  Labels committed;
  bool ready = false;
};
