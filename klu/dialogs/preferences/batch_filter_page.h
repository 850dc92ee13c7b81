// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences page of the batch filter's eight switches: counters of output names, 24-bit
// saving from the editor, multi-page images, the last used preset, full paths, name collisions
// and the mass rename. Switches compare as booleans: any non-zero value is on.
#pragma once

#include <array>

#include "klu/shell/options/options_record.h"
#include "platform/ui/afx/afxsheet.h"

class CSetupFilterPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3316;

  struct Switch {
    int id;
    BOOL (CKluCoordinator::*get)() const;
    void (CKluCoordinator::*set)(BOOL);
    BOOL byDefault;
  };
  static const std::array<Switch, 8> kSwitches;

  CSetupFilterPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  // Stores the switches that differ from their start and takes them as the new start.
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateModified();

  std::array<BOOL, 8> committed{};
  bool ready = false;
};
