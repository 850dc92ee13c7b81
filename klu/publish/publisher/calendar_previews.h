// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar previews of the print publisher. The template and date page's preview shows a
// calendar template document; while it shows one, the publication takes it as its template in
// the wizard's calendar page format, so that the preview shows the months the settings make,
// and when it stops, the publication is reset. The layout page's preview shows the template the
// publication already holds, and leaves the publication alone. The page format page's preview
// shows the chosen template as the date page's does.
#pragma once

#include <string>

#include "klu/publish/publisher/template_select_preview.h"

class CPublishTemplate;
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

// The document file that the template's description names in its folder; empty when it names
// none.
std::wstring CalendarTemplateDocument(CPublishTemplate& chosen);
// The template the wizard's template name names, the last one when it names none of them; null
// without templates.
CPublishTemplate* NamedCalendarTemplate(CPublishWizard& wizard);
// Inspects the template document and turns the wizard's calendar page format to the document's
// orientation; the template's kind, or -1 when the document cannot be inspected.
int TurnToCalendarTemplate(CPublishWizard& wizard, const std::wstring& path);
// The template document loaded and shown in the preview, which hands it to the publication.
void ShowCalendarTemplate(CKdaIndependentPreview_CTS& preview, CPublishWizard& wizard, const std::wstring& path);

// The calendar the publication's template shows, generated anew from the settings, drawn again.
void RedrawCalendarPreview(CKdaIndependentPreview_PTS& preview, CPublishWizard& wizard);
