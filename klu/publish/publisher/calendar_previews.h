// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar previews of the print publisher. The template and date page's preview shows a
// calendar template document; while it shows one, the publication takes it as its template in
// the wizard's calendar page format, so that the preview shows the months the settings make,
// and when it stops, the publication is reset. The layout page's preview shows the template the
// publication already holds, and leaves the publication alone.
#pragma once

#include "klu/publish/publisher/template_select_preview.h"

class CPublishWizard;
class CResizeStack;

// The layout page's preview is the stand-alone preview without a publication to follow.
using CCalendarLayoutPreview = CKdaIndependentPreview_PTS;

// Creates a calendar preview (class "Preview", with a client edge) over the page's placeholder,
// following the page's size; FALSE when the window could not be made.
BOOL CreateCalendarPreview(CKdaIndependentPreview_PTS& preview, CWnd* page, CResizeStack& stack, int placeholderId);

class CKdaIndependentPreview_CTS : public CKdaIndependentPreview_PTS {
 public:
  void SetWizard(CPublishWizard* wizard);

 protected:
  void OnDrawDocument(IUnknown* document) override;

 private:
  CPublishWizard* wizard_ = nullptr;
};

// The calendar the publication's template shows, generated anew from the settings, drawn again.
void RedrawCalendarPreview(CKdaIndependentPreview_PTS& preview, CPublishWizard& wizard);
