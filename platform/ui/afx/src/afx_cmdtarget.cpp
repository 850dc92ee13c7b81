// SPDX-License-Identifier: GPL-3.0-or-later
#include <utility>

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/afx/src/afx_msgmap.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"

using kp::afx::HandlerAs;

// Finds and calls the message-map handler for a command, a control notification or an update
// request, and applies update requests to a control. OnCmdMsg decodes the packed code, looks up
// the entry, and either reports it or has DispatchCmdMsg call it by its signature.
// CCmdUI::DoUpdate uses that same route twice: first to run an update handler, then, if nothing
// set the enabled state, to ask whether the command has a handler at all.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The end entry alone, with no base map: this root matches nothing.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

struct CommandKey {
  UINT message;
  UINT code;
};

// Notification codes travel as MAKELONG(code, WM_NOTIFY); the codes are small negative
// numbers (or small private positive ones), so the low word sign-extends back to the code.
CommandKey DecodeCommand(int nCode) {
  if (nCode == CN_UPDATE_COMMAND_UI) return {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI)};
  const auto packed = static_cast<UINT>(nCode);
  // For code -2 the low word is 0xFFFE, which widens to 0xFFFFFFFE; without the int16_t step it
  // would stay 0x0000FFFE and miss the map entry.
  if (HIWORD(packed) == WM_NOTIFY) return {WM_NOTIFY, static_cast<UINT>(static_cast<int16_t>(LOWORD(packed)))};
  return {WM_COMMAND, packed};
}

}  // namespace

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  const CommandKey key = DecodeCommand(nCode);
  const AFX_MSGMAP_ENTRY* entry = kp::afx::FindEntry(GetMessageMap(), key.message, key.code, nID);
  if (entry == nullptr) return FALSE;
  // A caller that passes pHandlerInfo is only asking: it gets the target and function back and
  // nothing is run.
  if (pHandlerInfo == nullptr) return DispatchCmdMsg(*entry, nID, pExtra);
  pHandlerInfo->pTarget = this;
  pHandlerInfo->pmf = entry->pfn;
  return TRUE;
}

BOOL CCmdTarget::DispatchCmdMsg(const AFX_MSGMAP_ENTRY& entry, UINT nID, void* pExtra) {
  // pExtra must match the signature: an AFX_NOTIFY for the notify cases, a CCmdUI for the update
  // case. This cast is harmless for the others, which never read `notify`.
  const auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
  switch (entry.nSig) {
    case AfxSig_v_v:
      (this->*HandlerAs<void()>(entry.pfn))();
      return TRUE;
    case AfxSig_v_u:
      (this->*HandlerAs<void(UINT)>(entry.pfn))(nID);
      return TRUE;
    case AfxSig_b_u:
      // A handler that returns BOOL decides for itself whether the command counts as handled; void
      // handlers always do.
      return (this->*HandlerAs<BOOL(UINT)>(entry.pfn))(nID);
    case AfxSig_cmdui: {
      // ContinueRouting makes the request unhandled here, so the caller offers it to the
      // next command target.
      auto* cmd_ui = static_cast<CCmdUI*>(pExtra);
      // Cleared first so that a request left from before is not taken for this handler's.
      cmd_ui->m_bContinueRouting = FALSE;
      (this->*HandlerAs<void(CCmdUI*)>(entry.pfn))(cmd_ui);
      // Reads the flag and clears it in one step, so the next target starts afresh.
      return !std::exchange(cmd_ui->m_bContinueRouting, FALSE);
    }
    case AfxSig_notify:
      (this->*HandlerAs<void(NMHDR*, LRESULT*)>(entry.pfn))(notify->pNMHDR, notify->pResult);
      return TRUE;
    case AfxSig_notify_b:
      return (this->*HandlerAs<BOOL(NMHDR*, LRESULT*)>(entry.pfn))(notify->pNMHDR, notify->pResult);
    case AfxSig_notify_u:
      (this->*HandlerAs<void(UINT, NMHDR*, LRESULT*)>(entry.pfn))(nID, notify->pNMHDR, notify->pResult);
      return TRUE;
    case AfxSig_notify_ex:
      return (this->*HandlerAs<BOOL(UINT, NMHDR*, LRESULT*)>(entry.pfn))(nID, notify->pNMHDR, notify->pResult);
    default:
      // A window-message signature under a command entry: nothing to call with.
      return FALSE;
  }
}

// ---- CCmdUI ----

void CCmdUI::Enable(BOOL bOn) {
  // Noted even without a control, since DoUpdate needs to know that the handler made a choice.
  m_bEnableChanged = TRUE;
  if (m_pOther != nullptr) m_pOther->EnableWindow(bOn);
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pOther == nullptr) return;
  // BM_SETCHECK means something only to buttons, so other controls are left alone.
  if ((m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON) == 0) return;
  m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCWSTR lpszText) {
  if (m_pOther != nullptr) m_pOther->SetWindowText(lpszText);
}

void CCmdUI::ContinueRouting() { m_bContinueRouting = TRUE; }

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || pTarget == nullptr) return FALSE;
  m_bEnableChanged = FALSE;
  m_bContinueRouting = FALSE;
  const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // An Enable call from the handler stands even if it then asked to continue routing.
  if (handled || !bDisableIfNoHndler || m_bEnableChanged) return handled;
  AFX_CMDHANDLERINFO info{};
  // Passing &info makes this a query, so the command itself does not run. The control ends up
  // enabled exactly when a handler is found, and the request counts as handled either way.
  Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  return TRUE;
}
