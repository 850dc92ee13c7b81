// SPDX-License-Identifier: GPL-3.0-or-later
// CPropertySheet and CPropertyPage: property sheets of the window layer (property_sheet.h)
// whose pages are CDialog objects. A page's virtual functions answer the sheet's
// notifications: OnSetActive (FALSE: not shown), OnKillActive (FALSE: stays), OnApply
// (FALSE: the apply stops on this page), OnReset, OnQueryCancel (FALSE: not cancelled),
// OnWizardBack and OnWizardNext (-1 stays, 0 the neighbour, a template id that page) and
// OnWizardFinish (FALSE: not finished).
#pragma once

#include <vector>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxtab.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

class CPropertySheet;

class KPLATFORM_API CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)

 public:
  // A template given later by Construct (or in m_psp).
  CPropertyPage();
  // The template with that id in the resource module, and the tab's text from the string
  // nIDCaption (0: the template's caption).
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  void Construct(UINT nIDTemplate, UINT nIDCaption = 0);

  // ---- What the sheet asks ----
  // The first activation does nothing more; later ones load the members into the controls
  // (UpdateData(FALSE)). TRUE.
  virtual BOOL OnSetActive();
  // Saves and validates the members (UpdateData(TRUE)); FALSE keeps the page.
  virtual BOOL OnKillActive();
  // OnOK, then TRUE.
  virtual BOOL OnApply();
  // OnCancel.
  virtual void OnReset();
  virtual BOOL OnQueryCancel();
  virtual LRESULT OnWizardBack();
  virtual LRESULT OnWizardNext();
  virtual BOOL OnWizardFinish();
  // A page does not end anything: these are where it keeps or drops its changes.
  void OnOK() override;
  void OnCancel() override;

  // Tells the sheet the page has (or no longer has) changes to apply, which enables Apply.
  void SetModified(BOOL bChanged = TRUE);

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // The record the sheet copies; its lParam is the page object.
  PROPSHEETPAGEW m_psp{};

 protected:
  CString m_strCaption;
  BOOL m_bFirstSetActive = TRUE;

 private:
  friend class CPropertySheet;
  LRESULT AnswerSheet(UINT code);
};

class KPLATFORM_API CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)

 public:
  CPropertySheet();
  // The caption from the string nIDCaption, or the text; the page selected first.
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  // ---- Pages ----
  // Appends the page (kept by the caller); on a sheet that exists it is added at once, and
  // left out when the sheet cannot take it.
  void AddPage(CPropertyPage* pPage);
  // Takes the page out of the sheet (its window goes; the object stays the caller's).
  void RemovePage(int nPage);
  int GetPageCount() const;
  // The page at that index; null outside the pages.
  CPropertyPage* GetPage(int nPage) const;
  // The page's index, or -1.
  int GetPageIndex(CPropertyPage* pPage) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  // The sheet's tab control (a temporary wrapper), null before the window exists.
  CTabCtrl* GetTabControl() const;

  // ---- Modes and buttons ----
  // Kept for the sheet's creation; the tabs are one row here either way.
  void EnableStackedTabs(BOOL bStacked) { m_bStacked = bStacked; }
  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  BOOL IsWizard() const { return (m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0; }
  void SetWizardButtons(DWORD dwFlags);
  void SetFinishText(LPCWSTR lpszText);
  BOOL PressButton(int nButton);

  // ---- Running ----
  // A modeless sheet; dwStyle -1 is the default popup (WS_CHILD | WS_VISIBLE puts the sheet
  // inside pParentWnd). A top-level modeless sheet destroys itself when OK, Cancel or Finish
  // ended it.
  virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
  // A modal sheet: IDOK, IDCANCEL or (a wizard) ID_WIZFINISH by the button that ended it;
  // -1 when it could not be made.
  virtual INT_PTR DoModal();
  // Called for WM_INITDIALOG: the window layer lays out the sheet and shows the first page.
  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  PROPSHEETHEADERW m_psh{};

 protected:
  // Makes the records of the pages, then the window (modeless or modal).
  INT_PTR Run(CWnd* pParentWnd, bool modeless);

  std::vector<CPropertyPage*> m_pages;
  CString m_strCaption;
  CWnd* m_pParentWnd = nullptr;
  BOOL m_bStacked = TRUE;
  BOOL m_bModeless = FALSE;
  int m_nModalResult = IDCANCEL;
  DWORD m_dwCreateStyle = static_cast<DWORD>(-1);
  DWORD m_dwCreateExStyle = 0;

 private:
  static int PreCreate(HWND hwnd, UINT message, LPARAM lParam);
  std::vector<PROPSHEETPAGEW> m_records;
};
