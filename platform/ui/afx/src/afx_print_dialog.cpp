// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/print/print_job.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxprintdlg.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/afx/src/afx_modal.h"
#include "platform/ui/afx/src/afx_scopes.h"
#include "platform/win/global_memory.h"

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

namespace {

// The print dialog's hook: once the dialog filled its own controls, the attached object's
// OnInitDialog runs; every other message already went through the object's map.
UINT_PTR PrintDialogHook(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
  if (wnd == nullptr || !wnd->IsKindOf(RUNTIME_CLASS(CDialog))) return TRUE;
  try {
    return static_cast<UINT_PTR>(static_cast<CDialog*>(wnd)->OnInitDialog());
  } catch (...) {
    // A handler's failure must not unwind through the dialog manager.
    return FALSE;
  }
}

// A string of the DEVNAMES block at one of its offsets.
CString DevNamesString(HGLOBAL block, WORD DEVNAMES::*offset) {
  if (block == nullptr) return CString();
  const auto* text = static_cast<const wchar_t*>(GlobalLock(block));
  if (text == nullptr) return CString();
  CString value(text + reinterpret_cast<const DEVNAMES*>(text)->*offset);
  GlobalUnlock(block);
  return value;
}

}  // namespace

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
  if (m_hWnd != nullptr) return -1;
  CWnd* parent = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
  m_pd.hwndOwner = parent != nullptr ? parent->GetSafeHwnd() : GetActiveWindow();
  if (m_pd.Flags & PD_PRINTSETUP) {
    m_pd.Flags |= PD_ENABLESETUPHOOK;
    m_pd.lpfnSetupHook = &PrintDialogHook;
  } else {
    m_pd.Flags |= PD_ENABLEPRINTHOOK;
    m_pd.lpfnPrintHook = &PrintDialogHook;
  }
  if (m_pd.hInstance == nullptr) m_pd.hInstance = AfxGetResourceHandle();
  if (m_pd.hDC != nullptr) {
    DeleteDC(m_pd.hDC);
    m_pd.hDC = nullptr;
  }
  const kp::afx::ModalScope modal(this);
  const kp::afx::CreationAttachment attachment(this, &m_pd);
  return PrintDlgW(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
  m_pd.Flags |= PD_RETURNDEFAULT;
  const BOOL found = PrintDlgW(&m_pd);
  m_pd.Flags &= ~PD_RETURNDEFAULT;
  return found;
}

DEVMODEW* CPrintDialog::GetDevMode() const {
  if (m_pd.hDevMode == nullptr) return nullptr;
  auto* devmode = static_cast<DEVMODEW*>(GlobalLock(m_pd.hDevMode));
  GlobalUnlock(m_pd.hDevMode);  // the block never moves while it is not reallocated
  return devmode;
}

CString CPrintDialog::GetDriverName() const { return DevNamesString(m_pd.hDevNames, &DEVNAMES::wDriverOffset); }
CString CPrintDialog::GetDeviceName() const { return DevNamesString(m_pd.hDevNames, &DEVNAMES::wDeviceOffset); }
CString CPrintDialog::GetPortName() const { return DevNamesString(m_pd.hDevNames, &DEVNAMES::wOutputOffset); }

HDC CPrintDialog::CreatePrinterDC() {
  if (m_pd.hDC != nullptr) DeleteDC(m_pd.hDC);
  const CString driver = GetDriverName();
  const CString device = GetDeviceName();
  m_pd.hDC = device.IsEmpty() ? nullptr : CreateDCW(driver, device, nullptr, GetDevMode());
  return m_pd.hDC;
}

int CPrintDialog::GetCopies() const {
  const DEVMODEW* devmode = GetDevMode();
  if ((m_pd.Flags & PD_USEDEVMODECOPIES) && devmode != nullptr) return devmode->dmCopies;
  return m_pd.nCopies;
}

BOOL CPrintDialog::PrintCollate() const {
  const DEVMODEW* devmode = GetDevMode();
  if ((m_pd.Flags & PD_USEDEVMODECOPIESANDCOLLATE) && devmode != nullptr) return devmode->dmCollate == DMCOLLATE_TRUE;
  return (m_pd.Flags & PD_COLLATE) != 0;
}

void CPrintDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  Default();
}

void CPrintDialog::OnCancel() { Default(); }
