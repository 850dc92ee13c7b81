// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_type_page.h"

#include "kba/registry.h"
#include "klu/controls/theme/resource_zip.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/property_sheet.h"

namespace {

// Shows the publication types as radios with pictures and passes the choice to the wizard. The
// choice is read from the registry when the page opens; Next writes it back and has the wizard
// build the matching pages before moving on.
constexpr wchar_t kTypeValue[] = L"type";
constexpr wchar_t kPicturePack[] = L"icons.ksi";
constexpr wchar_t kStripName[] = L"publish_types_48.png";

}  // namespace

CPublishType::CPublishType() : CPublishPage(kTemplate) { SetHeaderTextIds(kTitleText, kSubtitleText); }

CPublishType::~CPublishType() {
  if (m_strip) KIMDeleteImage(m_strip);
}

void CPublishType::DoDataExchange(CDataExchange* pDX) {
  CPublishPage::DoDataExchange(pDX);
  // The value is the zero-based position in the radio group, so the order of the radios has to
  // match the numbering of the types.
  DDX_Radio(pDX, kRadioIds[0], type);
}

BOOL CPublishType::OnInitDialog() {
  // Loaded before the base class runs, because an MFC dialog's OnInitDialog transfers the members
  // to the controls.
  type = KbaLoadRegIntW(kPublishKey, kTypeValue, 0, 0, 0, 0);
  CPublishPage::OnInitDialog();
  for (size_t i = 0; i < m_pictures.size(); ++i) m_pictures[i].SubclassDlgItem(kPictureIds[i], this);
  ShowPictures();
  for (size_t i = 0; i < kRadioIds.size(); ++i) {
    m_resizeStack.AddDlgItem(m_hWnd, kRadioIds[i], RS_CENTER, RS_CENTER, RS_CENTER, RS_CENTER);
    m_resizeStack.AddDlgItem(m_hWnd, kPictureIds[i], RS_CENTER, RS_CENTER, RS_CENTER, RS_CENTER);
  }
  return TRUE;
}

// The four cells of the type strip; without the pack or the strip the pictures stay empty.
void CPublishType::ShowPictures() {
  CResourceZip pack;
  if (!pack.Open(kPicturePack)) return;
  m_strip = pack.LoadImage(kStripName, 0);
  pack.Close();
  if (!m_strip) return;
  // The pictures share one strip handle, each with its cell number 0 to 3; the page keeps the
  // handle and deletes it in its destructor.
  for (size_t i = 0; i < m_pictures.size(); ++i) m_pictures[i].SetStripCell(m_strip, static_cast<int>(i));
}

BOOL CPublishType::OnSetActive() {
  if (m_pWizard != nullptr) {
    m_pWizard->SetWizardButtonsEx(PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT);
    m_pWizard->ShowPresetBar(FALSE);
  }
  return CPublishPage::OnSetActive();
}

LRESULT CPublishType::OnWizardNext() {
  // A failed transfer returns -1, which keeps the wizard on this page.
  if (!UpdateData(TRUE)) return -1;
  {
    const WaitCursor wait;
    KbaSaveRegIntW(kPublishKey, kTypeValue, type, 0);
    // This replaces the pages behind this one, so it comes before the base class handles Next.
    if (m_pWizard != nullptr) m_pWizard->SetPublicationType(type);
  }
  return CPublishPage::OnWizardNext();
}
