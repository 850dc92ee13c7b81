// SPDX-License-Identifier: GPL-3.0-or-later
// CDialog: a dialog made by the dialog manager from a template (a DIALOGEX resource of the
// resource module by id, or a template in memory), run modally (DoModal), modeless (Create)
// or as a panel inside another window (a DS_CONTROL | WS_CHILD template made with Create).
// The dialog's window procedure stays the dialog manager's; the object is attached while the
// window is being created, so its message map sees WM_INITDIALOG and every later message,
// and what the map leaves goes on to the dialog manager.
#pragma once

#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// The resource module dialog templates are read from; null (the program, which holds no
// resources) until one is set.
KPLATFORM_API HINSTANCE AfxGetResourceHandle();
KPLATFORM_API void AfxSetResourceHandle(HINSTANCE hInstResource);

// Map entries for the notifications dialogs handle most.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)

class KPLATFORM_API CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  // A template given later by Create, CreateIndirect or InitModalIndirect.
  CDialog() = default;
  // The template with that id (its name is MAKEINTRESOURCEW(nIDTemplate)), which is also the
  // dialog's help id.
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // The template with that name: MAKEINTRESOURCEW(id), as the resource modules hold integer
  // names only. The caller keeps a string name alive.
  explicit CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

  // ---- Modeless and child dialogs ----
  // Makes the dialog from the template and answers whether it exists afterwards. A WS_CHILD
  // template becomes a panel inside pParentWnd; any other is a top-level window owned by
  // pParentWnd's top-level window (null: the main window, else the active window). It shows
  // itself only when its template has WS_VISIBLE.
  virtual BOOL Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd = nullptr);

  // ---- Modal dialogs ----
  // Uses a template in memory (kept alive by the caller) for DoModal.
  BOOL InitModalIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd = nullptr);
  // Runs the dialog: its owner (the top-level window of the parent, chosen as for Create) is
  // disabled while the dialog manager's modal loop runs; each message first goes through
  // PreTranslateMessage of its window and the windows above it up to the dialog. Answers
  // the value given to EndDialog, or -1 when the template cannot be loaded or the dialog
  // cannot be made. The window is gone afterwards.
  virtual INT_PTR DoModal();
  // Ends a modal dialog once the message being handled is done; hides a modeless one.
  void EndDialog(int nResult);

  // ---- Initialisation and commands ----
  // Called for WM_INITDIALOG (after the map has seen it): loads the members into the
  // controls with UpdateData(FALSE) and answers TRUE, which gives the first tab stop the
  // focus. An override that sets the focus itself answers FALSE.
  virtual BOOL OnInitDialog();
  // Modeless dialogs run the dialog keyboard interface (IsDialogMessageW) for their input
  // here; modal ones too, through the loop. A panel (WS_CHILD) leaves its controls to the
  // keyboard interface of the dialog it sits in.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // ---- Focus and the default button ----
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  // The focus goes to the control as Tab would take it there (an edit's text is selected).
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  // MAKELONG(id, DC_HASDEFID), or 0 when there is no default button.
  DWORD GetDefID() const;
  // Dialog units of the dialog's font into pixels.
  void MapDialogRect(LPRECT lpRect) const;

  LPCWSTR m_lpszTemplateName = nullptr;
  LPCDLGTEMPLATEW m_lpDialogTemplate = nullptr;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  // IDOK and IDCANCEL come here through the message map (an ON_COMMAND entry of a derived
  // map takes them instead). OnOK saves and validates the members with UpdateData(TRUE) and
  // ends the dialog with IDOK only when that succeeded; OnCancel ends it with IDCANCEL.
  virtual void OnOK();
  virtual void OnCancel();

  DECLARE_MESSAGE_MAP()
};
