// SPDX-License-Identifier: GPL-3.0-or-later
// The first page of the gallery wizard: the shared image-selection page over the gallery
// wizard's settings; its ticked photos become the wizard's chosen photos.
#pragma once

#include <string>
#include <vector>

#include "klu/wizards/image_selection/image_select_page.h"

class CHtmlPublishWizard;

class CHtmlPublishImageSelect : public CExtImageSelectPage {
 public:
  CHtmlPublishImageSelect();
  void SetWizard(CHtmlPublishWizard* wizard) { m_wizard = wizard; }

  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  void OnCheckedChanged() override;
  // The ticked photos, in the list's order.
  std::vector<std::wstring> CheckedPaths() const;

 private:
  // The settings page refills its previews and the output page generates again.
  void MarkImagesChanged();

  CHtmlPublishWizard* m_wizard = nullptr;
};
