// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/print/print_job.h"
#include "platform/ui/afx/afxprintdlg.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/global_memory.h"

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) {
  m_pParentWnd = pParentWnd;
  m_pd.lStructSize = sizeof(m_pd);
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
  m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() {
  if (m_pd.hDC != nullptr) DeleteDC(m_pd.hDC);
  if (m_pd.hDevMode != nullptr) GlobalFree(m_pd.hDevMode);
  if (m_pd.hDevNames != nullptr) GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal() {
  m_pd.hwndOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  return PrintDlgW(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() { return FALSE; }
DEVMODEW* CPrintDialog::GetDevMode() const { return nullptr; }
CString CPrintDialog::GetDriverName() const { return CString(); }
CString CPrintDialog::GetDeviceName() const { return CString(); }
CString CPrintDialog::GetPortName() const { return CString(); }
HDC CPrintDialog::CreatePrinterDC() { return nullptr; }
int CPrintDialog::GetCopies() const { return m_pd.nCopies; }
BOOL CPrintDialog::PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
void CPrintDialog::OnOK() { Default(); }
void CPrintDialog::OnCancel() { Default(); }
