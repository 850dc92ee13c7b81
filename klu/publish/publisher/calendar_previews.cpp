// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/calendar_previews.h"

#include "klu/controls/dialogs/resize_stack.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "platform/ui/user.h"

BOOL CreateCalendarPreview(CKdaIndependentPreview_PTS& preview, CWnd* page, CResizeStack& stack, int placeholderId) {
  RECT place{};
  if (const HWND placeholder = ::GetDlgItem(page->m_hWnd, placeholderId)) {
    ::GetWindowRect(placeholder, &place);
    ::MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    ::ShowWindow(placeholder, SW_HIDE);
  }
  if (!preview.Create(L"Preview", WS_CHILD | WS_VISIBLE | WS_BORDER, place, page, 1)) return FALSE;
  preview.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  preview.GetPreviewCtrl().SetPageView(TRUE);
  stack.AddWindow(&preview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  return TRUE;
}

void CKdaIndependentPreview_CTS::SetWizard(CPublishWizard* wizard) {
  wizard_ = wizard;
  SetPublication(wizard != nullptr ? &wizard->GetDocument() : nullptr);
}

void CKdaIndependentPreview_CTS::OnDrawDocument(IUnknown* document) {
  if (wizard_ == nullptr) return;
  const PageFormat& f = wizard_->m_calendar.pageFormat;
  wizard_->GetDocument().SetTemplate(document, f.formatWidth, f.formatHeight, f.borderLeft, f.borderTop,
                                     f.borderRight, f.borderBottom);
}

void RedrawCalendarPreview(CKdaIndependentPreview_PTS& preview, CPublishWizard& wizard) {
  wizard.GetDocument().RefreshCalendarPreview();
  preview.GetPreviewCtrl().RedrawDocument();
}
