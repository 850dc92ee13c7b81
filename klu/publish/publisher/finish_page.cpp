// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/finish_page.h"

#include "klu/editor/vector_document_output.h"
#include "klu/publish/publisher/drawing_program.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

// The buttons and their pictures in the shared icon strips.
struct ActionButton {
  int id;
  int icon;
};
// The position here is also the index into m_buttons, so both arrays need the same length. The
// drawing program's icon number is not used, as OnInitDialog gives that button a bitmap.
constexpr std::array<ActionButton, 6> kActions{{{CPublishFinish::kPrintId, 18},
                                                 {CPublishFinish::kSaveId, 17},
                                                 {CPublishFinish::kPdfId, 78},
                                                 {CPublishFinish::kImagesId, 102},
                                                 {CPublishFinish::kEditorId, 98},
                                                 {CPublishFinish::kDrawingProgramId, 0}}};
constexpr WORD kDrawingProgramBitmap = 4074;
constexpr COLORREF kBitmapMask = 0xC0C0C0;

}  // namespace

CPublishFinish::CPublishFinish() : CPublishPage(kTemplate) { SetHeaderTextIds(kTitleText, kSubtitleText); }

BOOL CPublishFinish::OnInitDialog() {
  CPublishPage::OnInitDialog();
  for (size_t i = 0; i < kActions.size(); ++i) {
    // Each button is attached to its control before its picture is set.
    m_buttons[i].SubclassDlgItem(kActions[i].id, this);
    if (kActions[i].id == kDrawingProgramId) {
      m_buttons[i].SetBitmap(kDrawingProgramBitmap, kBitmapMask, 0);
    } else {
      m_buttons[i].SetIcon(kActions[i].icon);
    }
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, kDrawingProgramId), IsDrawingProgramAvailable());
  return TRUE;
}

BOOL CPublishFinish::OnSetActive() {
  const BOOL shown = CPublishPage::OnSetActive();
  if (m_pWizard != nullptr) {
    m_pWizard->SetWizardButtonsEx(PSWIZB_BACK | PSWIZB_FINISH, PSWIZB_BACK | PSWIZB_FINISH);
    m_pWizard->ShowPresetBar(FALSE);
  }
  // Going back can change the publication, so an action done on an earlier visit no longer counts
  // as having saved it.
  m_bUnsaved = TRUE;
  return shown;
}

// The result starts as failed, so without a wizard the caller is told that nothing was saved, and
// OnWizardFinish keeps the page open.
OutputResult CPublishFinish::Save() {
  OutputResult result = OutputResult::kFailed;
  if (m_pWizard != nullptr) SaveVectorDocumentAs(m_hWnd, m_pWizard->GetDocument().GetOutputDocument(), &result);
  return result;
}

// A missing wizard and a refused hand-over end in the same message and the same result.
OutputResult CPublishFinish::OpenInVectorEditor() {
  if (m_pWizard != nullptr && m_pWizard->GetDocument().OpenInVectorEditor()) return OutputResult::kDone;
  AppMessageBoxId(m_hWnd, kEditorFailedText, MB_OK | MB_ICONEXCLAMATION, -1);
  return OutputResult::kFailed;
}

// An empty optional means that the id belongs to no action here, which differs from an action that
// failed. The result starts as failed and holds that value unless the routine called writes
// another.
std::optional<OutputResult> CPublishFinish::Perform(int id) {
  IOrvDocument* output = m_pWizard != nullptr ? m_pWizard->GetDocument().GetOutputDocument() : nullptr;
  OutputResult result = OutputResult::kFailed;
  switch (id) {
    case kPrintId: PrintVectorDocument(m_hWnd, LoadText(kJobTitleText).c_str(), output, &result); return result;
    case kSaveId: return Save();
    case kPdfId: ExportVectorDocumentToPDF(m_hWnd, output, &result); return result;
    case kImagesId: ExportVectorPagesAsImages(m_hWnd, output, &result); return result;
    case kEditorId: return OpenInVectorEditor();
    case kDrawingProgramId: {
      // Shows the wait cursor until the return, so for the whole export.
      const WaitCursor wait;
      const bool started = m_pWizard != nullptr && m_pWizard->GetDocument().ExportToDrawingProgram() != 0;
      return started ? OutputResult::kDone : OutputResult::kFailed;
    }
    default: return std::nullopt;
  }
}

// TRUE says that the command was one of this page's actions, not that it succeeded: a cancelled
// print also gives TRUE. m_bUnsaved has to be cleared before Finish is pressed, or OnWizardFinish
// would ask about saving a publication the editor has already taken.
BOOL CPublishFinish::RunAction(int id) {
  const std::optional<OutputResult> result = Perform(id);
  if (!result) return FALSE;
  // Only an action that did its work frees Finish from asking: after a cancelled or failed one
  // the publication is still nowhere but here.
  if (*result == OutputResult::kDone) m_bUnsaved = FALSE;
  // The editor holds the publication now, so the wizard ends at once.
  if (id == kEditorId && *result == OutputResult::kDone && m_pWizard != nullptr) m_pWizard->PressButton(PSBTN_FINISH);
  return TRUE;
}

// Clicks on the action buttons stop here; every other command goes on to the base page.
BOOL CPublishFinish::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && RunAction(LOWORD(wParam))) return TRUE;
  return CPublishPage::OnCommand(wParam, lParam);
}

// Returning FALSE keeps the wizard open. Cancel does so at once, Yes goes on only after a save
// that was done, and No goes on without saving.
BOOL CPublishFinish::OnWizardFinish() {
  if (m_bUnsaved) {
    const int answer = AppMessageBoxId(m_hWnd, kSaveQuestionText, MB_YESNOCANCEL | MB_ICONQUESTION, -1);
    if (answer == IDCANCEL) return FALSE;
    // A save that was cancelled or failed keeps the wizard open with its publication.
    if (answer == IDYES && Save() != OutputResult::kDone) return FALSE;
    // Reached after No as well as after a completed save, so the question is not put again if the
    // base page refuses to finish.
    m_bUnsaved = FALSE;
  }
  return CPublishPage::OnWizardFinish();
}
