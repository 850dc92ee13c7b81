// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/panels/file_panel_base.h"

#include "klu/browser/panels/file_panel_holder.h"
#include "klu/shell/shell_helpers.h"

IMPLEMENT_DYNAMIC(CKluFilePanelBase, CWnd)

CKluPreviewImageCache* SharedPreviewCache() {
  const CKluCoordinator* coordinator = GetCoordinator();
  return coordinator ? coordinator->GetPreviewImageCache() : nullptr;
}

void FillClientArea(HWND parent, HWND child) {
  // A client rectangle starts at 0,0, so its right and bottom are the width and height.
  RECT client{};
  ::GetClientRect(parent, &client);
  ::SetWindowPos(child, nullptr, 0, 0, client.right, client.bottom, SWP_NOACTIVATE | SWP_NOZORDER);
}

CKluFilePanelBase::Entry* CKluFilePanelBase::GetCurrentEntry() const {
  // holder stays null until WM_CREATE has succeeded, so an earlier call gets null.
  CKluPreviewImageCache* cache = holder ? SharedPreviewCache() : nullptr;
  return cache ? cache->GetCurrent() : nullptr;
}

void CKluFilePanelBase::ReloadCurrent() {
  CKluPreviewImageCache* cache = SharedPreviewCache();
  const Entry* entry = GetCurrentEntry();
  if (!cache || !entry) return;
  // Holds its own reference to the path, because the entry belongs to the cache and may not
  // outlast the two calls below. Deselecting comes first so that the old entry is no longer the
  // current one, which FreeAllButCurrent spares.
  const kp::ComPtr<IKluPath> path = entry->path;
  cache->Deselect(0, 0);
  cache->FreeAllButCurrent();
  if (path) cache->Request(path.Get(), 0);
}

void CKluFilePanelBase::TitleChanged() {
  if (holder) holder->UpdateTitle(0);
}

LRESULT CKluFilePanelBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CREATE) return CWnd::WindowProc(message, wParam, lParam);
  // The base class goes first; -1 from here makes the window's creation fail.
  if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  // The class check is what makes the static_cast below valid.
  if (!parent || !parent->IsKindOf(RUNTIME_CLASS(CKluFilePanelHolder))) return -1;
  holder = static_cast<CKluFilePanelHolder*>(parent);
  return 0;
}
