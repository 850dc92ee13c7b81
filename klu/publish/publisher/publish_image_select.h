// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's first page: the photos of a folder to tick. Leaving it forward hands
// the ticked photos to the wizard and applies the type the wizard was started with.
#pragma once

#include "klu/wizards/image_selection/image_select_page.h"

class CPublishImageSelect : public CExtImageSelectPage {
 public:
  static constexpr UINT kTitleText = 31196, kSubtitleText = 31195;
  static constexpr int kHelpCommand = 10073;

  CPublishImageSelect();
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
};
