// SPDX-License-Identifier: GPL-3.0-or-later
// The four places where the user-interface thread asks the support library for its finished
// media work, each with a budget of 100 ms: the idle handler, the call-window hook while a modal
// dialog or menu waits (WM_ENTERIDLE), the message callback that long operations pump, and the
// pre-translation that hands messages to the dialogs library first.
#include "klu/shell/app/idle_processing.h"

#include "kba/media_events.h"
#include "kbadlgs/library.h"
#include "klu/shell/app/klu_app.h"
#include "platform/ui/hooks.h"
#include "platform/ui/messages.h"

namespace {

constexpr DWORD kEventBudgetMs = 100;
constexpr UINT kFirstRegisteredMessage = 0xC000;

HHOOK g_idleHook = nullptr;

CKluApp* TheApp() { return dynamic_cast<CKluApp*>(AfxGetApp()); }

LRESULT IdleHookProc(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code >= 0 && sent != nullptr && sent->message == WM_ENTERIDLE) {
    if (CKluApp* app = TheApp(); app != nullptr && app->GetMediaContext() != nullptr) {
      KdaCheckForEvents(kEventBudgetMs);
    }
  }
  return CallNextHookEx(g_idleHook, code, wParam, lParam);
}

}  // namespace

int KluMessageCallback(MSG* msg) {
  CKluApp* app = TheApp();
  if (app == nullptr) return 0;
  if (app->GetMediaContext() != nullptr) KdaCheckForEvents(kEventBudgetMs);
  // The framework's own pre-translation: the windows from the message's window up, not the
  // application's filter.
  return msg != nullptr ? app->CWinApp::PreTranslateMessage(msg) : 0;
}

void InstallIdleHook() {
  if (g_idleHook == nullptr)
    g_idleHook = SetWindowsHookExW(WH_CALLWNDPROC, IdleHookProc, nullptr, GetCurrentThreadId());
}

void RemoveIdleHook() {
  if (g_idleHook != nullptr) UnhookWindowsHookEx(g_idleHook);
  g_idleHook = nullptr;
}

bool IsIdleHookInstalled() { return g_idleHook != nullptr; }

BOOL CKluApp::OnIdle(LONG lCount) {
  if (lCount == 0 && m_pContext != nullptr) KdaCheckForEvents(kEventBudgetMs);
  return CWinApp::OnIdle(lCount);
}

BOOL CKluApp::IsIdleMessage(MSG* pMsg) {
  if (m_bForceIdle) {
    m_bForceIdle = FALSE;
    return TRUE;
  }
  if (!CWinApp::IsIdleMessage(pMsg)) return FALSE;
  return pMsg->message < kFirstRegisteredMessage && pMsg->message != WM_TIMER;
}

BOOL CKluApp::PreTranslateMessage(MSG* pMsg) { return KbaDlgsFilterDllMsg(pMsg); }
