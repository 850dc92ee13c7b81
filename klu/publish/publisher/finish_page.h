// SPDX-License-Identifier: GPL-3.0-or-later
// The last page of every kind of publication: the finished publication printed, saved as a
// page document, exported to PDF or as one image per page, opened in the vector editor (which
// ends the wizard) or in the drawing program. Finishing without having done any of these asks
// whether to save first.
#pragma once

#include <array>
#include <optional>

#include "klu/controls/themed/tip_button.h"
#include "klu/publish/publisher/publish_page.h"

enum class OutputResult;

class CPublishFinish : public CPublishPage {
 public:
  static constexpr UINT kTemplate = 3274;
  static constexpr UINT kTitleText = 31172, kSubtitleText = 31171, kJobTitleText = 31189, kSaveQuestionText = 31190,
                       kEditorFailedText = 31197;
  static constexpr int kPrintId = 21986, kSaveId = 21988, kPdfId = 21980, kImagesId = 21987, kEditorId = 21979,
                       kDrawingProgramId = 21995;

  CPublishFinish();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;

  // Set each time the page is shown; every action that did its work clears it, while one that
  // was cancelled or failed leaves it set.
  BOOL IsUnsaved() const { return m_bUnsaved; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Runs the action of the button; FALSE for another control.
  BOOL RunAction(int id);
  // The routine of the button and how it ended; nothing for another control.
  std::optional<OutputResult> Perform(int id);
  OutputResult Save();
  // The hand-over to the vector editor; when no editor takes the publication the user is told
  // and the wizard keeps it.
  OutputResult OpenInVectorEditor();

  std::array<CTipButton, 6> m_buttons;
  BOOL m_bUnsaved = TRUE;
};
