// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/certificate_page.h"

#include "kba/kim_signatures.h"
#include "kba/kim_signing.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kSerialColumn = 39430;
constexpr UINT kIssuerColumn = 39431;
constexpr UINT kValidColumn = 39432;
constexpr int kNameColumnWidth = 155;

}  // namespace

// The buffer is created in OnInitDialog, so a page that was never shown has nothing to delete.
CSetupCertificatePage::~CSetupCertificatePage() {
  if (m_buffer != nullptr) KimDSDeleteCertificateBuffer(m_buffer);
}

// The library fills both the list and m_buffer, and later calls name a certificate by its row. Row
// numbers must therefore keep matching the buffer: sorting or removing rows would make a row stand
// for another certificate. The stored choice is selected once the rows exist, and Update runs
// last, when the list, the check boxes and the start values are all settled.
BOOL CSetupCertificatePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_list.SubclassDlgItem(kCertificates, this);
  RECT client{};
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, LoadText(kSerialColumn).c_str(), LVCFMT_LEFT, kNameColumnWidth);
  m_list.InsertColumn(1, LoadText(kIssuerColumn).c_str(), LVCFMT_LEFT, kNameColumnWidth);
  // The third column takes what the two 155-pixel columns leave: a client width of 500 gives 190.
  m_list.InsertColumn(2, LoadText(kValidColumn).c_str(), LVCFMT_RIGHT, client.right - 2 * kNameColumnWidth);
  m_buffer = KimDSCreateCertificateBuffer();
  KimDSEnumCertificates(m_list.m_hWnd, m_buffer);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // Index -1 addresses every row, so no row stays selected unless the stored certificate is found
  // below.
  m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (const CKluCoordinator* coordinator = GetCoordinator()) {
    BYTE serial[24] = {};
    DWORD length = 0;
    coordinator->GetCertificateInfo(serial, &length, &m_start.issuer);
    m_start.id.assign(serial, serial + length);
    m_bStartRevoked = coordinator->GetCheckRevoked();
    m_bStartSignerOnly = coordinator->GetCheckSignerOnly();
  }
  // Without a stored identifier the lookup is skipped, and -1 fails the range test that guards the
  // selection.
  const int row = m_start.id.empty() ? -1
                                      : KimDSGetCertificateID(m_buffer, m_start.id.data(),
                                                              static_cast<uint32_t>(m_start.id.size()),
                                                              m_start.issuer.c_str());
  if (row >= 0 && row < m_list.GetItemCount()) m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // A stored certificate no longer in the store counts as none.
  m_start = Selected();
  CheckDlgButton(kCheckRevoked, m_bStartRevoked ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kCheckSignerOnly, m_bStartSignerOnly ? BST_CHECKED : BST_UNCHECKED);
  Update();
  return TRUE;
}

// Gives the empty pair when no row is selected or the library has no details for it, so "no
// certificate" can be compared and stored like any other choice.
CSetupCertificatePage::Identification CSetupCertificatePage::Selected() const {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  BYTE id[kKimCertificateIdSize] = {};
  uint32_t length = 0;
  char issuer[kKimCertificateNameSize] = {};
  if (row < 0 || !KimDSGetCertificateListInfo(row, m_buffer, id, &length, issuer)) return {};
  return {std::vector<BYTE>(id, id + length), issuer};
}

// The page counts as modified while it differs from the start values, so undoing a change clears
// the mark again. Both sides are reduced to bool first, since a BOOL may hold any nonzero value
// for true.
void CSetupCertificatePage::Update() {
  GetDlgItem(kView)->EnableWindow(m_list.GetNextItem(-1, LVNI_SELECTED) >= 0);
  SetModified(Selected() != m_start || (IsDlgButtonChecked(kCheckRevoked) == BST_CHECKED) != (m_bStartRevoked != 0) ||
              (IsDlgButtonChecked(kCheckSignerOnly) == BST_CHECKED) != (m_bStartSignerOnly != 0));
}

BOOL CSetupCertificatePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  switch (id) {
    case kView:
      if (const int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0) KimDSShowCertificate(row, m_buffer);
      break;
    // The defaults are no certificate and both checks on. They stay on the page until OnOK stores
    // them.
    case kPreferencesDefaultsCommand:
      m_list.SetItemState(-1, 0, LVIS_SELECTED);
      CheckDlgButton(kCheckRevoked, BST_CHECKED);
      CheckDlgButton(kCheckSignerOnly, BST_CHECKED);
      break;
    case kCheckRevoked:
    case kCheckSignerOnly:
      break;
    default:
      return CPropertyPage::OnCommand(wParam, lParam);
  }
  Update();
  return TRUE;
}

BOOL CSetupCertificatePage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->idFrom == kCertificates &&
      (header->code == LVN_ITEMCHANGED || header->code == NM_CLICK || header->code == LVN_KEYDOWN)) {
    Update();
  }
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

void CSetupCertificatePage::OnOK() {
  const Identification chosen = Selected();
  const BOOL revoked = IsDlgButtonChecked(kCheckRevoked) == BST_CHECKED;
  const BOOL signerOnly = IsDlgButtonChecked(kCheckSignerOnly) == BST_CHECKED;
  CKluCoordinator* coordinator = GetCoordinator();
  if (coordinator != nullptr) {
    coordinator->SetCheckRevoked(revoked);
    coordinator->SetCheckSignerOnly(signerOnly);
  }
  // Signing uses the choice from now on; the options record keeps it for the next start. No
  // choice is the empty pair.
  static const BYTE kNone = 0;
  // The data pointer of an empty vector may be null, so the address of a real byte is passed with
  // length 0.
  const BYTE* id = chosen.id.empty() ? &kNone : chosen.id.data();
  // The library is asked first, and the record takes the certificate only on success, so a refused
  // choice is not kept for the next start.
  if (KimDSSetCertificateInfo(id, static_cast<int>(chosen.id.size()), chosen.issuer.c_str()) &&
      coordinator != nullptr) {
    coordinator->SetCertificateInfo(id, static_cast<DWORD>(chosen.id.size()), chosen.issuer.c_str());
  }
  m_start = chosen;
  m_bStartRevoked = revoked;
  m_bStartSignerOnly = signerOnly;
  SetModified(FALSE);
  CPropertyPage::OnOK();
}
