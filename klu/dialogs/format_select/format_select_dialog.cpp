// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/format_select/format_select_dialog.h"

CFormatSelectDlg::CFormatSelectDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

CFormatSelectDlg::~CFormatSelectDlg() = default;

BOOL CFormatSelectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  page.SetPendingOutput(formatId, colorMode, dithering, palette);
  sheet.AddPage(&page);
  if (CreatePropertySheetEx(&sheet, this, WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT)) {
    // The page fills the sheet, which takes the place kept for it in the template.
    page.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (CWnd* place = GetDlgItem(kPagePlace)) {
      CRect rect;
      place->GetWindowRect(&rect);
      ScreenToClient(&rect);
      sheet.MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
    }
  }
  page.ResetOptionsPanel();
  page.EnableFormatList(formatListEnabled);
  // A PNG record holds its compression level as the quality.
  if (formatId == 100 && (formatInfo.quality < 1 || formatInfo.quality > 9)) formatInfo.quality = 6;
  page.InitFromFormatInfo(formatId, colorMode, dithering, palette, &formatInfo, profileIndex);
  return TRUE;
}

void CFormatSelectDlg::OnOK() {
  page.FillFormatInfo(&formatInfo);
  formatId = static_cast<int>(formatInfo.format_id);
  page.GetListSelections(&colorMode, &palette, &dithering);
  page.GetInfoIndex(&profileIndex);
  EndDialog(IDOK);
}
