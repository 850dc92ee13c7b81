// SPDX-License-Identifier: GPL-3.0-or-later
// The signature check of the photos chosen in the browser: one row per JPEG or TIFF file with
// its verdict and signer, and for the selected row whether it is signed, unchanged since
// signing, and whether its certificate is trusted, valid and not revoked. It changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "klu/controls/dialogs/resize_stack.h"
#include "klu/controls/pictures/bitmap_static.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxlist.h"

// The verdict of a verification's status: 0 is a valid signature. A revocation status that
// could not be learnt never counts against a signature.
uint32_t SignatureVerdict(uint32_t status);

class CSignatureCheckDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3341;
  static constexpr int kListId = 22522;
  static constexpr int kShowCertificateId = 22511;
  static constexpr int kValidCountId = 22671, kInvalidCountId = 22670, kUnsignedCountId = 22669;
  static constexpr int kValidLabelId = 42803, kInvalidLabelId = 42804, kUnsignedLabelId = 42805;
  // The five result lines, top to bottom: the icon's id; the text's is one more.
  static constexpr int kPresenceLine = 22520, kIntegrityLine = 22516, kCertificateLine = 22512,
                       kValidityLine = 22514, kRevocationLine = 22518;
  static constexpr UINT kGoodBitmap = 4028, kBadBitmap = 4027, kOpenBitmap = 4026;

  explicit CSignatureCheckDlg(CWnd* parent);

  // The files to check, kept by the caller while the dialog runs.
  void SetFiles(const std::vector<std::wstring>* files) { files_ = files; }
  // With check revocation off, revocation is not tested and never counts against a signature.
  void SetOptions(BOOL checkRevocation, BOOL checkSignerOnly);

  BOOL OnInitDialog() override;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override { OnOK(); }

 private:
  struct Totals {
    int valid = 0, invalid = 0, unsigned_ = 0;
  };

  void RegisterResizeRules();
  void InsertColumns();
  Totals CheckFiles();
  void CheckFile(const std::wstring& path, Totals& totals);
  void ShowTotals(const Totals& totals);
  void UpdateDetails();
  void ShowLine(int line, UINT bitmap, UINT text);
  void ClearLine(int line) { ShowLine(line, 0, 0); }
  void OnShowCertificate();
  void OnSize();

  const std::vector<std::wstring>* files_ = nullptr;
  BOOL checkRevocation_ = TRUE;
  BOOL checkSignerOnly_ = TRUE;
  RECT initialWindow_{};
  BOOL rememberSize_ = TRUE;
  CListCtrl list_;
  CBitmapStatic icons_[5];
  CResizeStack resizeStack_;
};
