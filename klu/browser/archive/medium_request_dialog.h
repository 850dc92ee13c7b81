// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that asks for an archived medium which is not mounted: it names the medium (name,
// label, serial number) and proposes the folder where it was last seen. The user inserts the
// medium (the dialog closes by itself once the archive sees it) or points to a folder holding
// its contents, where the medium is then mounted.
#pragma once

#include "kba/archive.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"

class CMediumRequestDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3227;
  static constexpr int kBrowseId = 21544;
  static constexpr int kNameId = 21545;
  static constexpr int kLabelId = 21546;
  static constexpr int kPathId = 21547;
  static constexpr int kSerialId = 21548;
  static constexpr UINT kBrowseTitleText = 30576;
  static constexpr UINT kMountFailedText = 30904;
  static constexpr UINT kBrowseBitmap = 4019;
  static constexpr UINT_PTR kRefreshTimer = 1;
  static constexpr UINT kRefreshMilliseconds = 100;

  CMediumRequestDialog(CWnd* parent, IKdaMountMedium* request);

  BOOL OnInitDialog() override;
  // Mounts the medium at the path shown; on failure says so and stays open.
  void OnOK() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnBrowse();
  void SelectPath();

  kp::ComPtr<IKdaMountMedium> m_request;
  UINT_PTR m_nTimer = 0;
  CKBitmapButton m_btnBrowse;
};

// The serial number as the dialog shows it: high and low 16 bits as "%.4X-%.4X".
CString FormatMediumSerial(DWORD serial);

// Asks the user for the medium (the request dialog, modal for the owner); IDOK when it was
// mounted at the folder given, IDCANCEL when cancelled or when the medium came meanwhile.
INT_PTR RequestMedium(HWND owner, IKdaMountMedium* request);
