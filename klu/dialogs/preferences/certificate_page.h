// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences page of the signing certificate: the certificates of the user's personal
// store (its PKCS #12 files), the one chosen for signing, and the two options of signature
// checking. The choice reaches the signing at once on OK.
#pragma once

#include <string>
#include <vector>

#include "klu/dialogs/preferences/page_controls.h"
#include "platform/ui/afx/afxlist.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/win/types.h"

struct KimCertificateBuffer;

class CSetupCertificatePage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3311;
  static constexpr UINT kView = 22309;
  static constexpr UINT kCheckRevoked = 22310;
  static constexpr UINT kCheckSignerOnly = 22311;
  static constexpr UINT kCertificates = 22312;

  CSetupCertificatePage() : CPropertyPage(kTemplate) {}
  ~CSetupCertificatePage() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  CListCtrl& Certificates() { return m_list; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  // A certificate's identification: its identifier bytes and its issuer's name.
  struct Identification {
    std::vector<BYTE> id;
    std::string issuer;
    bool operator==(const Identification&) const = default;
  };
  Identification Selected() const;
  void Update();

  CListCtrl m_list;
  KimCertificateBuffer* m_buffer = nullptr;
  Identification m_start;
  BOOL m_bStartRevoked = TRUE;
  BOOL m_bStartSignerOnly = TRUE;
};
