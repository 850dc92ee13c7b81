// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <memory>

#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/src/afx_modal.h"
#include "platform/ui/afx/src/afx_scopes.h"
#include "platform/ui/hooks.h"
#include "platform/ui/user.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

std::atomic<HINSTANCE>& ResourceHandle() {
  static std::atomic<HINSTANCE> handle{nullptr};
  return handle;
}

}  // namespace

// ---- PreTranslateMessage inside the dialog manager's modal loop ----

namespace kp::afx {

namespace {

// The modal windows the calling thread runs, innermost first, linked through the stack.
struct ModalWindow {
  CWnd* window;
  const ModalWindow* outer;
};

const ModalWindow*& InnermostModal() {
  thread_local const ModalWindow* innermost = nullptr;
  return innermost;
}

// The modal loop offers every message to the WH_MSGFILTER hooks before the dialog keyboard
// interface sees it; here it goes through PreTranslateMessage from its window up to the
// innermost modal window (whose own PreTranslateMessage runs the keyboard interface).
LRESULT PreTranslateModalMessage(int code, WPARAM wParam, LPARAM lParam) {
  const ModalWindow* modal = InnermostModal();
  if (code == MSGF_DIALOGBOX && modal != nullptr && modal->window->m_hWnd != nullptr) {
    try {
      if (CWnd::WalkPreTranslateTree(modal->window->m_hWnd, reinterpret_cast<MSG*>(lParam))) return TRUE;
    } catch (...) {
      // A handler's failure leaves the message to the loop.
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The dialog manager tells the owner each time the modal loop runs out of messages
// (WM_ENTERIDLE with the dialog); the innermost modal window then hears it as WM_KICKIDLE.
LRESULT KickIdleModal(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  const ModalWindow* modal = InnermostModal();
  if (code >= 0 && sent != nullptr && sent->message == WM_ENTERIDLE && sent->wParam == MSGF_DIALOGBOX &&
      modal != nullptr && modal->window->m_hWnd != nullptr &&
      reinterpret_cast<HWND>(sent->lParam) == modal->window->m_hWnd) {
    SendMessageW(modal->window->m_hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

struct ModalScope::Link {
  ModalWindow modal;
  ThreadHook hook;
  ThreadHook idleHook;
  ScopedValue<const ModalWindow*> innermost;

  explicit Link(CWnd* window)
      : modal{window, InnermostModal()},
        hook(WH_MSGFILTER, modal.outer == nullptr ? &PreTranslateModalMessage : nullptr),
        idleHook(WH_CALLWNDPROC, modal.outer == nullptr ? &KickIdleModal : nullptr),
        innermost(InnermostModal(), &modal) {}
};

ModalScope::ModalScope(CWnd* window) : link_(std::make_unique<Link>(window)) {}

ModalScope::~ModalScope() = default;

}  // namespace kp::afx

namespace {

// The dialog procedure of every CDialog: the dialog manager calls it for what neither the
// message map nor the object took; WM_INITDIALOG goes to OnInitDialog.
INT_PTR AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
  if (wnd == nullptr || !wnd->IsKindOf(RUNTIME_CLASS(CDialog))) return TRUE;
  try {
    return static_cast<CDialog*>(wnd)->OnInitDialog();
  } catch (...) {
    // A handler's failure must not unwind through the dialog manager.
    return FALSE;
  }
}

// The window a dialog is given as parent: the parent asked for, else the program's main
// window, else the active window.
HWND ParentWindow(const CWnd* parent) {
  if (parent == nullptr) parent = AfxGetMainWnd();
  return parent != nullptr ? parent->m_hWnd : GetActiveWindow();
}

// Calls the dialog manager's function for the dialog's template (the one in memory, else the
// named resource); the dialog's creation parameter is the object, which tells its window from
// the controls made after it.
template <typename Result>
Result FromTemplate(CDialog* dialog, Result (*indirect)(HINSTANCE, LPCDLGTEMPLATEW, HWND, DLGPROC, LPARAM),
                    Result (*by_name)(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM)) {
  const kp::afx::CreationAttachment attachment(dialog, dialog);
  HWND parent = ParentWindow(dialog->m_pParentWnd);
  const auto param = reinterpret_cast<LPARAM>(dialog);
  if (dialog->m_lpDialogTemplate != nullptr) {
    return indirect(AfxGetResourceHandle(), dialog->m_lpDialogTemplate, parent, &AfxDlgProc, param);
  }
  return by_name(AfxGetResourceHandle(), dialog->m_lpszTemplateName, parent, &AfxDlgProc, param);
}

// Makes a modeless or child dialog; TRUE when its window exists afterwards.
BOOL CreateModeless(CDialog* dialog) {
  return FromTemplate(dialog, &CreateDialogIndirectParamW, &CreateDialogParamW) != nullptr &&
         dialog->m_hWnd != nullptr;
}

}  // namespace

HINSTANCE AfxGetResourceHandle() { return ResourceHandle().load(); }

void AfxSetResourceHandle(HINSTANCE hInstResource) { ResourceHandle().store(hInstResource); }

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

// ---- Creation ----

BOOL CDialog::Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  m_lpDialogTemplate = nullptr;
  m_pParentWnd = pParentWnd;
  if (m_hWnd != nullptr) return FALSE;
  return CreateModeless(this);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDHelp = nIDTemplate;
  return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd) {
  if (!InitModalIndirect(lpDialogTemplate, pParentWnd) || m_hWnd != nullptr) return FALSE;
  return CreateModeless(this);
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd) {
  if (lpDialogTemplate == nullptr) return FALSE;
  m_lpDialogTemplate = lpDialogTemplate;
  m_pParentWnd = pParentWnd;
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd != nullptr) return -1;
  const kp::afx::ModalScope modal(this);
  return FromTemplate(this, &DialogBoxIndirectParamW, &DialogBoxParamW);
}

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

// ---- Initialisation, commands and keys ----

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

namespace {

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (m_hWnd == nullptr || pMsg == nullptr || !IsInputMessage(pMsg->message)) return FALSE;
  if (GetStyle() & WS_CHILD) return FALSE;
  return IsDialogMessageW(m_hWnd, pMsg);
}

// ---- Focus and the default button ----

void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }

void CDialog::PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl == nullptr) return;
  ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

void CDialog::SetDefID(UINT nID) { ::SendMessageW(m_hWnd, DM_SETDEFID, nID, 0); }

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }
