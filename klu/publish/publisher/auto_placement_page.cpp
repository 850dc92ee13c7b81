// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/auto_placement_page.h"

#include "kba/registry.h"
#include "klu/publish/progress/publish_progress.h"
#include "klu/publish/publisher/auto_placement.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/property_sheet.h"

namespace {

// Lets the user choose how photos go into the frames, then builds the publication and fills it.
// Entering the page drops the pages of an earlier attempt and rebuilds the layout for the preview.
// Next stores the choices, builds the publication and hands the photos to PlacePhotos under a
// progress window. The members method and fitting carry the radio indices between the dialog, the
// wizard and the registry.
constexpr wchar_t kFittingValue[] = L"ImagePlacement";
// "Placing photos"
constexpr UINT kProgressCaption = 60561;

}  // namespace

CPublishAutoPlace::CPublishAutoPlace() : CPublishPage(kTemplate) { SetHeaderTextIds(kTitleText, kSubtitleText); }

void CPublishAutoPlace::DoDataExchange(CDataExchange* pDX) {
  CPublishPage::DoDataExchange(pDX);
  // A radio group is exchanged as an index from its first button, so the button order on the
  // dialog must match the values of PlaceMethod and PlaceFitting.
  DDX_Radio(pDX, kMethodIds[0], method);
  DDX_Radio(pDX, kFittingIds[0], fitting);
}

BOOL CPublishAutoPlace::OnInitDialog() {
  fitting = KbaLoadRegIntW(kPublishKey, kFittingValue, kFittingFit, 0, 0, 0);
  CPublishPage::OnInitDialog();
  m_preview.Create(this, m_resizeStack, kPreviewId, kNoticeId, nullptr);
  if (m_pWizard != nullptr) method = m_pWizard->PlaceMethod;
  // The method is taken from the wizard after the base class has set up the dialog, so the radios
  // are brought up to date once more.
  UpdateData(FALSE);
  return TRUE;
}

BOOL CPublishAutoPlace::OnSetActive() {
  if (m_pWizard == nullptr) return CPublishPage::OnSetActive();
  m_pWizard->SetWizardButtonsEx(PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT);
  m_pWizard->ShowPresetBar(FALSE);
  // A template that asks for a fitting has it every time the page is entered.
  if (const CPublishTemplate* chosen = m_pWizard->GetAutoPlaceTemplate()) {
    const int asked = TemplateDefaultFitting(*chosen);
    // A result of -1 means the template asks for no known fitting, and the user's choice stays.
    if (asked >= 0) {
      fitting = asked;
      UpdateData(FALSE);
    }
  }
  CPublishDocument& model = m_pWizard->GetDocument();
  // Without an output document there are no pages of an earlier Next to drop.
  if (model.GetOutputDocument() != nullptr) {
    model.ClearPages();
    m_pWizard->RebuildLayout();
  }
  RefreshPreview();
  return CPublishPage::OnSetActive();
}

void CPublishAutoPlace::RefreshPreview() {
  if (m_pWizard == nullptr) return;
  IOrvDocument* layout = m_pWizard->GetDocument().GetTemplateDocument();
  m_preview.ShowValid(layout != nullptr);
  m_preview.Show(layout);
}

BOOL CPublishAutoPlace::OnKillActive() {
  m_preview.Release();
  return CPublishPage::OnKillActive();
}

// The progress window counts the photos into the frames; FALSE when it could not be made, a
// photo could not be placed or the user cancelled.
BOOL CPublishAutoPlace::PlaceWithProgress() {
  CPublishProgress progress;
  if (!CreateProgressWindow(&progress, this, LoadText(kProgressCaption).c_str())) return FALSE;
  // FitModeOfFitting is needed because the radio index and the model's fit mode run in opposite
  // directions.
  const BOOL placed = PlacePhotos(m_pWizard->GetDocument(), m_pWizard->GetImagePaths(), method,
                                  FitModeOfFitting(fitting), progress);
  progress.DestroyWindow();
  return placed;
}

LRESULT CPublishAutoPlace::OnWizardNext() {
  if (m_pWizard == nullptr || !UpdateData(TRUE)) return -1;
  m_pWizard->PlaceMethod = method;
  KbaSaveRegIntW(kPublishKey, kFittingValue, fitting, 0);
  // Cleared before the work starts, so a failed or cancelled placement does not leave the mark of
  // an earlier success.
  m_pWizard->m_bImagesPlaced = 0;
  CPublishDocument& model = m_pWizard->GetDocument();
  {
    const WaitCursor wait;
    model.BuildPublication(m_pWizard->GetType() == kImageWithText ? 1 : 0);
    model.FillHeadersAndFooters();
    model.SetHighlightedFrame(-1);
    PumpMessages(nullptr, 0, 0);
  }
  if (method == kPlaceNothing) {
    model.FillHeadersAndFooters();
  } else {
    // With -1 the sheet stays on this page; another Next builds the publication again before
    // placing.
    if (!PlaceWithProgress()) return -1;
    m_pWizard->m_bImagesPlaced = 1;
  }
  return CPublishPage::OnWizardNext();
}
