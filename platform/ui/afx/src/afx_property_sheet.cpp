// SPDX-License-Identifier: GPL-3.0-or-later
// Property sheets and pages of the class library. A page's window is made by the window
// layer with the page's record as its creation data; the page object takes the window over
// when its WM_INITDIALOG arrives. The sheet object is attached while its window is made.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/afx/src/afx_modal.h"
#include "platform/ui/afx/src/afx_scopes.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// The dialog procedure of every page: WM_INITDIALOG carries the sheet's copy of the page's
// record, whose lParam is the page object.
INT_PTR AfxPropPageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  auto* page = record != nullptr ? reinterpret_cast<CPropertyPage*>(record->lParam) : nullptr;
  if (page == nullptr) return TRUE;
  try {
    if (page->m_hWnd == nullptr && !page->SubclassWindow(hWnd)) return TRUE;
    return page->OnInitDialog();
  } catch (...) {
    // A handler's failure must not unwind through the dialog manager.
    return FALSE;
  }
}

// The sheet whose window the calling thread is making, for the creation callback.
thread_local CPropertySheet* creating_sheet = nullptr;

HWND ParentWindow(const CWnd* parent) {
  if (parent == nullptr) parent = AfxGetMainWnd();
  return parent != nullptr ? parent->m_hWnd : GetActiveWindow();
}

bool IsEndingCommand(UINT id) { return id == IDOK || id == IDCANCEL || id == ID_WIZFINISH; }

}  // namespace

// ---- Pages ----

CPropertyPage::CPropertyPage() {
  m_psp.dwSize = sizeof(m_psp);
  m_psp.pfnDlgProc = &AfxPropPageDlgProc;
  m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage() { Construct(nIDTemplate, nIDCaption); }

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
  m_lpszTemplateName = MAKEINTRESOURCEW(nIDTemplate);
  m_nIDHelp = nIDTemplate;
  m_psp.hInstance = AfxGetResourceHandle();
  m_psp.pszTemplate = MAKEINTRESOURCEW(nIDTemplate);
  if (nIDCaption != 0 && m_strCaption.LoadStringW(m_psp.hInstance, nIDCaption)) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption.GetString();
  }
}

BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive) {
    m_bFirstSetActive = FALSE;
  } else {
    UpdateData(FALSE);
  }
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

LRESULT CPropertyPage::OnWizardBack() { return 0; }

LRESULT CPropertyPage::OnWizardNext() { return 0; }

BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL bChanged) {
  HWND sheet = ::GetParent(m_hWnd);
  if (sheet == nullptr) return;
  ::SendMessageW(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

LRESULT CPropertyPage::AnswerSheet(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return OnSetActive() ? 0 : -1;
    case PSN_KILLACTIVE: return OnKillActive() ? FALSE : TRUE;
    case PSN_APPLY: return OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
    case PSN_RESET: OnReset(); return 0;
    case PSN_QUERYCANCEL: return OnQueryCancel() ? FALSE : TRUE;
    case PSN_WIZBACK: return OnWizardBack();
    case PSN_WIZNEXT: return OnWizardNext();
    case PSN_WIZFINISH: return OnWizardFinish() ? FALSE : TRUE;
    default: return 0;
  }
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  const bool from_sheet = header != nullptr && header->hwndFrom != nullptr && header->hwndFrom == ::GetParent(m_hWnd);
  if (!from_sheet || header->code > PSN_FIRST || header->code < PSN_QUERYCANCEL || header->code == PSN_FIRST - 4) {
    return CDialog::OnNotify(wParam, lParam, pResult);
  }
  const LRESULT answer = AnswerSheet(header->code);
  if (pResult != nullptr) *pResult = answer;
  return TRUE;
}

// ---- Sheets ----

CPropertySheet::CPropertySheet() { m_psh.dwSize = sizeof(m_psh); }

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  Construct(pszCaption, pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_strCaption.LoadStringW(AfxGetResourceHandle(), nIDCaption);
  Construct(m_strCaption.GetString(), pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  if (pszCaption != m_strCaption.GetString()) m_strCaption = pszCaption;
  m_pParentWnd = pParentWnd;
  m_psh.nStartPage = iSelectPage;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  if (pPage == nullptr) return;
  m_pages.push_back(pPage);
  if (m_hWnd == nullptr) return;
  HPROPSHEETPAGE handle = CreatePropertySheetPageW(&pPage->m_psp);
  if (handle != nullptr && SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(handle))) return;
  if (handle != nullptr) DestroyPropertySheetPage(handle);
  m_pages.pop_back();
}

void CPropertySheet::RemovePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return;
  m_pages.erase(m_pages.begin() + nPage);
  if (m_hWnd != nullptr) SendMessage(PSM_REMOVEPAGE, static_cast<WPARAM>(nPage), 0);
}

int CPropertySheet::GetPageCount() const { return static_cast<int>(m_pages.size()); }

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  if (nPage < 0 || nPage >= GetPageCount()) return nullptr;
  return m_pages[static_cast<size_t>(nPage)];
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
  const auto found = std::find(m_pages.begin(), m_pages.end(), pPage);
  return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  if (m_hWnd == nullptr) return GetPage(static_cast<int>(m_psh.nStartPage));
  HWND page = reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
  CWnd* object = CWnd::FromHandlePermanent(page);
  return object != nullptr && object->IsKindOf(RUNTIME_CLASS(CPropertyPage)) ? static_cast<CPropertyPage*>(object)
                                                                               : nullptr;
}

int CPropertySheet::GetActiveIndex() const {
  if (m_hWnd == nullptr) return static_cast<int>(m_psh.nStartPage);
  return GetPageIndex(GetActivePage());
}

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (m_hWnd == nullptr) {
    if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
    m_psh.nStartPage = static_cast<UINT>(nPage);
    return TRUE;
  }
  return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(nPage)));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) {
  const int index = GetPageIndex(pPage);
  return index >= 0 && SetActivePage(index);
}

CTabCtrl* CPropertySheet::GetTabControl() const {
  if (m_hWnd == nullptr) return nullptr;
  return static_cast<CTabCtrl*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL))));
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags) { PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwFlags)); }

void CPropertySheet::SetFinishText(LPCWSTR lpszText) {
  SendMessage(PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(lpszText));
}

BOOL CPropertySheet::PressButton(int nButton) {
  return static_cast<BOOL>(SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(nButton)));
}

// ---- Running ----

// Gives the sheet's own template the style Create asked for, keeping its font.
int CPropertySheet::PreCreate(HWND, UINT message, LPARAM lParam) {
  CPropertySheet* sheet = creating_sheet;
  if (message != PSCB_PRECREATE || sheet == nullptr || lParam == 0) return 0;
  auto* bytes = reinterpret_cast<std::byte*>(lParam);
  WORD signature = 0;
  std::memcpy(&signature, bytes + 2, sizeof(signature));
  // DLGTEMPLATEEX: version, signature, help id, extended style, style; DLGTEMPLATE: style first.
  const bool extended = signature == 0xFFFF;
  std::byte* style_at = extended ? bytes + 12 : bytes;
  std::byte* ex_style_at = extended ? bytes + 8 : bytes + 4;
  DWORD style = 0;
  std::memcpy(&style, style_at, sizeof(style));
  if (sheet->m_dwCreateStyle != static_cast<DWORD>(-1)) style = sheet->m_dwCreateStyle | (style & DS_SETFONT);
  std::memcpy(style_at, &style, sizeof(style));
  std::memcpy(ex_style_at, &sheet->m_dwCreateExStyle, sizeof(DWORD));
  return 0;
}

INT_PTR CPropertySheet::Run(CWnd* pParentWnd, bool modeless) {
  if (m_hWnd != nullptr || m_pages.empty()) return -1;
  m_records.clear();
  for (CPropertyPage* page : m_pages) m_records.push_back(page->m_psp);
  m_psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_USECALLBACK;
  m_psh.dwFlags = modeless ? (m_psh.dwFlags | PSH_MODELESS) : (m_psh.dwFlags & ~PSH_MODELESS);
  m_psh.hwndParent = ParentWindow(pParentWnd != nullptr ? pParentWnd : m_pParentWnd);
  m_psh.hInstance = AfxGetResourceHandle();
  m_psh.pszCaption = m_strCaption.GetString();
  m_psh.nPages = static_cast<UINT>(m_records.size());
  m_psh.ppsp = m_records.data();
  m_psh.pfnCallback = &PreCreate;
  m_bModeless = modeless ? TRUE : FALSE;
  m_nModalResult = IDCANCEL;
  for (CPropertyPage* page : m_pages) page->m_bFirstSetActive = TRUE;
  const kp::afx::ScopedValue<CPropertySheet*> creating(creating_sheet, this);
  const kp::afx::CreationAttachment attachment(this, &m_psh);
  return PropertySheetW(&m_psh);
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  m_dwCreateStyle = dwStyle;
  m_dwCreateExStyle = dwExStyle;
  return Run(pParentWnd, true) != -1 && m_hWnd != nullptr;
}

INT_PTR CPropertySheet::DoModal() {
  m_dwCreateStyle = static_cast<DWORD>(-1);
  m_dwCreateExStyle = 0;
  const kp::afx::ModalScope modal(this);
  if (Run(nullptr, false) < 0) return -1;
  return m_nModalResult;
}

BOOL CPropertySheet::OnInitDialog() { return static_cast<BOOL>(Default()); }

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  if (m_hWnd == nullptr || pMsg == nullptr) return FALSE;
  return static_cast<BOOL>(SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)));
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog();
  if (message == WM_COMMAND && IsEndingCommand(LOWORD(wParam))) m_nModalResult = LOWORD(wParam);
  const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
  // A top-level modeless sheet that has ended goes; the window layer leaves that to its owner.
  if (message == WM_COMMAND && m_bModeless && m_hWnd != nullptr && IsEndingCommand(LOWORD(wParam)) &&
      !(GetStyle() & WS_CHILD) && SendMessage(PSM_GETCURRENTPAGEHWND) == 0) {
    DestroyWindow();
  }
  return result;
}
