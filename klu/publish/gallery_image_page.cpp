// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/gallery_image_page.h"

#include "klu/publish/publish_wizards.h"

namespace {

constexpr UINT kTitleText = 30713, kSubtitleText = 30712;

}  // namespace

CHtmlPublishImageSelect::CHtmlPublishImageSelect() {
  m_strHistoryName = L"HtmlPublishSourceFolder";
  m_nKindMask = kRasterImages | kVectorDocuments;
  SetRegistryKey(kHtmlPublishKey);
  SetHelpTopic(kHtmlPublishCommand);
  SetHeaderTextIds(kTitleText, kSubtitleText);
}

BOOL CHtmlPublishImageSelect::OnSetActive() { return CExtImageSelectPage::OnSetActive(); }

void CHtmlPublishImageSelect::MarkImagesChanged() {
  if (m_wizard == nullptr) return;
  m_wizard->m_imagesChanged = 1;
  m_wizard->m_settingsPreviewOutdated = 1;
  m_wizard->m_outputPreviewOutdated = 1;
}

void CHtmlPublishImageSelect::OnCheckedChanged() { MarkImagesChanged(); }

std::vector<std::wstring> CHtmlPublishImageSelect::CheckedPaths() const {
  std::vector<std::wstring> paths;
  for (int row = 0; row < GetImageCount(); ++row) {
    if (IsImageChecked(row)) paths.push_back(GetImagePath(row));
  }
  return paths;
}

// A list that differs from the one taken last (another folder, other ticks) marks the later
// pages stale as well. Without a ticked photo the page stays, as when the wizard skips it.
LRESULT CHtmlPublishImageSelect::OnWizardNext() {
  std::vector<std::wstring> paths = CheckedPaths();
  if (paths.empty()) return -1;
  if (m_wizard != nullptr) {
    if (paths != m_wizard->m_chosenPaths) MarkImagesChanged();
    m_wizard->m_chosenPaths = std::move(paths);
  }
  return CExtImageSelectPage::OnWizardNext();
}
