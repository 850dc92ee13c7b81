// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/calendar_previews.h"

#include <memory>

#include "klu/controls/dialogs/resize_stack.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/publish/publisher/template_inspection.h"
#include "platform/ui/user.h"
#include "platform/win/profile.h"

namespace {

// Takes a calendar template from its description to the preview: the path of its document, the
// inspection that turns the page format, then the loading and showing. OnDrawDocument reads the
// wizard's page format at the moment it runs, so a turn made later does not reach the template it
// has already set. The preview keeps a plain pointer to the wizard, which must outlive that use or
// be replaced through SetWizard.
constexpr DWORD kFileLength = 260;

}  // namespace

BOOL CreateCalendarPreview(CKdaIndependentPreview_PTS& preview, CWnd* page, CResizeStack& stack, int placeholderId) {
  RECT place{};
  // GetWindowRect answers screen coordinates while a child window is placed in its parent's client
  // area, hence the mapping; the count of 2 treats the rectangle as two points. Without a
  // placeholder the rectangle stays all zero.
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

std::wstring CalendarTemplateDocument(CPublishTemplate& chosen) {
  const std::wstring folder = chosen.Extract(L"");
  // The joins below add no separator, so they rely on the folder's text ending in one.
  if (folder.empty()) return {};
  wchar_t file[kFileLength] = {};
  ::GetPrivateProfileStringW(L"General", L"File", L"", file, kFileLength, (folder + L"details.ini").c_str());
  return file[0] ? folder + file : std::wstring();
}

CPublishTemplate* NamedCalendarTemplate(CPublishWizard& wizard) {
  const auto& all = wizard.GetCalendarTemplates().GetTemplates();
  if (all.empty()) return nullptr;
  for (const auto& entry : all) {
    // The pointer handed out still belongs to the template list.
    if (entry->GetPath() == wizard.templateName) return entry.get();
  }
  return all.back().get();
}

int TurnToCalendarTemplate(CPublishWizard& wizard, const std::wstring& path) {
  int width = 0, height = 0, kind = 0;
  std::unique_ptr<PublishPresetList> presets;
  if (!InspectTemplateFile(path.c_str(), &width, &height, &kind, &presets)) return -1;
  const PageFormat& format = wizard.m_calendar.pageFormat;
  // Turns only when the orientations differ: a document of 210 x 297 with a format of 297 x 210
  // gives false != true, and the call passes 1 because the height is greater.
  if ((width > height) != (format.formatWidth > format.formatHeight)) wizard.RotateCalendarFormat(height > width ? 1 : 0);
  return kind;
}

void ShowCalendarTemplate(CKdaIndependentPreview_CTS& preview, CPublishWizard& wizard, const std::wstring& path) {
  COrvSmartPtr<IUnknown> loaded;
  IOrvGlobal* global = wizard.GetDocument().GetGlobal();
  // A failed load returns before the preview is touched, so it keeps what it showed.
  if (global == nullptr || FAILED(global->LoadDocument(nullptr, path.c_str(), &loaded, 0, 0, 0, 0, 0))) return;
  preview.ShowDocument(loaded.get());
}

void RedrawCalendarPreview(CKdaIndependentPreview_PTS& preview, CPublishWizard& wizard) {
  // The calendar has to be made anew before the redraw, or the old one would be drawn.
  wizard.GetDocument().RefreshCalendarPreview();
  preview.GetPreviewCtrl().RedrawDocument();
}
