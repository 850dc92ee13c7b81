// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxframe.h"

#include <mutex>
#include <vector>

#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/src/afx_frame_list.h"
#include "platform/win/process.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopupMessage)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMessage)
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

namespace {

// The item at a position of a menu, when it is a command the update handlers may change:
// not a submenu, not a separator, not id 0.
bool IsUpdatableItem(HMENU menu, int index, UINT id) {
  if (id == 0 || id == static_cast<UINT>(-1)) return false;
  return (GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION) & MF_SEPARATOR) == 0;
}

}  // namespace

// ---- The frames of each thread ----

namespace {

struct KnownFrame {
  CFrameWnd* frame;
  DWORD thread;
};

std::mutex& FramesLock() {
  static std::mutex lock;
  return lock;
}

std::vector<KnownFrame>& Frames() {
  static std::vector<KnownFrame> frames;
  return frames;
}

}  // namespace

std::vector<CFrameWnd*> kp::afx::FramesOfThisThread() {
  const DWORD thread = GetCurrentThreadId();
  const std::lock_guard<std::mutex> guard(FramesLock());
  std::vector<CFrameWnd*> frames;
  for (const KnownFrame& known : Frames()) {
    if (known.thread == thread) frames.push_back(known.frame);
  }
  return frames;
}

CFrameWnd::CFrameWnd() {
  const std::lock_guard<std::mutex> guard(FramesLock());
  Frames().push_back({this, GetCurrentThreadId()});
}

CFrameWnd::~CFrameWnd() {
  const std::lock_guard<std::mutex> guard(FramesLock());
  std::erase_if(Frames(), [this](const KnownFrame& known) { return known.frame == this; });
}

// ---- Creation ----

BOOL CFrameWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCWSTR lpszMenuName, DWORD dwExStyle) {
  // A refusal before the window exists ends the object as a refused PreCreateWindow does.
  if (lpszMenuName != nullptr) {
    PostNcDestroy();
    return FALSE;
  }
  const bool default_place = rect.left == CW_USEDEFAULT;
  const int width = default_place ? CW_USEDEFAULT : rect.right - rect.left;
  const int height = default_place ? CW_USEDEFAULT : rect.bottom - rect.top;
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, width, height,
                  pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr, nullptr);
}

void CFrameWnd::PostNcDestroy() { delete this; }

// ---- Command routing ----

void CFrameWnd::SetRoutingTarget(CCmdTarget* pTarget) {
  // The frame is offered every command after its target anyway.
  if (pTarget == this) pTarget = nullptr;
  m_pRoutingTarget = pTarget;
  m_hWndRoutingTarget = nullptr;
  if (pTarget != nullptr && pTarget->IsKindOf(RUNTIME_CLASS(CWnd))) {
    m_hWndRoutingTarget = static_cast<CWnd*>(pTarget)->GetSafeHwnd();
  }
}

CCmdTarget* CFrameWnd::GetRoutingTarget() const {
  // A window target is checked through the handle map, never through the object, which may be
  // gone with its window.
  if (m_hWndRoutingTarget != nullptr && CWnd::FromHandlePermanent(m_hWndRoutingTarget) != m_pRoutingTarget) {
    return nullptr;
  }
  return m_pRoutingTarget;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget* target = GetRoutingTarget(); target != nullptr && target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
    return TRUE;
  }
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (m_hAccelTable == nullptr || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  return TranslateAcceleratorW(m_hWnd, m_hAccelTable, pMsg) != 0;
}

// ---- Showing and layout ----

void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (nCmdShow == -1 && !IsWindowVisible()) nCmdShow = SW_SHOWNORMAL;
  if (nCmdShow == -1 && IsIconic(m_hWnd)) nCmdShow = SW_RESTORE;
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  if (IsWindowVisible() && !IsIconic(m_hWnd)) BringWindowToTop(m_hWnd);
}

void CFrameWnd::RecalcLayout(BOOL) {}

void CFrameWnd::DelayRecalcLayout(BOOL bNotify) {
  m_bLayoutPending = TRUE;
  m_bLayoutNotify = m_bLayoutNotify || bNotify;
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  if (!m_bLayoutPending) return;
  const BOOL notify = m_bLayoutNotify;
  m_bLayoutPending = FALSE;
  m_bLayoutNotify = FALSE;
  const HWND hwnd = m_hWnd;
  RecalcLayout(notify);
  // The layout may have destroyed the frame, and with its window the object.
  ::UpdateWindow(hwnd);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

// ---- Menus and closing ----

void CFrameWnd::OnInitMenuPopup(HMENU hPopupMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu) return;
  CMenuCmdUI state;
  state.m_hMenu = hPopupMenu;
  // The count is read again after each item: a handler may add or remove items.
  for (int index = 0; index < GetMenuItemCount(hPopupMenu); ++index) {
    const UINT id = GetMenuItemID(hPopupMenu, index);
    if (!IsUpdatableItem(hPopupMenu, index, id)) continue;
    state.m_nID = id;
    state.m_nIndex = static_cast<UINT>(index);
    state.DoUpdate(this, FALSE);
  }
}

LRESULT CFrameWnd::OnInitMenuPopupMessage(WPARAM wParam, LPARAM lParam) {
  OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam));
  return 0;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUIMessage(WPARAM, LPARAM) {
  OnIdleUpdateCmdUI();
  return 0;
}

void CFrameWnd::OnClose() {
  // The main window's destruction ends its thread's pump (CWnd posts the quit at
  // WM_NCDESTROY), so closing the main frame ends the application.
  DestroyWindow();
}
