// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_image_select.h"

#include "klu/publish/publisher/publish_wizard.h"
#include "klu/publish/publisher/publisher_settings.h"

// Sets up the photo selection page and passes its result on. Entering it hides the wizard's preset
// bar; leaving it forward refills the wizard's path list and only then lets the base class answer.
CPublishImageSelect::CPublishImageSelect() {
  SetRegistryKey(kPublishKey);
  m_strHistoryName = L"PublishSourceFolder";
  m_nKindMask = kRasterImages;
  m_bHasPreviousPage = FALSE;
  SetHelpTopic(kHelpCommand);
  SetHeaderTextIds(kTitleText, kSubtitleText);
}

BOOL CPublishImageSelect::OnSetActive() {
  const BOOL shown = CExtImageSelectPage::OnSetActive();
  if (auto* wizard = dynamic_cast<CPublishWizard*>(GetParent())) wizard->ShowPresetBar(FALSE);
  return shown;
}

LRESULT CPublishImageSelect::OnWizardNext() {
  auto* wizard = dynamic_cast<CPublishWizard*>(GetParent());
  if (wizard != nullptr) {
    std::vector<std::wstring>& paths = wizard->GetImagePaths();
    // The list belongs to the wizard and outlives this call, so without clearing it a second pass
    // through the page would add the ticked photos again.
    paths.clear();
    for (int row = 0; row < GetImageCount(); ++row) {
      if (IsImageChecked(row)) paths.push_back(GetImagePath(row));
    }
    wizard->ApplyGivenType();
  }
  return CExtImageSelectPage::OnWizardNext();
}
