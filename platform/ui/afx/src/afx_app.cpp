// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxapp.h"

#include <atomic>
#include <latch>

#include "platform/ui/afx/afxframe.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/afx/src/afx_frame_list.h"
#include "platform/ui/afx/src/afx_msgmap.h"
#include "platform/ui/queue.h"
#include "platform/win/sync.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

struct AFX_MODULE_STATE {};

namespace {

// The caret's blink timer: a system timer message that changes nothing the user sees.
constexpr UINT kCaretBlinkTimer = 0x0118;

std::atomic<CWinApp*> g_app{nullptr};
thread_local CWinThread* t_thread = nullptr;

// Whether the pre-translation walk from a window (parents, and owners of pop-ups) passes
// through `target`.
bool WalkReaches(HWND from, HWND target) {
  for (HWND hwnd = from; hwnd != nullptr; hwnd = GetParent(hwnd)) {
    if (hwnd == target) return true;
  }
  return false;
}

}  // namespace

CWinApp* AfxGetApp() { return g_app.load(); }

CWinThread* AfxGetThread() { return t_thread; }

CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  return thread != nullptr ? thread->GetMainWnd() : nullptr;
}

void AfxPostQuitMessage(int nExitCode) { PostQuitMessage(nExitCode); }

AFX_MODULE_STATE* AfxGetStaticModuleState() {
  static AFX_MODULE_STATE state;
  return &state;
}

// ---- CWinThread ----

// Counted down by the new thread once it has its message queue.
struct CWinThread::Start {
  std::latch queued{1};
};

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
  if (m_hThread != nullptr) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  m_start = std::make_shared<Start>();
  DWORD id = 0;
  m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, ThreadEntry, this, dwCreateFlags | CREATE_SUSPENDED, &id);
  if (m_hThread == nullptr) return FALSE;
  m_nThreadID = id;
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ResumeThread();
  return TRUE;
}

DWORD CWinThread::ResumeThread() {
  // Held here: an auto-deleting object may be gone once its thread runs.
  const std::shared_ptr<Start> start = m_start;
  const DWORD previous = ::ResumeThread(m_hThread);
  if (previous == 1 && start) start->queued.wait();
  return previous;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

DWORD CWinThread::ThreadEntry(LPVOID object) {
  auto* thread = static_cast<CWinThread*>(object);
  t_thread = thread;
  MSG peeked{};
  PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue
  thread->m_start->queued.count_down();
  int code = 0;
  if (thread->m_pfnThreadProc != nullptr) {
    code = static_cast<int>(thread->m_pfnThreadProc(thread->m_pThreadParams));
  } else {
    code = thread->InitInstance() ? thread->Run() : thread->ExitInstance();
  }
  t_thread = nullptr;
  if (thread->m_bAutoDelete) delete thread;
  return static_cast<DWORD>(code);
}

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinThread::Run() {
  BOOL idle = TRUE;
  LONG idle_count = 0;
  MSG peeked{};
  for (;;) {
    while (idle && !PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idle_count++)) idle = FALSE;
    }
    // With idle work done (or a message waiting) the pump blocks in GetMessageW.
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        idle = TRUE;
        idle_count = 0;
      }
    } while (PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PumpMessage() {
  const BOOL read = GetMessageW(&m_msgCur, nullptr, 0, 0);
  if (read == 0 || read == -1) return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) {
    TranslateMessage(&m_msgCur);
    DispatchMessageW(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->hwnd == nullptr) return DispatchThreadMessage(pMsg);
  CWnd* main = GetMainWnd();
  HWND main_hwnd = main != nullptr ? main->GetSafeHwnd() : nullptr;
  if (CWnd::WalkPreTranslateTree(main_hwnd, pMsg)) return TRUE;
  // A window the walk does not lead to the main window (a top-level window of its own) still
  // gets the main window's keys, such as its accelerators.
  if (main_hwnd == nullptr || WalkReaches(pMsg->hwnd, main_hwnd)) return FALSE;
  // A handler of the walk may have destroyed the main window, and with it a frame's object.
  if (CWnd::FromHandlePermanent(main_hwnd) != main) return FALSE;
  return main->PreTranslateMessage(pMsg);
}

BOOL CWinThread::DispatchThreadMessage(MSG* pMsg) {
  const AFX_MSGMAP_ENTRY* entry = kp::afx::FindEntry(GetMessageMap(), pMsg->message, 0, 0);
  if (entry == nullptr || entry->nSig != AfxSig_v_w_l) return FALSE;
  (this->*kp::afx::HandlerAs<void(WPARAM, LPARAM)>(entry->pfn))(pMsg->wParam, pMsg->lParam);
  return TRUE;
}

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWnd* main = GetMainWnd();
    const HWND main_hwnd = main != nullptr ? main->GetSafeHwnd() : nullptr;
    IdleUpdate(main);
    // Then every other frame of the thread, by handle: an update may destroy any of them.
    std::vector<HWND> others;
    for (CFrameWnd* frame : kp::afx::FramesOfThisThread()) {
      if (frame->GetSafeHwnd() != nullptr && frame->GetSafeHwnd() != main_hwnd) others.push_back(frame->GetSafeHwnd());
    }
    for (HWND hwnd : others) IdleUpdate(CWnd::FromHandlePermanent(hwnd));
    return TRUE;
  }
  CWnd::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  CDC::DeleteTempMap();
  return FALSE;
}

void CWinThread::IdleUpdate(CWnd* window) {
  const HWND hwnd = window != nullptr ? window->GetSafeHwnd() : nullptr;
  if (hwnd == nullptr || !window->IsWindowVisible()) return;
  AfxCallWndProc(window, hwnd, WM_IDLEUPDATECMDUI, TRUE, 0);
  // The update may have destroyed the window, and with it a frame's object.
  if (CWnd::FromHandlePermanent(hwnd) == window) {
    window->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  }
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  const UINT message = pMsg->message;
  if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) {
    const bool repeated = message == m_nMsgLast && pMsg->pt.x == m_ptCursorLast.x && pMsg->pt.y == m_ptCursorLast.y;
    m_ptCursorLast = pMsg->pt;
    m_nMsgLast = message;
    return !repeated;
  }
  return message != WM_PAINT && message != kCaretBlinkTimer;
}

// ---- Starting threads ----

namespace {

CWinThread* Begin(CWinThread* thread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                  LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (thread == nullptr) return nullptr;
  if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    delete thread;
    return nullptr;
  }
  thread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) thread->ResumeThread();
  return thread;
}

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (pfnThreadProc == nullptr) return nullptr;
  return Begin(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AfxBeginThread(const CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (pThreadClass == nullptr || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) return nullptr;
  return Begin(static_cast<CWinThread*>(pThreadClass->CreateObject()), nPriority, nStackSize, dwCreateFlags,
               lpSecurityAttrs);
}

// ---- CWinApp ----

CWinApp::CWinApp() {
  CWinApp* none = nullptr;
  if (!g_app.compare_exchange_strong(none, this)) return;
  t_thread = this;
}

CWinApp::~CWinApp() {
  CWinApp* self = this;
  if (!g_app.compare_exchange_strong(self, nullptr)) return;
  if (t_thread == this) t_thread = nullptr;
}
