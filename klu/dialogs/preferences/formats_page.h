// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences page of the formats the browser lists: all files, or only the files of the
// formats checked in the list of known formats, with a switch per group of formats (raster
// images, documents, video, sound) that checks or clears the whole group; folders listed or not,
// and the tint of items by their kind.
#pragma once

#include <array>

#include "klu/controls/lists/formats_list.h"
#include "platform/ui/afx/afxsheet.h"

class CSetupFormatsPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3318;
  static constexpr int kAllFilesId = 3319, kCheckedFormatsId = 3324, kFoldersId = 3321, kTintId = 22364;
  static constexpr int kListId = 3322;
  // The group switches for the groups 1 to 4.
  static constexpr std::array<int, 4> kGroupIds = {3320, 3325, 3326, 3323};

  CSetupFormatsPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  struct Values {
    int listing = 1;
    BOOL folders = TRUE;
    BOOL tint = TRUE;
  };
  Values FromControls() const;
  void ToControls(const Values& values);
  // A switch is set while every format of its group is checked.
  void UpdateGroupSwitches();
  void CheckGroup(int group, BOOL on);
  void Enable();
  void UpdateModified();

  CFormatsListBox formats;
  Values committed;
};
