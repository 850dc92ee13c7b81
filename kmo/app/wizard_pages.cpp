// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/wizard_pages.h"

#include "kmo/app/main_wizard.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/listbox.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/notify.h"
#include "platform/ui/user.h"

namespace {

// Page templates and header texts (title, subtitle).
constexpr UINT kProjectTemplate = 3384, kProjectTitle = 31867, kProjectSubtitle = 31866;
constexpr UINT kImagesTemplate = 3380, kImagesTitle = 31853, kImagesSubtitle = 31852;

}  // namespace

CKmoWizardPage::CKmoWizardPage(UINT templateId, UINT titleId, UINT subtitleId, DWORD buttons)
    : CExtPropertyPage(templateId), m_buttons(buttons) {
  SetHeaderTextIds(titleId, subtitleId);
}

BOOL CKmoWizardPage::OnSetActive() {
  // The sheet takes this from its message queue, once the page change is over.
  if (CWnd* sheet = GetParent()) ::PostMessageW(sheet->m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(m_buttons));
  return CExtPropertyPage::OnSetActive();
}

// FALSE keeps the wizard open; the answer is the wizard's whenever the page is tied to one.
BOOL CKmoWizardPage::OnQueryCancel() { return wizard ? wizard->QuerySaveChanges() : TRUE; }

BOOL CKmoWizardPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Only the help notice is taken here; the others go on to the base class.
  if (header && header->code == PSN_HELP) {
    if (CWinApp* app = AfxGetApp()) app->OnCmdMsg(CKmoMainWizard::kHelpCommand, CN_COMMAND, nullptr, nullptr);
    return TRUE;
  }
  return CExtPropertyPage::OnNotify(wParam, lParam, pResult);
}

// The page offers Next but no Back.
CKmoPProject::CKmoPProject() : CKmoWizardPage(kProjectTemplate, kProjectTitle, kProjectSubtitle, PSWIZB_NEXT) {}

CKmoPImages::CKmoPImages()
    : CKmoWizardPage(kImagesTemplate, kImagesTitle, kImagesSubtitle, PSWIZB_BACK | PSWIZB_NEXT) {}

BOOL CKmoPImages::OnInitDialog() {
  CKmoWizardPage::OnInitDialog();
  // The list is tied to all four edges of the page, so it grows and shrinks with it.
  m_resizeStack.AddDlgItem(m_hWnd, kPictureList, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  return TRUE;
}

// The list is rebuilt at each activation, because the project's pictures may have changed while
// another page was shown.
BOOL CKmoPImages::OnSetActive() {
  FillPictureList();
  return CKmoWizardPage::OnSetActive();
}

void CKmoPImages::FillPictureList() {
  const HWND list = ::GetDlgItem(m_hWnd, kPictureList);
  // Checked before the list is emptied, so a page without a wizard keeps its old content.
  if (!list || !wizard) return;
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Held by reference, so the project is not copied; the entries are the file names of the current
  // slideshow's pictures.
  const SKmoProject& project = wizard->Project();
  for (const SKmoImageFile& image : project.slideshows[project.iCurrentSlideshow].images) {
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(image.cImageFileName.c_str()));
  }
}
