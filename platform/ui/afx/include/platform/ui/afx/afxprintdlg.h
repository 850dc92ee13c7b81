// SPDX-License-Identifier: GPL-3.0-or-later
// CPrintDialog: the print dialog of the common dialogs (print_dialog.h) behind the class callers
// know. A derived class's message map sees the dialog's messages (WM_INITDIALOG reaches
// OnInitDialog after the dialog filled its own controls); what the map leaves, and what a
// handler passes on with Default(), goes to the print dialog's own handling. With
// PD_ENABLEPRINTTEMPLATE the layout is m_pd.lpPrintTemplateName of m_pd.hInstance. The object
// owns the blocks and the DC left in m_pd and frees them when it goes.
#pragma once

#include "platform/print/printers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/print_dialog.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

class KPLATFORM_API CPrintDialog : public CDialog {
  DECLARE_DYNAMIC(CPrintDialog)

 public:
  // A print-setup dialog (PD_PRINTSETUP) or a print dialog, with the flags given.
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  ~CPrintDialog() override;

  // Runs the dialog with the parent's window as owner: IDOK or IDCANCEL (CommDlgExtendedError
  // tells an error from Cancel).
  INT_PTR DoModal() override;
  // The default printer's settings into m_pd without a dialog (PD_RETURNDEFAULT).
  BOOL GetDefaults();

  // The chosen settings (locked inside the block; valid while m_pd.hDevMode stays), or null.
  DEVMODEW* GetDevMode() const;
  CString GetDriverName() const;
  CString GetDeviceName() const;
  CString GetPortName() const;
  // The DC the dialog made (PD_RETURNDC), or null; it stays the object's.
  HDC GetPrinterDC() const { return m_pd.hDC; }
  // A new DC from the chosen settings, which replaces the one in m_pd.
  HDC CreatePrinterDC();
  int GetCopies() const;
  BOOL PrintCollate() const;
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  int GetFromPage() const { return m_pd.nFromPage; }
  int GetToPage() const { return m_pd.nToPage; }

  PRINTDLGW m_pd{};

 protected:
  // The print dialog's own OK and Cancel handling (Default()), after UpdateData(TRUE) for OK.
  void OnOK() override;
  void OnCancel() override;
};
