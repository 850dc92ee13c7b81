// SPDX-License-Identifier: GPL-3.0-or-later
// The miscellaneous page: switches of file operations, previews, camera data fixes, renaming
// and blown-out highlights, and two buttons that act at once: the keyword list back to the
// default keywords, and every once-only warning shown again.
#pragma once

#include <array>

#include "klu/controls/ext_div_static_ctrl.h"
#include "klu/dialogs/preferences/setup_page.h"

constexpr size_t kMiscSwitchCount = 12;
using MiscValues = std::array<bool, kMiscSwitchCount>;

class CSetupMiscPage : public CSetupValuesPage<MiscValues> {
 public:
  static constexpr UINT kTemplate = 3333;
  static constexpr int kResetKeywordsId = 22435, kShowWarningsId = 22437;
  static constexpr UINT kResetKeywordsQuestion = 30852, kShowWarningsQuestion = 31665;

  CSetupMiscPage() : CSetupValuesPage(kTemplate) {}

 protected:
  void PrepareControls() override;
  MiscValues FromRecord() override;
  MiscValues FromControls() override;
  void Show(const MiscValues& values) override;
  MiscValues Defaults() override;
  void Store(const MiscValues& now, const MiscValues& start) override;
  void OnControl(UINT id, UINT code) override;

 private:
  bool Asked(UINT question);

  CExtDivStaticCtrl m_dividers[3];
};
